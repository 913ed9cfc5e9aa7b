// The rectangles waiting to be composed: one command's batch, or what a display collects
// while its BGPic is selected for layer work. Before a flush, overlapping and touching
// rectangles are merged into their bounding boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layers/layer.h"

namespace tembrovia::layers {

class RegionList {
 public:
  static constexpr size_t kStep = 1024;  // the list grows by this many entries

  // maxEntries: the most entries the list may hold (tests stand in for an allocation that
  // fails with a small number).
  explicit RegionList(size_t maxEntries = SIZE_MAX) : maxEntries_(maxEntries) {}

  // Appends r (empty rectangles are skipped). When the list cannot grow, the rectangle is
  // not lost: the list collapses into one bounding box of everything it held and r.
  void Add(const Rect& r);
  void Clear();

  // For every ordered pair (i, j), i the outer loop: when the two overlap or touch (edges or
  // corners one pixel apart), i becomes their bounding box and j is deleted.
  void Merge();

  // The live entries in list order.
  std::vector<Rect> Entries() const;
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  bool collapsed() const { return collapsed_; }

 private:
  std::vector<Rect> items_;   // deleted entries have an empty rectangle
  size_t maxEntries_;
  bool collapsed_ = false;
};

// Whether a and b overlap or touch (as inclusive rectangles one pixel apart at most).
bool RectsTouch(const Rect& a, const Rect& b);

}  // namespace tembrovia::layers
