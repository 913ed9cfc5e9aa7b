// Helpers shared by the picture format tests: a private folder, outside tools run through the
// shell, PNM pictures written and read, and pictures compared pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/loaded_picture.h"

namespace tembrovia::formats::testing {

// width x height words 0x00RRGGBB, rows packed.
struct RgbPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tembrovia-formats-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// ImageMagick's own convert (the one on PATH may be a wrapper).
inline std::string Convert() {
  return std::filesystem::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
}

// Runs a shell command; true when it exited with 0.
inline bool Run(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WritePpm(const std::string& path, const RgbPicture& picture) {
  std::string bytes = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
  for (uint32_t p : picture.pixels) {
    bytes += static_cast<char>(p >> 16);
    bytes += static_cast<char>(p >> 8);
    bytes += static_cast<char>(p);
  }
  WriteFileBytes(path, bytes);
}

// Reads a binary PPM with maxval 255 (run other PNM kinds through ppmtoppm first).
inline bool ReadPpm(const std::string& bytes, RgbPicture& picture) {
  size_t p = 0;
  auto token = [&]() {
    while (p < bytes.size() && (isspace(static_cast<unsigned char>(bytes[p])) || bytes[p] == '#')) {
      if (bytes[p] == '#') { while (p < bytes.size() && bytes[p] != '\n') ++p; } else ++p;
    }
    size_t start = p;
    while (p < bytes.size() && !isspace(static_cast<unsigned char>(bytes[p]))) ++p;
    return bytes.substr(start, p - start);
  };
  if (token() != "P6") return false;
  picture.width = std::stoi(token());
  picture.height = std::stoi(token());
  if (token() != "255") return false;
  ++p;
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  if (bytes.size() < p + 3 * count) return false;
  picture.pixels.resize(count);
  for (size_t i = 0; i < count; ++i, p += 3) {
    picture.pixels[i] = (uint32_t{static_cast<uint8_t>(bytes[p])} << 16) |
                        (uint32_t{static_cast<uint8_t>(bytes[p + 1])} << 8) | static_cast<uint8_t>(bytes[p + 2]);
  }
  return true;
}

// Runs `command` (which must write a PNM to stdout) through ppmtoppm into a picture.
inline bool ToolPicture(const std::string& command, RgbPicture& picture) {
  FILE* pipe = popen((command + " 2>/dev/null | ppmtoppm 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  std::string bytes;
  char buffer[65536];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) bytes.append(buffer, got);
  pclose(pipe);
  return ReadPpm(bytes, picture);
}

inline RgbPicture FromLoaded(const LoadedPicture& loaded) {
  RgbPicture picture{loaded.Width(), loaded.Height(), {}};
  for (int32_t y = 0; y < loaded.Height(); ++y)
    for (int32_t x = 0; x < loaded.Width(); ++x) picture.pixels.push_back(loaded.pixels->At(x, y) & 0xFFFFFF);
  return picture;
}

// The largest difference of one channel between the pictures (-1 when the sizes differ).
inline int MaxChannelDifference(const RgbPicture& a, const RgbPicture& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift = 0; shift <= 16; shift += 8) {
      const int d = std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF));
      worst = std::max(worst, d);
    }
  return worst;
}

// A picture with smooth gradients and sharp edges (many colours).
inline RgbPicture RichPicture(int32_t width = 61, int32_t height = 37) {
  RgbPicture picture{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t r = static_cast<uint32_t>(x * 255 / (width - 1));
      const uint32_t g = static_cast<uint32_t>(y * 255 / (height - 1));
      const uint32_t b = ((x / 7 + y / 5) & 1) ? 200u : static_cast<uint32_t>((x * y) & 0xFF);
      picture.pixels.push_back((r << 16) | (g << 8) | b);
    }
  return picture;
}

// Gentle gradients only, as photographs have them (for the lossy writer).
inline RgbPicture SmoothPicture(int32_t width, int32_t height) {
  RgbPicture picture{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      picture.pixels.push_back(static_cast<uint32_t>(40 + x * 150 / width) << 16 |
                               static_cast<uint32_t>(200 - y * 120 / height) << 8 |
                               static_cast<uint32_t>(90 + (x + y) * 60 / (width + height)));
    }
  return picture;
}

// A picture of `colours` distinct colours in blocks and stripes.
inline RgbPicture PalettePicture(int colours, int32_t width = 45, int32_t height = 29) {
  RgbPicture picture{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t i = static_cast<uint32_t>((x / 3 + y * 7 + (x * y) / 11) % colours);
      picture.pixels.push_back(((i * 53) & 0xFF) << 16 | ((i * 101 + 17) & 0xFF) << 8 | ((255 - i * 29) & 0xFF));
    }
  return picture;
}

}  // namespace tembrovia::formats::testing
