/*
 * Decides whether two placed pictures touch. It first checks that their boxes overlap, and when
 * any side has transparency or a clip mask it scans the overlap. At each pixel the sources of each
 * side vote, and a pixel collides only when both sides give every vote they can.
 */
#include "layers/collision.h"

namespace tembrovia::layers {
namespace {

// Votes of one side at screen point (x, y): its picture's transparency, its clip mask.
int32_t Votes(const CollisionSide& s, int32_t x, int32_t y) {
  int32_t votes = 0;
  const int32_t px = x - s.rect.x + s.planeX, py = y - s.rect.y + s.planeY;
  // The alpha plane takes precedence over the mask.
  if (s.alpha) {
    if (px >= 0 && py >= 0 && px < s.alpha->width && py < s.alpha->height && s.alpha->Row(py)[px] != 0)
      ++votes;
  } else if (s.mask) {
    if (px >= 0 && py >= 0 && px < s.mask->width && py < s.mask->height && s.mask->Get(px, py))
      ++votes;
  } else {
    ++votes;  // no transparency: always opaque
  }
  if (s.clipMask) {
    const int32_t cx = x - s.clipX, cy = y - s.clipY;
    if (cx >= 0 && cy >= 0 && cx < s.clipMask->width && cy < s.clipMask->height &&
        s.clipMask->Get(cx, cy))
      ++votes;
  }
  return votes;
}

int32_t Sources(const CollisionSide& s) { return 1 + (s.clipMask ? 1 : 0); }

}  // namespace

bool BoxesCollide(const Rect& a, const Rect& b) { return !Intersect(a, b).Empty(); }

bool SidesCollide(const CollisionSide& a, const CollisionSide& b) {
  const Rect cut = Intersect(a.rect, b.rect);
  if (cut.Empty()) return false;
  const bool plain = !a.mask && !a.alpha && !a.clipMask && !b.mask && !b.alpha && !b.clipMask;
  if (plain) return true;
  // A side's votes never exceed its Sources, so reaching need means every source of both sides is
  // opaque at that pixel.
  const int32_t need = Sources(a) + Sources(b);
  for (int32_t y = cut.y; y < cut.y + cut.height; ++y) {
    for (int32_t x = cut.x; x < cut.x + cut.width; ++x) {
      if (Votes(a, x, y) + Votes(b, x, y) >= need) return true;
    }
  }
  return false;
}

}  // namespace tembrovia::layers
