// The Amiga disk-font reader: contents files and font segments, then every glyph of what
// was accepted drawn into a picture.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "text/amiga_font.h"
#include "text/text_render.h"

using namespace tembrovia;
using namespace tembrovia::text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  if (data[0] & 1) {
    if (auto contents = ParseAmigaContents(bytes)) {
      for (int32_t s : {1, 8, 9}) (void)FindAmigaSize(*contents, s);
    }
    return 0;
  }
  auto parsed = ParseAmigaFontFile(bytes);
  if (!parsed) return 0;
  // Large fonts are valid but only slow the search down once their glyphs are built.
  uint64_t pixels = 0;
  for (uint32_t loc : parsed->charloc) pixels += uint64_t{loc & 0xFFFF} * parsed->ysize;
  if (pixels > (1u << 16)) return 0;
  std::shared_ptr<FontRecord> font(MakeAmigaFont(std::move(*parsed), "fuzz", 8));
  std::string all;
  for (int c = 1; c < 256; ++c) {
    if (c != '[' && c != ']' && c != '\n' && c != '\t') all += static_cast<char>(c);
  }
  TextRequest request;
  request.text = all.substr(0, 64);
  request.style.font = font;
  request.style.run.style = kStyleBold | kStyleItalic | kStyleUnderlined | kStyleShadow | kStyleEdge;
  request.style.run.edgeSize = 2;
  // Pictures are drawn only up to a modest size: huge ones are valid, just slow to clear.
  const auto render = [&] {
    TextLayout layout;
    if (LayoutText(request, nullptr, layout) != ERR_NONE) return;
    const int64_t area = (int64_t{layout.boxRight} - layout.boxLeft) * (int64_t{layout.boxBottom} - layout.boxTop);
    if (area > (1 << 18)) return;
    gfx::Bitmap picture;
    int32_t ox = 0, oy = 0;
    (void)RenderTextPicture(layout, request, picture, ox, oy);
  };
  render();
  request.text = all.substr(64);
  request.style.run.style = kStyleNormal;
  render();
  return 0;
}
