/*
 * Parses a GIF byte block into its logical screen and a list of frames. DecodeGif walks the blocks
 * with a ByteCursor. A graphic control extension fills a ControlValues that the next image
 * descriptor uses, and other extensions are skipped. ReadImage joins each image's sub-blocks,
 * LZW-decodes them with DecodeGifLzw, reorders interlaced rows and clips the frame to the screen.
 * The scratch buffer and the running pixel total are shared by all frames.
 */
#include "formats/gif_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/error_state.h"
#include "formats/byte_cursor.h"
#include "formats/loaded_picture.h"

namespace tembrovia::formats {
namespace {

// Codes are at most 12 bits wide, so the string table holds at most 4096 entries.
constexpr int kMaxCodes = 4096;

// Values from the last graphic control extension. They apply to the next image only and are reset
// once it has been read.
struct ControlValues {
  bool present = false;
  int32_t transparentIndex = -1;
  int32_t delay = 0;
  int32_t disposal = 0;
};

bool ReadColourTable(ByteCursor& cursor, int32_t entries, std::array<uint32_t, 256>& table) {
  // All entries * 3 bytes are checked first, so a short table reads nothing. Each RGB triple
  // becomes 0x00RRGGBB.
  if (!cursor.Has(static_cast<size_t>(entries) * 3)) return false;
  const uint8_t* c = cursor.Here();
  for (int32_t i = 0; i < entries; ++i, c += 3) {
    table[i] = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
  }
  cursor.Skip(static_cast<size_t>(entries) * 3);
  return true;
}

// Skips data sub-blocks up to and including the zero-length terminator.
bool SkipSubBlocks(ByteCursor& cursor) {
  uint32_t length = 0;
  do {
    if (!cursor.U8(length) || !cursor.Skip(length)) return false;
  } while (length != 0);
  return true;
}

// Concatenates the sub-block payloads. False when the data ends before the zero-length terminator.
bool JoinSubBlocks(ByteCursor& cursor, std::vector<uint8_t>& joined) {
  joined.clear();
  uint32_t length = 0;
  for (;;) {
    if (!cursor.U8(length)) return false;
    if (length == 0) return true;
    if (!cursor.Has(length)) return false;
    joined.insert(joined.end(), cursor.Here(), cursor.Here() + length);
    cursor.Skip(length);
  }
}

ErrorCode ReadControlExtension(ByteCursor& cursor, ControlValues& control) {
  uint32_t blockSize = 0, packed = 0, delay = 0, index = 0;
  // The block is normally 4 bytes. Fewer cannot hold the fields, and the Seek passes over any
  // extra bytes.
  if (!cursor.U8(blockSize) || blockSize < 4 || !cursor.Has(blockSize)) return ERR_IMAGEERROR;
  const size_t end = cursor.Position() + blockSize;
  cursor.U8(packed);
  cursor.U16LE(delay);
  cursor.U8(index);
  cursor.Seek(end);
  control.present = true;
  // Bit 0 of the packed byte makes the index meaningful, and bits 2 to 4 hold the disposal.
  control.transparentIndex = (packed & 1) ? static_cast<int32_t>(index) : -1;
  control.delay = static_cast<int32_t>(delay);
  control.disposal = static_cast<int32_t>((packed >> 2) & 7);
  return SkipSubBlocks(cursor) ? ERR_NONE : ERR_IMAGEERROR;
}

// Rows arrive in four passes: every eighth row from 0, every eighth from 4, every fourth from 2,
// then every second from 1. With height 5, the stored rows land on rows 0, 4, 2, 1, 3.
void Deinterlace(const std::vector<uint8_t>& packed, int32_t width, int32_t height, uint8_t* out) {
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  const uint8_t* in = packed.data();
  for (int pass = 0; pass < 4; ++pass) {
    for (int32_t y = kStart[pass]; y < height; y += kStep[pass]) {
      std::memcpy(out + static_cast<size_t>(y) * width, in, static_cast<size_t>(width));
      in += width;
    }
  }
}

// Keeps the part of the frame that lies on the logical screen, as every viewer shows it: the
// rows and columns outside are dropped (all of them for a frame wholly outside).
void ClipToScreen(const GifImage& image, GifFrame& frame) {
  // On a screen 100 wide, a frame at x 90 that is 20 wide keeps 10 columns.
  const int32_t width = std::min(frame.width, std::max(image.width - frame.x, 0));
  const int32_t height = std::min(frame.height, std::max(image.height - frame.y, 0));
  if (width == frame.width && height == frame.height) return;
  if (width == 0 || height == 0) {
    frame.width = frame.height = 0;
    frame.indices.clear();
    return;
  }
  // Rows only move towards the start, so the copy can work in place.
  for (int32_t y = 0; y < height; ++y) {
    std::memmove(frame.indices.data() + static_cast<size_t>(y) * width,
                 frame.indices.data() + static_cast<size_t>(y) * frame.width, static_cast<size_t>(width));
  }
  frame.indices.resize(static_cast<size_t>(width) * height);
  frame.width = width;
  frame.height = height;
}

// `decoded` grows by the pixels decoded, the clipped ones included.
ErrorCode ReadImage(ByteCursor& cursor, const GifImage& image, const ControlValues& control,
                    GifFrame& frame, std::vector<uint8_t>& scratch, int64_t& decoded) {
  uint32_t x = 0, y = 0, width = 0, height = 0, packed = 0, minimumCodeSize = 0;
  if (!cursor.U16LE(x) || !cursor.U16LE(y) || !cursor.U16LE(width) || !cursor.U16LE(height) ||
      !cursor.U8(packed)) {
    return ERR_IMAGEERROR;
  }
  // The whole frame is decoded before it is clipped, so it is held to the same cap.
  if (ErrorCode error = CheckPictureSize(width, height)) return error;
  // A start past the screen is pulled to its edge, and ClipToScreen then keeps no columns or rows.
  frame.x = static_cast<int32_t>(std::min(x, static_cast<uint32_t>(image.width)));
  frame.y = static_cast<int32_t>(std::min(y, static_cast<uint32_t>(image.height)));
  frame.width = static_cast<int32_t>(width);
  frame.height = static_cast<int32_t>(height);
  if (packed & 0x80) {
    // Size field s gives 2 << s entries: 0 gives 2, and 7 gives 256.
    frame.paletteSize = 2 << (packed & 7);
    if (!ReadColourTable(cursor, frame.paletteSize, frame.palette)) return ERR_IMAGEERROR;
  } else {
    frame.palette = image.globalPalette;
    frame.paletteSize = image.globalSize;
  }
  // An index the colour table does not reach marks nothing.
  frame.transparentIndex = control.transparentIndex < frame.paletteSize ? control.transparentIndex : -1;
  frame.delay = control.delay;
  frame.disposal = control.disposal;

  if (!cursor.U8(minimumCodeSize) || !JoinSubBlocks(cursor, scratch)) return ERR_IMAGEERROR;
  const size_t count = size_t{width} * height;
  // The total counts every frame of the file at its full size, before clipping.
  decoded += static_cast<int64_t>(count);
  if (decoded > kMaxPictureBytes) {
    SetErrorText("frames of more than " + std::to_string(kMaxPictureBytes) + " pixels in all");
    return ERR_IMAGEERROR;
  }
  try {
    frame.indices.resize(count);
    if (packed & 0x40) {
      std::vector<uint8_t> rows(count);
      if (ErrorCode error = DecodeGifLzw(scratch.data(), scratch.size(), static_cast<int>(minimumCodeSize),
                                         rows.data(), count)) {
        return error;
      }
      Deinterlace(rows, frame.width, frame.height, frame.indices.data());
    } else if (ErrorCode error = DecodeGifLzw(scratch.data(), scratch.size(), static_cast<int>(minimumCodeSize),
                                              frame.indices.data(), count)) {
      return error;
    }
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  ClipToScreen(image, frame);
  return ERR_NONE;
}

}  // namespace

ErrorCode DecodeGifLzw(const uint8_t* data, size_t size, int minimumCodeSize, uint8_t* out, size_t count) {
  // Sizes above 11 would put the clear code at 4096 or more, outside the table.
  if (minimumCodeSize < 1 || minimumCodeSize > 11) return ERR_IMAGEERROR;
  // For each code, the table holds its prefix code, its last byte, its first byte and its length.
  // The length fixes where the string ends in `out`, so the prefix chain can fill it from the
  // back.
  uint16_t prefix[kMaxCodes];
  uint8_t suffix[kMaxCodes];
  uint8_t first[kMaxCodes];
  uint16_t length[kMaxCodes];
  // With size 8, clear is 256, end is 257, and the first free code is 258.
  const int clear = 1 << minimumCodeSize;
  const int end = clear + 1;
  for (int i = 0; i < clear; ++i) {
    prefix[i] = 0;
    suffix[i] = first[i] = static_cast<uint8_t>(i);
    length[i] = 1;
  }
  int width = minimumCodeSize + 1;
  int next = clear + 2;
  int previous = -1;
  uint32_t accumulator = 0;
  int bits = 0;
  size_t position = 0, written = 0;
  while (written < count) {
    // Codes are packed least significant bit first, so each new byte goes above the bits still
    // held.
    while (bits < width) {
      if (position >= size) return ERR_IMAGEERROR;  // data ends before the picture does
      accumulator |= uint32_t{data[position++]} << bits;
      bits += 8;
    }
    const int code = static_cast<int>(accumulator & ((1u << width) - 1));
    accumulator >>= width;
    bits -= width;
    if (code == clear) {
      width = minimumCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    // An end code stops early, and the final check then reports too few pixels.
    if (code == end) break;
    // Right after a clear, no entry is added and the code must be a root.
    if (previous < 0) {
      if (code >= clear) return ERR_IMAGEERROR;
    } else if (code < next) {
      if (next < kMaxCodes) {
        prefix[next] = static_cast<uint16_t>(previous);
        suffix[next] = first[code];
        first[next] = first[previous];
        length[next] = static_cast<uint16_t>(length[previous] + 1);
      }
    } else if (code == next && next < kMaxCodes) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = first[previous];
      first[next] = first[previous];
      length[next] = static_cast<uint16_t>(length[previous] + 1);
    } else {
      return ERR_IMAGEERROR;
    }
    // At 4096 entries, adding stops and the width stays 12 until a clear. Otherwise, at width 9,
    // next reaching 512 switches to 10 bits.
    if (previous >= 0 && next < kMaxCodes) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    previous = code;

    // The string of `code`, written back to front.
    const size_t stringLength = length[code];
    const size_t room = count - written;
    int c = code;
    if (stringLength <= room) {
      uint8_t* p = out + written + stringLength;
      while (p != out + written) {
        *--p = suffix[c];
        c = prefix[c];
      }
      written += stringLength;
    } else {
      for (size_t i = stringLength; i-- > 0;) {
        if (i < room) out[written + i] = suffix[c];
        c = prefix[c];
      }
      written = count;
    }
  }
  return written == count ? ERR_NONE : ERR_IMAGEERROR;
}

ErrorCode DecodeGif(const uint8_t* data, size_t size, size_t maxFrames, GifImage& image) {
  ByteCursor cursor(data, size);
  if (size < 6 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)) {
    return ERR_LOADPICTURE2;
  }
  cursor.Skip(6);
  // Work happens in a local image, so `image` is replaced only on success.
  GifImage result;
  uint32_t width = 0, height = 0, packed = 0, background = 0, aspect = 0;
  if (!cursor.U16LE(width) || !cursor.U16LE(height) || !cursor.U8(packed) ||
      !cursor.U8(background) || !cursor.U8(aspect)) {
    return ERR_IMAGEERROR;
  }
  if (ErrorCode error = CheckPictureSize(width, height)) return error;
  result.width = static_cast<int32_t>(width);
  result.height = static_cast<int32_t>(height);
  result.backgroundIndex = static_cast<int32_t>(background);
  if (packed & 0x80) {
    result.globalSize = 2 << (packed & 7);
    if (!ReadColourTable(cursor, result.globalSize, result.globalPalette)) return ERR_IMAGEERROR;
  }

  ControlValues control;
  std::vector<uint8_t> scratch;
  int64_t decoded = 0;
  uint32_t block = 0;
  // Reading stops at maxFrames, at the trailer 0x3B, or at the end of the data.
  while (result.frames.size() < maxFrames) {
    if (!cursor.U8(block) || block == 0x3B) break;
    if (block == 0x21) {
      uint32_t label = 0;
      if (!cursor.U8(label)) break;
      ErrorCode error = label == 0xF9 ? ReadControlExtension(cursor, control)
                                      : (SkipSubBlocks(cursor) ? ERR_NONE : ERR_IMAGEERROR);
      if (error != ERR_NONE) {
        if (!result.frames.empty()) break;  // a damaged tail after complete frames
        return error;
      }
    } else if (block == 0x2C) {
      GifFrame frame;
      // An error inside an image is returned even when earlier frames were read.
      if (ErrorCode error = ReadImage(cursor, result, control, frame, scratch, decoded)) return error;
      try {
        result.frames.push_back(std::move(frame));
      } catch (const std::bad_alloc&) {
        return ERR_MEM;
      }
      control = ControlValues{};
    } else {
      // An unknown block ends reading once frames exist, and is an error before the first frame.
      if (!result.frames.empty()) break;
      return ERR_IMAGEERROR;
    }
  }
  if (result.frames.empty()) return ERR_IMAGEERROR;
  image = std::move(result);
  return ERR_NONE;
}

}  // namespace tembrovia::formats
