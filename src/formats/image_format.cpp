/*
 * Recognises a picture format from its signature bytes, either in a buffer or by peeking at a
 * stream. The stream version rewinds afterwards, so the chosen reader starts at the same offset.
 * Checks run in a fixed order and the first match wins.
 */
#include "formats/image_format.h"

#include <cstring>

#include "files/file_stream.h"

namespace tembrovia::formats {
namespace {

bool HasAt(const uint8_t* head, size_t size, size_t offset, const char* text) {
  const size_t length = std::strlen(text);
  // The length check comes first, so a short head never compares past its end; for "\x89PNG",
  // strlen counts four bytes.
  return size >= offset + length && std::memcmp(head + offset, text, length) == 0;
}

}  // namespace

ImageFormat DetectFormat(const uint8_t* head, size_t size) {
  if (HasAt(head, size, 0, "FORM") && HasAt(head, size, 8, "ILBM")) return ImageFormat::Ilbm;
  // The APP14 "Adobe" marker also starts CMYK files, which carry no JFIF marker.
  if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF &&
      (HasAt(head, size, 6, "JFIF") || HasAt(head, size, 6, "Exif") ||
       HasAt(head, size, 6, "Adobe"))) {
    return ImageFormat::Jpeg;
  }
  if (HasAt(head, size, 0, "\x89PNG")) return ImageFormat::Png;
  if (HasAt(head, size, 0, "BM")) return ImageFormat::Bmp;
  if (size >= 4 && ((head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == '*') ||
                    (head[0] == 'I' && head[1] == 'I' && head[2] == '*' && head[3] == 0))) {
    return ImageFormat::Tiff;
  }
  if (HasAt(head, size, 0, "GIF87a") || HasAt(head, size, 0, "GIF89a")) return ImageFormat::Gif;
  return ImageFormat::Unknown;
}

ImageFormat DetectFormat(FileStream& stream) {
  uint8_t head[kDetectBytes];
  const int64_t start = stream.Position();
  const size_t got = stream.Read(head, sizeof head);
  // The position is restored even when fewer than kDetectBytes were read, and the real count is
  // passed on so HasAt bounds every test.
  stream.Seek(start, SeekOrigin::Start);
  return DetectFormat(head, got);
}

}  // namespace tembrovia::formats
