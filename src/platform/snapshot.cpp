/*
 * Each picture becomes packed 8-bit RGB and goes through libpng's simplified writer into a
 * temporary file, which is renamed over the target only when everything succeeded. The environment
 * base name gives one path per display. Failures come back as reason strings, which
 * WriteRunSnapshots logs while it counts the files written.
 */
#include "platform/snapshot.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/debug_output.h"

namespace tembrovia {
namespace {

// Bounds each side, so the width * height * 3 buffer stays a limited allocation.
constexpr int kMaxSnapshotSide = 32768;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string SnapshotBaseName() {
  const char* value = std::getenv("TEMBROVIA_SNAPSHOT");
  return value != nullptr ? value : "";
}

std::string SnapshotPath(std::string_view base, int displayNumber) {
  std::string path(base);
  // Display 1, and any number below it, keeps the base name unchanged.
  if (displayNumber <= 1) return path;
  const std::string suffix = "-" + std::to_string(displayNumber);
  // The extension is the last dot of the last path component.
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory, and a dot that starts the last component
  // marks a hidden name. Both cases append the suffix: "dir.d/shot" becomes "dir.d/shot-2" and
  // ".png" becomes ".png-2".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1)) {
    return path + suffix;
  }
  return path.insert(dot, suffix);
}

std::string WritePngFile(const std::string& path, const PresentPicture& picture) {
  if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0 ||
      picture.width > kMaxSnapshotSide || picture.height > kMaxSnapshotSide ||
      picture.stride < picture.width) {
    return "no picture to write";
  }
  const size_t width = static_cast<size_t>(picture.width);
  const size_t height = static_cast<size_t>(picture.height);
  std::vector<png_byte> rgb;
  try {
    rgb.resize(width * height * 3);
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  }
  for (size_t y = 0; y < height; ++y) {
    // Rows are read at the stride but written packed, three bytes per pixel; the top byte of each
    // word is dropped.
    const uint32_t* row = picture.pixels + y * static_cast<size_t>(picture.stride);
    png_byte* out = rgb.data() + y * width * 3;
    for (size_t x = 0; x < width; ++x) {
      out[3 * x] = static_cast<png_byte>(row[x] >> 16);
      out[3 * x + 1] = static_cast<png_byte>(row[x] >> 8);
      out[3 * x + 2] = static_cast<png_byte>(row[x]);
    }
  }

  // The process id keeps concurrent runs from sharing one temporary file.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
  if (!file) return "cannot create \"" + temporary + "\": " + std::strerror(errno);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), 0, nullptr) != 0;
  std::string reason = written ? "" : std::string("PNG writer: ") + image.message;
  png_image_free(&image);
  // Buffered data can fail only at close, so the close result is checked. Release stops the
  // deleter from closing the file a second time.
  const bool closed = std::fclose(file.release()) == 0;
  if (written && !closed) reason = "cannot write \"" + temporary + "\"";
  if (reason.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) {
    reason = "cannot replace \"" + path + "\": " + std::strerror(errno);
  }
  // Any failure removes the partial temporary file, and the existing target stays untouched.
  if (!reason.empty()) std::remove(temporary.c_str());
  return reason;
}

int WriteRunSnapshots(std::span<const SnapshotPicture> pictures) {
  const std::string base = SnapshotBaseName();
  if (base.empty()) return 0;
  int written = 0;
  for (const SnapshotPicture& snapshot : pictures) {
    const std::string path = SnapshotPath(base, snapshot.displayNumber);
    const std::string reason = WritePngFile(path, snapshot.picture);
    if (reason.empty()) {
      ++written;
    } else {
      DebugWriteText("Snapshot " + path + " not written: " + reason + "\n");
    }
  }
  return written;
}

}  // namespace tembrovia
