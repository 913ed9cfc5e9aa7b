// The readers and writers of each picture format. Readers parse a file's bytes (PNG reads the
// stream itself); writers encode an exported picture into bytes that the saver then puts into
// the file. Every reader fills `picture` only on success and frees everything on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/error_codes.h"
#include "formats/loaded_picture.h"

namespace tembrovia {
class FileStream;
}

namespace tembrovia::formats {

// A picture prepared for saving: width x height words 0xAARRGGBB, rows packed.
struct ExportedPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb;
  bool hasAlpha = false;       // the source had an alpha channel
  bool hasTransparency = false;  // the source had a mask or an alpha channel
};

// Writer settings ("quality", "colors", "dither").
struct SaveSettings {
  int quality = 90;   // JPEG, 0..100
  int colours = 256;  // GIF, 2..256
  bool dither = false;
};

ErrorCode ReadIlbm(const uint8_t* data, size_t size, const LoadOptions& options, LoadedPicture& picture);
ErrorCode ReadBmp(const uint8_t* data, size_t size, LoadedPicture& picture);
ErrorCode ReadGif(const uint8_t* data, size_t size, const LoadOptions& options, LoadedPicture& picture);
ErrorCode ReadJpeg(const uint8_t* data, size_t size, LoadedPicture& picture);
ErrorCode ReadPng(FileStream& stream, LoadedPicture& picture);

ErrorCode WriteBmp(const ExportedPicture& picture, std::vector<uint8_t>& out);
ErrorCode WriteIlbm(const ExportedPicture& picture, std::vector<uint8_t>& out);
ErrorCode WriteGif(const ExportedPicture& picture, const SaveSettings& settings, std::vector<uint8_t>& out);
ErrorCode WritePng(const ExportedPicture& picture, std::vector<uint8_t>& out);
ErrorCode WriteJpeg(const ExportedPicture& picture, const SaveSettings& settings, std::vector<uint8_t>& out);

}  // namespace tembrovia::formats
