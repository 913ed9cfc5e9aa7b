// Decoding 1920x1080 pictures: our PNG and JPEG loading next to libpng's and libjpeg's own
// decoding of the same bytes into a plain buffer, and our GIF and ILBM readers. The pictures
// are made at start-up by our own writers from a synthetic photograph-like scene.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "files/file_stream.h"
#include "formats/codecs.h"
#include "formats/picture_io.h"

namespace tembrovia::formats {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// Smooth shading, a few hard-edged shapes and mild noise, as a photograph has.
ExportedPicture Scene() {
  ExportedPicture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.argb.resize(static_cast<size_t>(kWidth) * kHeight);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>((seed >> 16) & 7) - 3;
      const double dx = x - 900.0, dy = y - 500.0;
      const bool disc = dx * dx + dy * dy < 300.0 * 300.0;
      const bool bar = (x / 160) % 3 == 0 && y > 800;
      int r = static_cast<int>(80 + 120 * std::sin(x * 0.004) + (disc ? 60 : 0)) + noise;
      int g = static_cast<int>(100 + 90 * std::cos(y * 0.006) - (bar ? 70 : 0)) + noise;
      int b = static_cast<int>(140 + 60 * std::sin((x + y) * 0.003)) + noise;
      const auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      picture.argb[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
    }
  return picture;
}

const std::vector<uint8_t>& Encoded(int format) {
  static std::vector<uint8_t> files[5];
  if (files[format].empty()) {
    static const ExportedPicture scene = Scene();
    SaveSettings settings;
    if (EncodePicture(format, scene, settings, files[format], ImagePlugins{}) != ERR_NONE) std::abort();
  }
  return files[format];
}

void LoadThroughStream(benchmark::State& state, int format) {
  const std::vector<uint8_t>& bytes = Encoded(format);
  auto shared = std::shared_ptr<const uint8_t>(bytes.data(), [](const uint8_t*) {});
  const ImagePlugins none;
  for (auto _ : state) {
    auto stream = FileStream::FromMemory(shared, bytes.size());
    LoadedPicture picture;
    if (LoadPicture(*stream, LoadOptions{}, picture, none) != ERR_NONE) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(picture.pixels->pixels);
  }
}

void BM_PngOurs(benchmark::State& state) { LoadThroughStream(state, kImgFmtPng); }
void BM_JpegOurs(benchmark::State& state) { LoadThroughStream(state, kImgFmtJpeg); }
void BM_GifOurs(benchmark::State& state) { LoadThroughStream(state, kImgFmtGif); }
void BM_IlbmByteRun1Ours(benchmark::State& state) { LoadThroughStream(state, kImgFmtIlbm); }

// The references decode into a new buffer each time, as a load makes a new picture.
std::unique_ptr<uint8_t[]> NewBuffer() { return std::unique_ptr<uint8_t[]>(new uint8_t[size_t{kWidth} * kHeight * 4]); }

// libpng's simplified reader straight into a BGRA buffer.
void BM_PngLibpngOwn(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Encoded(kImgFmtPng);
  for (auto _ : state) {
    auto buffer = NewBuffer();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) state.SkipWithError("libpng");
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, buffer.get(), 0, nullptr)) state.SkipWithError("libpng");
    benchmark::DoNotOptimize(buffer.get());
  }
}

// libjpeg decoding into a plain BGRX buffer, rows one after another.
void BM_JpegLibjpegOwn(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Encoded(kImgFmtJpeg);
  for (auto _ : state) {
    auto buffer = NewBuffer();
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = buffer.get() + static_cast<size_t>(info.output_scanline) * kWidth * 4;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(buffer.get());
  }
}

BENCHMARK(BM_PngLibpngOwn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLibjpegOwn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IlbmByteRun1Ours)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrovia::formats

BENCHMARK_MAIN();
