// Our convolution and oil paint against ImageMagick's operators of the same names: they are
// built differently at the edges and in rounding, so the check is a mean channel difference,
// but a plainly wrong effect (or none) lies far outside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "gfx/effects/filter.h"
#include "gfx/effects/geometry.h"

namespace tembrovia::gfx::effects {
namespace {

// ReadPpm accepts only files of exactly this size.
constexpr int32_t kW = 96, kH = 72;

// Smooth areas with hard edges between them: gradients, a disc and a bar.
std::unique_ptr<PixelBuffer> TestPicture() {
  std::unique_ptr<PixelBuffer> px;
  CreatePixelBuffer(kW, kH, px);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint32_t r = x * 255 / (kW - 1), g = y * 255 / (kH - 1), b = 60;
      // Red rises across x and green down y; a disc of radius 20 (20 squared is 400) sits around
      // (40, 36), and columns 71 to 79 form a dark bar.
      if ((x - 40) * (x - 40) + (y - 36) * (y - 36) < 400) r = 250, g = 230, b = 20;
      if (x > 70 && x < 80) r = g = b = 10;
      px->At(x, y) = (r << 16) | (g << 8) | b;
    }
  return px;
}

void WritePpm(const std::string& path, const PixelBuffer& px) {
  std::ofstream f(path, std::ios::binary);
  // A binary PPM: the text header, then three bytes per pixel, red first.
  f << "P6\n" << px.width << " " << px.height << "\n255\n";
  for (int32_t y = 0; y < px.height; ++y)
    for (int32_t x = 0; x < px.width; ++x) {
      const uint32_t p = px.At(x, y);
      // The char casts keep the low eight bits of each shifted value.
      const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
      f.write(rgb, 3);
    }
}

bool ReadPpm(const std::string& path, std::vector<uint8_t>& rgb) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  f >> magic >> w >> h >> max;
  // Consumes the single whitespace byte after the maximum value, so the read starts at the first
  // pixel byte.
  f.get();
  if (magic != "P6" || w != kW || h != kH || max != 255) return false;
  rgb.resize(size_t(w) * h * 3);
  f.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
  // False if the file held fewer bytes than a full picture.
  return bool(f);
}

struct Case {
  const char* name;
  std::string magickArgs;
  std::function<void(PixelBuffer&)> ours;
  double tolerance;  // mean absolute channel difference, 0..255
};

// ImageMagick's -emboss post-processes its result (flat areas change colour), so emboss is
// compared with ImageMagick's plain convolution by the emboss kernel.
std::string EmbossConvolution() {
  // The kernel goes to ImageMagick as a comma-separated list with scale 1, so it is applied as
  // given. std::to_string keeps six decimals, a source of small differences.
  const std::vector<double> k = SquareKernel(FilterKind::kEmboss, 7, 1.0);
  std::string args = "-define convolve:scale=1 -morphology Convolve 7x7:";
  for (size_t i = 0; i < k.size(); ++i) args += (i ? "," : "") + std::to_string(k[i]);
  return args;
}

// Averages over every channel of every pixel; channel c reads the byte shifted by 16 - 8c, so red
// comes first.
double MeanDifference(const PixelBuffer& ours, const std::vector<uint8_t>& theirs) {
  double total = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      for (int32_t c = 0; c < 3; ++c)
        total += std::abs(int32_t((ours.At(x, y) >> (16 - 8 * c)) & 0xFF) -
                          int32_t(theirs[(size_t(y) * kW + x) * 3 + c]));
  return total / (double(kW) * kH * 3);
}

TEST(ImageMagick, EffectsAgreeWithTheOperatorsOfTheSameName) {
  // The process id in the name keeps simultaneous runs from sharing files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tembrovia_fx_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.ppm").string();
  WritePpm(in, *TestPicture());
  const Case cases[] = {
      {"blur", "-blur 3x1",
       [](PixelBuffer& p) { FilterBitmap(FilterKind::kBlur, &p, nullptr, kW, kH, 0, 1); }, 1.0},
      {"sharpen", "-sharpen 3x1",
       [](PixelBuffer& p) { FilterBitmap(FilterKind::kSharpen, &p, nullptr, kW, kH, 0, 1); }, 1.0},
      {"emboss", EmbossConvolution(),
       [](PixelBuffer& p) { FilterBitmap(FilterKind::kEmboss, &p, nullptr, kW, kH, 0, 1); }, 2.0},
      {"edge", "-edge 1",
       [](PixelBuffer& p) { FilterBitmap(FilterKind::kEdge, &p, nullptr, kW, kH, 1, 1); }, 3.0},
      {"paint", "-paint 1", [](PixelBuffer& p) { OilPaint(p, 1); }, 2.0},
  };
  for (const Case& c : cases) {
    const std::string out = (dir / (std::string(c.name) + ".ppm")).string();
    // Needs ImageMagick's convert on the path; its error output is dropped, and a non-zero exit
    // status fails the test.
    const std::string cmd = "convert " + in + " " + c.magickArgs + " " + out + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<uint8_t> theirs;
    ASSERT_TRUE(ReadPpm(out, theirs)) << c.name;
    auto ours = TestPicture();
    c.ours(*ours);
    const double diff = MeanDifference(*ours, theirs);
    // The unfiltered picture's distance from ImageMagick's result must exceed the tolerance, or
    // the tolerance would pass a filter that did nothing.
    const double untouched = MeanDifference(*TestPicture(), theirs);
    std::printf("%s: mean difference %.3f (unfiltered picture %.3f)\n", c.name, diff, untouched);
    EXPECT_LE(diff, c.tolerance) << c.name;
    EXPECT_GT(untouched, c.tolerance) << c.name << ": the tolerance does not tell effects apart";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tembrovia::gfx::effects
