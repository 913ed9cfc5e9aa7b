// The format-tag parser, and the layout and drawing of whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/amiga_font.h"
#include "text/text_render.h"

using namespace tembrovia;
using namespace tembrovia::text;

namespace {

// Lookup supplies a colour-sized value, a huge value and a negative one, so tag arguments reach
// extreme numbers. Any other name is unknown and returns false.
bool Lookup(std::string_view name, double& value) {
  if (name == "RED") value = 0xFF0000;
  else if (name == "BIG") value = 1e300;
  else if (name == "NEG") value = -5;
  else return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first two bytes only steer the run: byte 0 picks the alignment, byte 1 gives the wrap
  // width in its low seven bits and the origin in its top bit.
  if (size < 2) return 0;
  // The font is made once per process and shared by every input.
  static const std::shared_ptr<FontRecord> topaz(MakeTopazFont());
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<StyledPiece> pieces;
  if (ParseTextTags(text, RunStyle{}, Lookup, pieces) != ERR_NONE) return 0;
  // This test comes after parsing, so long texts still exercise the tag parser.
  if (size > 4096) return 0;  // layout of long texts adds nothing but time
  TextRequest request;
  request.text = std::string(text);
  static constexpr int32_t kAligns[] = {kAlignLeft, kAlignCenter, kAlignRight};
  request.align = kAligns[data[0] % 3];
  request.wordWrap = data[1] & 0x7F;
  request.tabStops = {8, 40, 41};
  request.style.font = topaz;
  TextLayout layout;
  if (LayoutText(request, Lookup, layout) != ERR_NONE) return 0;
  std::unique_ptr<gfx::PixelBuffer> buffer;
  if (gfx::CreatePixelBuffer(64, 32, buffer) != ERR_NONE) return 0;
  TextCanvas canvas;
  canvas.pixels = buffer.get();
  // The top bit of byte 1 chooses a negative or a small positive origin on the 64×32 buffer.
  canvas.originX = (data[1] >> 7) ? -20 : 3;
  canvas.originY = -4;
  (void)DrawTextLayout(layout, request, canvas);
  return 0;
}
