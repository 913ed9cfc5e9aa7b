// What every picture reader produces, the options a caller gives it, and the size caps that
// keep hostile headers from asking for absurd amounts of memory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/error_codes.h"
#include "formats/image_format.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::formats {

// Largest picture any reader accepts: at most kMaxPicturePixels pixels (a 256 MiB pixel
// array), in whatever shape; a side may be as long as the count allows (65535 x 1 loads).
constexpr int64_t kMaxPicturePixels = int64_t{64} << 20;
constexpr int64_t kMaxPictureBytes = kMaxPicturePixels * 4;
// Largest file read into memory by the readers that parse from memory.
constexpr int64_t kMaxPictureFileBytes = int64_t{512} << 20;

struct LoadOptions {
  // The caller wants a key colour: ILBM then gives its transparent colour or, for 1 plane,
  // the colour of palette entry 0. (A GIF's transparent index counts without being asked.)
  bool transparency = false;
};

struct LoadedPicture {
  // 0x??RRGGBB words: the top byte carries nothing (0, or the JPEG decoder's filler $FF).
  std::unique_ptr<gfx::PixelBuffer> pixels;
  std::unique_ptr<gfx::AlphaPlane> alpha;    // when the file carries an alpha channel
  int64_t keyColour = -1;                    // 0xRRGGBB made transparent, or -1
  // True when keyColour marks the file's own transparent pixels (a GIF's transparent index):
  // no other pixel has that colour, and the pixels stay transparent whatever key the caller
  // adds. False when it is the key an ILBM names in place of the one the caller asked for.
  bool keyIsOwnTransparency = false;
  // With keyIsOwnTransparency: the colour the file gives those pixels, for a caller that
  // shows them opaque (the key may be a substitute when a visible pixel has that colour).
  uint32_t ownTransparentColour = 0;
  std::vector<uint32_t> palette;             // 256 entries for paletted sources, else empty
  ImageFormat format = ImageFormat::Unknown;

  int32_t Width() const { return pixels ? pixels->width : 0; }
  int32_t Height() const { return pixels ? pixels->height : 0; }
};

// ERR_IMAGEERROR for a side below 1 or more than kMaxPicturePixels pixels; the error text
// then says which (LoadPicture puts it beside the file's name).
ErrorCode CheckPictureSize(int64_t width, int64_t height);

// A pixel buffer of that size after the caps are checked (ERR_IMAGEERROR, ERR_MEM).
ErrorCode CreatePicturePixels(int64_t width, int64_t height, LoadedPicture& picture);

// An alpha plane for the picture's size (ERR_MEM).
ErrorCode CreatePictureAlpha(LoadedPicture& picture);

// The part of a picture whose rows start `stride` words apart, rows packed, with every pixel
// whose low 24 bits are `from` given the colour `to`: how a caller's own key joins a key that
// marks the file's transparent pixels.
std::vector<uint32_t> ReplaceKeyColour(std::span<const uint32_t> words, int32_t width, int32_t height,
                                       int32_t stride, uint32_t from, uint32_t to);

// A colour that equals none of the first `count` palette entries except possibly entry
// `skip`: $A8A8A8, then 15 more each time until unique.
uint32_t UniqueKeyColour(const uint32_t* palette, int count, int skip);

}  // namespace tembrovia::formats
