// The rectangles changed since the last Flip of a double-buffered display. It holds 1024;
// once more come it stays full, which stands for the whole picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pixel_rect.h"

namespace tembrovia::gfx {

// Rectangles are the platform's PixelRect, so dirty rectangles go to Present unchanged.
using Rect = PixelRect;

class DirtyList {
 public:
  static constexpr size_t kCapacity = 1024;

  // Records r (empty rectangles are skipped). The 1025th rectangle makes the list full.
  void Add(const Rect& r);
  void Clear();

  bool full() const { return full_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0 && !full_; }

  // The recorded rectangles cut to width x height, with every group of overlapping or
  // touching rectangles merged into its bounding box. A full list gives the whole picture.
  std::vector<Rect> Merged(int32_t width, int32_t height) const;

 private:
  std::array<Rect, kCapacity> rects_{};
  size_t count_ = 0;
  bool full_ = false;
};

}  // namespace tembrovia::gfx
