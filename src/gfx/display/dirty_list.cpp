#include "gfx/display/dirty_list.h"

#include <algorithm>

namespace tembrovia::gfx {
namespace {

bool OverlapOrTouch(const Rect& a, const Rect& b) {
  return int64_t{a.x} <= int64_t{b.x} + b.width && int64_t{b.x} <= int64_t{a.x} + a.width &&
         int64_t{a.y} <= int64_t{b.y} + b.height && int64_t{b.y} <= int64_t{a.y} + a.height;
}

Rect Union(const Rect& a, const Rect& b) {
  int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int32_t x1 = std::max(a.x + a.width, b.x + b.width);
  int32_t y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void DirtyList::Add(const Rect& r) {
  if (full_ || r.Empty()) return;
  if (count_ == kCapacity) {
    full_ = true;
    return;
  }
  rects_[count_++] = r;
}

void DirtyList::Clear() {
  count_ = 0;
  full_ = false;
}

std::vector<Rect> DirtyList::Merged(int32_t width, int32_t height) const {
  std::vector<Rect> out;
  if (full_) {
    Rect whole = Rect{0, 0, width, height};
    if (!whole.Empty()) out.push_back(whole);
    return out;
  }
  for (size_t i = 0; i < count_; ++i) {
    Rect r = Intersect(rects_[i], {0, 0, width, height});
    if (!r.Empty()) out.push_back(r);
  }
  // Merge until no two rectangles overlap or touch. A rectangle that grows swallows every
  // later one it reaches in the same pass; another pass catches earlier ones it now reaches.
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i < out.size(); ++i) {
      for (size_t j = i + 1; j < out.size();) {
        if (OverlapOrTouch(out[i], out[j])) {
          out[i] = Union(out[i], out[j]);
          out[j] = out.back();
          out.pop_back();
          changed = true;
        } else {
          ++j;
        }
      }
    }
  }
  return out;
}

}  // namespace tembrovia::gfx
