#include "layers/region_list.h"

#include <new>

namespace tembrovia::layers {

bool RectsTouch(const Rect& a, const Rect& b) {
  if (a.Empty() || b.Empty()) return false;
  // Inclusive corners: x2 = x + width - 1. Touching means j.x1 - i.x2 <= 1 both ways.
  const int64_t ax2 = int64_t{a.x} + a.width - 1, ay2 = int64_t{a.y} + a.height - 1;
  const int64_t bx2 = int64_t{b.x} + b.width - 1, by2 = int64_t{b.y} + b.height - 1;
  return b.x - ax2 <= 1 && a.x - bx2 <= 1 && b.y - ay2 <= 1 && a.y - by2 <= 1;
}

void RegionList::Add(const Rect& r) {
  if (r.Empty()) return;
  if (!collapsed_ && items_.size() < maxEntries_) {
    try {
      if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + kStep);
      items_.push_back(r);
      return;
    } catch (const std::bad_alloc&) {
      // fall through to the bounding box
    }
  }
  Rect box = r;
  for (const Rect& item : items_) box = UnionRect(box, item);
  items_.clear();
  items_.push_back(box);  // the capacity is there: the list held at least this entry
  collapsed_ = true;
}

void RegionList::Clear() {
  items_.clear();
  collapsed_ = false;
}

void RegionList::Merge() {
  const size_t n = items_.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      if (i == j || items_[i].Empty() || items_[j].Empty()) continue;
      if (RectsTouch(items_[i], items_[j])) {
        items_[i] = UnionRect(items_[i], items_[j]);
        items_[j] = Rect{};
      }
    }
  }
}

std::vector<Rect> RegionList::Entries() const {
  std::vector<Rect> out;
  for (const Rect& r : items_) {
    if (!r.Empty()) out.push_back(r);
  }
  return out;
}

}  // namespace tembrovia::layers
