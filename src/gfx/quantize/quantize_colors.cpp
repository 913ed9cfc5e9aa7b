/*
 * Median-cut colour reduction. Pixels other than the transparent colour are counted in a 32 x 64 x
 * 32 cell histogram, using 5, 6 and 5 bits of red, green and blue. MedianCut splits the occupied
 * colour space into up to the wanted number of boxes, each box's count-weighted mean becomes a
 * palette entry, and every pixel is then mapped to its nearest entry, either directly or with
 * error diffusion. InverseMap caches the nearest entry per cell. Box size and nearest-colour
 * distance both weight red, green and blue differences 2 : 3 : 1 per colour level.
 */
#include "gfx/quantize/quantize_colors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tembrovia::gfx {
namespace {

constexpr int kRCells = 32, kGCells = 64, kBCells = 32;
constexpr int kCells = kRCells * kGCells * kBCells;

// Example: (200, 100, 50) falls in cells 25, 25 and 6, index (25 * 64 + 25) * 32 + 6 = 52006.
inline int CellOf(int r, int g, int b) { return ((r >> 3) * kGCells + (g >> 2)) * kBCells + (b >> 3); }
inline int CellOf(uint32_t rgb) {
  return CellOf(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

struct Box {
  int r0, r1, g0, g1, b0, b1;
  int64_t volume = 0;
  int64_t population = 0;
};

class Histogram {
 public:
  Histogram() : counts_(kCells, 0) {}
  uint16_t& At(int r, int g, int b) { return counts_[(r * kGCells + g) * kBCells + b]; }
  void Add(int cell) {
    // Counts stop at 65535 rather than wrap around.
    if (counts_[cell] != 0xFFFF) ++counts_[cell];
  }

  // Shrinks the box to its occupied cells and computes its volume and population.
  void Shrink(Box& box) {
    // The starting bounds are empty, so a box with no occupied cell gets population 0 and volume 0
    // and keeps its old bounds.
    int r0 = kRCells, r1 = -1, g0 = kGCells, g1 = -1, b0 = kBCells, b1 = -1;
    int64_t population = 0;
    for (int r = box.r0; r <= box.r1; ++r)
      for (int g = box.g0; g <= box.g1; ++g)
        for (int b = box.b0; b <= box.b1; ++b) {
          if (At(r, g, b) == 0) continue;
          // population counts occupied cells, not pixels.
          ++population;
          r0 = std::min(r0, r); r1 = std::max(r1, r);
          g0 = std::min(g0, g); g1 = std::max(g1, g);
          b0 = std::min(b0, b); b1 = std::max(b1, b);
        }
    box.population = population;
    if (population == 0) {
      box.volume = 0;
      return;
    }
    box.r0 = r0; box.r1 = r1; box.g0 = g0; box.g1 = g1; box.b0 = b0; box.b1 = b1;
    // Squared weighted diagonal; a box of one cell has volume 0 and cannot be split again.
    const int64_t dr = 16 * (r1 - r0), dg = 12 * (g1 - g0), db = 8 * (b1 - b0);
    box.volume = dr * dr + dg * dg + db * db;
  }

  uint32_t MeanColour(const Box& box) {
    if (box.population == 0) return 0xFFFFFF;
    int64_t total = 0, sr = 0, sg = 0, sb = 0;
    for (int r = box.r0; r <= box.r1; ++r)
      for (int g = box.g0; g <= box.g1; ++g)
        for (int b = box.b0; b <= box.b1; ++b) {
          const int64_t n = At(r, g, b);
          total += n;
          // Cell centres: a red cell covers 8 levels, so cell 25 stands for 204.
          sr += n * (8 * r + 4);
          sg += n * (4 * g + 2);
          sb += n * (8 * b + 4);
        }
    if (total == 0) return 0xFFFFFF;
    // Rounded division; an empty box gives white.
    const auto mean = [total](int64_t s) { return static_cast<uint32_t>((s + total / 2) / total); };
    return (mean(sr) << 16) | (mean(sg) << 8) | mean(sb);
  }

 private:
  std::vector<uint16_t> counts_;
};

int MedianCut(Histogram& histogram, int wanted, std::vector<Box>& boxes) {
  boxes.clear();
  boxes.push_back(Box{0, kRCells - 1, 0, kGCells - 1, 0, kBCells - 1});
  histogram.Shrink(boxes[0]);
  while (static_cast<int>(boxes.size()) < wanted) {
    // Early splits go to the box with the most occupied cells and later ones to the widest box.
    // Example: with wanted 8, the split is by population while there are 1 to 4 boxes and by
    // volume from 5 on.
    const bool byPopulation = static_cast<int>(boxes.size()) * 2 <= wanted;
    Box* chosen = nullptr;
    for (Box& box : boxes) {
      // Single-cell and empty boxes are never chosen; when none is left, the loop stops with fewer
      // boxes than wanted.
      if (box.volume <= 0) continue;
      const int64_t key = byPopulation ? box.population : box.volume;
      const int64_t best = chosen ? (byPopulation ? chosen->population : chosen->volume) : -1;
      // The strict comparison keeps the earliest box on ties.
      if (key > best) chosen = &box;
    }
    if (chosen == nullptr) break;
    Box upper = *chosen;
    const int dr = 16 * (chosen->r1 - chosen->r0), dg = 12 * (chosen->g1 - chosen->g0),
              db = 8 * (chosen->b1 - chosen->b0);
    // Splits at the midpoint of the longest weighted side: blue only when strictly longest, and
    // green when it ties with red.
    if (db > dr && db > dg) {
      const int mid = (chosen->b0 + chosen->b1) / 2;
      chosen->b1 = mid; upper.b0 = mid + 1;
    } else if (dg >= dr) {
      const int mid = (chosen->g0 + chosen->g1) / 2;
      chosen->g1 = mid; upper.g0 = mid + 1;
    } else {
      const int mid = (chosen->r0 + chosen->r1) / 2;
      chosen->r1 = mid; upper.r0 = mid + 1;
    }
    histogram.Shrink(*chosen);
    histogram.Shrink(upper);
    // Appended last, after chosen is no longer used, because growing boxes may move it.
    boxes.push_back(upper);
  }
  return static_cast<int>(boxes.size());
}

// Cell -> nearest palette entry, found on first use.
class InverseMap {
 public:
  InverseMap(const uint32_t* palette, int count) : palette_(palette), count_(count), map_(kCells, -1) {}
  // -1 marks a cell not yet looked up; entries fit int16 because count is at most 256.
  int Lookup(int cell) {
    int16_t& entry = map_[cell];
    if (entry < 0) entry = static_cast<int16_t>(Nearest(cell));
    return entry;
  }

 private:
  // Compares the cell centre with every entry, with red differences weighted by 2 and green by 3;
  // the first of equal distances wins.
  int Nearest(int cell) const {
    const int r = 8 * (cell / (kGCells * kBCells)) + 4;
    const int g = 4 * ((cell / kBCells) % kGCells) + 2;
    const int b = 8 * (cell % kBCells) + 4;
    int best = 0;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < count_; ++i) {
      const int dr = 2 * (r - static_cast<int>((palette_[i] >> 16) & 0xFF));
      const int dg = 3 * (g - static_cast<int>((palette_[i] >> 8) & 0xFF));
      const int db = b - static_cast<int>(palette_[i] & 0xFF);
      const int64_t distance = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    return best;
  }

  const uint32_t* palette_;
  int count_;
  std::vector<int16_t> map_;
};

// Error limit: small errors pass, larger ones are damped, so dithering does not smear edges.
inline int LimitError(int e) {
  const int magnitude = e < 0 ? -e : e;
  int limited = magnitude;
  if (magnitude >= 48) limited = 32;
  else if (magnitude >= 16) limited = 16 + (magnitude - 16) / 2;
  return e < 0 ? -limited : limited;
}

inline int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

void MapPlain(const QuantizeSource& source, uint32_t transparent, bool hasTransparent,
              int transparentIndex, InverseMap& map, uint8_t* indices) {
  for (int32_t y = 0; y < source.height; ++y) {
    const uint32_t* row = source.pixels + static_cast<std::ptrdiff_t>(y) * source.pixelsPerRow;
    uint8_t* out = indices + static_cast<std::ptrdiff_t>(y) * source.width;
    for (int32_t x = 0; x < source.width; ++x) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      // Transparent pixels bypass the map, and the map searches only the median-cut entries, so
      // the transparent index is never produced for any other colour.
      out[x] = static_cast<uint8_t>(hasTransparent && rgb == transparent ? transparentIndex
                                                                         : map.Lookup(CellOf(rgb)));
    }
  }
}

void MapDithered(const QuantizeSource& source, uint32_t transparent, bool hasTransparent,
                 int transparentIndex, const uint32_t* palette, InverseMap& map, uint8_t* indices) {
  // Two rows of error sums, three channels each, with one spare slot at both ends so the
  // neighbours of x = 0 and x = width - 1 stay in range.
  const size_t slots = (static_cast<size_t>(source.width) + 2) * 3;
  std::vector<int> above(slots, 0), below(slots, 0);
  constexpr int kShifts[3] = {16, 8, 0};
  for (int32_t y = 0; y < source.height; ++y) {
    const uint32_t* row = source.pixels + static_cast<std::ptrdiff_t>(y) * source.pixelsPerRow;
    uint8_t* out = indices + static_cast<std::ptrdiff_t>(y) * source.width;
    std::fill(below.begin(), below.end(), 0);
    int carry[3] = {0, 0, 0};  // 7 x the left neighbour's error
    for (int32_t x = 0; x < source.width; ++x) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      const size_t slot = (static_cast<size_t>(x) + 1) * 3;
      // Transparent pixels take no error and pass none to the right; whatever reached their slot
      // from above is dropped.
      if (hasTransparent && rgb == transparent) {
        out[x] = static_cast<uint8_t>(transparentIndex);
        carry[0] = carry[1] = carry[2] = 0;
        continue;
      }
      int adjusted[3];
      for (int c = 0; c < 3; ++c) {
        // Errors are stored 16 times larger, so adding 8 and shifting right by 4 rounds to the
        // nearest level. Example: 7 * 10 from the left plus 5 * 4 from above is 90, which gives 98
        // >> 4 = 6.
        const int error = LimitError((above[slot + c] + carry[c] + 8) >> 4);
        adjusted[c] = std::clamp(Channel(rgb, kShifts[c]) + error, 0, 255);
      }
      const int index = map.Lookup(CellOf(adjusted[0], adjusted[1], adjusted[2]));
      out[x] = static_cast<uint8_t>(index);
      for (int c = 0; c < 3; ++c) {
        // Floyd-Steinberg spread: 7/16 to the right, 3/16 below left, 5/16 below and 1/16 below
        // right, measured from the adjusted colour so that carried error keeps accumulating.
        const int error = adjusted[c] - Channel(palette[index], kShifts[c]);
        below[slot - 3 + c] += 3 * error;
        below[slot + c] += 5 * error;
        below[slot + 3 + c] += error;
        carry[c] = 7 * error;
      }
    }
    // The row just filled becomes the next row's input; the old one is cleared at the start of
    // that row.
    std::swap(above, below);
  }
}

}  // namespace

ErrorCode QuantizeColors(const QuantizeSource& source, const QuantizeRequest& request,
                         uint8_t* indices, QuantizeResult& result) {
  // Reset first, so a rejected call leaves an empty result.
  result = QuantizeResult{};
  // ERR_BADDIMENSIONS for null pointers, an empty size, a stride shorter than the width or fewer
  // than one colour.
  if (source.pixels == nullptr || source.width < 1 || source.height < 1 ||
      source.pixelsPerRow < source.width || request.colours < 1 || indices == nullptr) {
    return ERR_BADDIMENSIONS;
  }
  // A negative request.transparent means none. Otherwise its low 24 bits are the colour, which is
  // kept out of the histogram and given the entry after the palette, so at most 255 colours are
  // made.
  const bool hasTransparent = request.transparent >= 0;
  const uint32_t transparent = static_cast<uint32_t>(request.transparent) & 0xFFFFFF;
  const int wanted = std::min(request.colours, hasTransparent ? 255 : 256);

  Histogram histogram;
  for (int32_t y = 0; y < source.height; ++y) {
    const uint32_t* row = source.pixels + static_cast<std::ptrdiff_t>(y) * source.pixelsPerRow;
    for (int32_t x = 0; x < source.width; ++x) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      if (hasTransparent && rgb == transparent) continue;
      histogram.Add(CellOf(rgb));
    }
  }

  std::vector<Box> boxes;
  // count is at least 1: with no counted pixel, the single box is empty and its mean is white.
  const int count = MedianCut(histogram, wanted, boxes);
  for (int i = 0; i < count; ++i) result.palette[i] = histogram.MeanColour(boxes[i]);
  result.colours = count;
  if (hasTransparent) {
    result.transparentIndex = count;
    result.palette[count] = transparent;
  }

  InverseMap map(result.palette.data(), count);
  if (request.dither) {
    MapDithered(source, transparent, hasTransparent, result.transparentIndex,
                result.palette.data(), map, indices);
  } else {
    MapPlain(source, transparent, hasTransparent, result.transparentIndex, map, indices);
  }
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
