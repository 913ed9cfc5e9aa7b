// What every picture reader produces, the options a caller gives it, and the size caps that
// keep hostile headers from asking for absurd amounts of memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/error_codes.h"
#include "formats/image_format.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::formats {

// Largest picture any reader accepts: each side at most kMaxPictureSide pixels, and the
// 32-bit pixel array at most kMaxPictureBytes.
constexpr int32_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPictureBytes = int64_t{256} << 20;
// Largest file read into memory by the readers that parse from memory.
constexpr int64_t kMaxPictureFileBytes = int64_t{512} << 20;

struct LoadOptions {
  // The caller wants a key colour: the file's own transparency (GIF transparent index, ILBM
  // transparent colour) or, for 1-plane ILBM, the colour of palette entry 0.
  bool transparency = false;
};

struct LoadedPicture {
  // 0x??RRGGBB words: the top byte carries nothing (0, or the JPEG decoder's filler $FF).
  std::unique_ptr<gfx::PixelBuffer> pixels;
  std::unique_ptr<gfx::AlphaPlane> alpha;    // when the file carries an alpha channel
  int64_t keyColour = -1;                    // 0xRRGGBB made transparent, or -1
  std::vector<uint32_t> palette;             // 256 entries for paletted sources, else empty
  ImageFormat format = ImageFormat::Unknown;

  int32_t Width() const { return pixels ? pixels->width : 0; }
  int32_t Height() const { return pixels ? pixels->height : 0; }
};

// ERR_IMAGEERROR for a side below 1 or beyond the caps.
ErrorCode CheckPictureSize(int64_t width, int64_t height);

// A pixel buffer of that size after the caps are checked (ERR_IMAGEERROR, ERR_MEM).
ErrorCode CreatePicturePixels(int64_t width, int64_t height, LoadedPicture& picture);

// An alpha plane for the picture's size (ERR_MEM).
ErrorCode CreatePictureAlpha(LoadedPicture& picture);

// A colour that equals none of the first `count` palette entries except possibly entry
// `skip`: $A8A8A8, then 15 more each time until unique.
uint32_t UniqueKeyColour(const uint32_t* palette, int count, int skip);

}  // namespace tembrovia::formats
