// Picture formats: the save codes scripts use and the detection from a file's first bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tembrovia {
class FileStream;
}

namespace tembrovia::formats {

enum class ImageFormat { Unknown, Ilbm, Jpeg, Png, Bmp, Gif, Tiff };

// Save format codes (#IMGFMT_...); other values select image-saver plugins.
constexpr int kImgFmtBmp = 0;
constexpr int kImgFmtPng = 1;
constexpr int kImgFmtJpeg = 2;
constexpr int kImgFmtGif = 3;
constexpr int kImgFmtIlbm = 4;

// How many leading bytes detection looks at.
constexpr size_t kDetectBytes = 64;

// Decides from the first bytes: "FORM".."ILBM", $FF $D8 with an APPn marker carrying "JFIF",
// "Exif" or "Adobe" at offset 6, $89 "PNG", "BM", the two TIFF byte orders, "GIF87a"/"GIF89a".
ImageFormat DetectFormat(const uint8_t* head, size_t size);
// Reads up to kDetectBytes from the stream's current position and moves back there.
ImageFormat DetectFormat(FileStream& stream);

// Formats this player reads itself (TIFF is recognised but has no reader).
inline bool IsLoadable(ImageFormat format) {
  return format != ImageFormat::Unknown && format != ImageFormat::Tiff;
}

}  // namespace tembrovia::formats
