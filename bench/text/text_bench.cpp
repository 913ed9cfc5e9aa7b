// Speed of the text engine: laying out and drawing a page of 1000 lines, and TextWidth.
#include <benchmark/benchmark.h>

#include <string>

#include "text/font_manager.h"
#include "text/text_render.h"

namespace tembrovia::text {
namespace {

std::shared_ptr<FontRecord> VeraSans16() {
  static FontManager fonts(std::vector<std::string>{});
  std::shared_ptr<FontRecord> font;
  std::string error;
  fonts.Select(":::default_sans", 16, kFontEngineInbuilt, true, font, error);
  return font;
}

// Printable Latin text of exactly 80 characters, different on every line.
std::string Line(int n) {
  static const char kWords[] = "The quick brown fox jumps over the lazy dog, 0123456789 times; "
                               "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! ";
  std::string line;
  for (int i = 0; line.size() < 80; ++i) line += kWords[(n * 7 + i) % (sizeof kWords - 1)];
  return line;
}

// 1000 lines of 80 characters, Vera Sans at 16, anti-aliased, into one pixel buffer.
void BM_LayoutAndRender1000Lines(benchmark::State& state) {
  auto font = VeraSans16();
  std::string text;
  for (int i = 0; i < 1000; ++i) text += Line(i) + (i < 999 ? "\n" : "");
  std::unique_ptr<gfx::PixelBuffer> buffer;
  gfx::CreatePixelBuffer(800, 1000 * 16 + 16, buffer);
  gfx::ClearPixelBuffer(*buffer, false);
  for (auto _ : state) {
    TextRequest request;
    request.text = text;
    request.style.font = font;
    request.style.run.style = kStyleAntialias;
    request.style.run.color = 0xFFFFFF;
    TextLayout layout;
    LayoutText(request, nullptr, layout);
    TextCanvas canvas;
    canvas.pixels = buffer.get();
    canvas.originX = 4;
    canvas.originY = 4;
    DrawTextLayout(layout, request, canvas);
    benchmark::DoNotOptimize(buffer->pixels[0]);
  }
}
BENCHMARK(BM_LayoutAndRender1000Lines)->Unit(benchmark::kMillisecond);

// For scale: clearing the same 800 x 16016 buffer once, on the same machine in the same run.
void BM_ReferenceClearPageBuffer(benchmark::State& state) {
  std::unique_ptr<gfx::PixelBuffer> buffer;
  gfx::CreatePixelBuffer(800, 1000 * 16 + 16, buffer);
  for (auto _ : state) {
    gfx::ClearPixelBuffer(*buffer, false);
    benchmark::DoNotOptimize(buffer->pixels[0]);
  }
}
BENCHMARK(BM_ReferenceClearPageBuffer)->Unit(benchmark::kMillisecond);

void BM_TextWidth80Characters(benchmark::State& state) {
  TextStyle style;
  style.font = VeraSans16();
  style.run.style = kStyleAntialias;
  const std::string line = Line(3);
  for (auto _ : state) {
    int32_t width = 0;
    MeasureTextWidth(style, line, kEncodingIso8859_1, width);
    benchmark::DoNotOptimize(width);
  }
}
BENCHMARK(BM_TextWidth80Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tembrovia::text

BENCHMARK_MAIN();
