// Font files as the directory scan reads them (".ttf", ".ttc", ".dfont", ".font"), and as
// the inbuilt engine opens and draws them: FreeType is trusted, our use of its results not.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "text/font_directory.h"
#include "text/inbuilt_engine.h"

using namespace tembrovia;
using namespace tembrovia::text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* kNames[] = {"f.ttf", "f.otf", "f.ttc", "f.dfont", "f.font"};
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  std::vector<FontDirectoryEntry> entries;
  ScanFontFile(kNames[data[0] % 5], bytes, (data[0] & 8) != 0, entries);
  if (data[0] & 0x80) {
    InbuiltSource source;
    source.memory = bytes;
    std::unique_ptr<FontRecord> font;
    if (OpenInbuiltFont(std::move(source), 1 + (data[0] & 0x30), font) == ERR_NONE) {
      for (uint32_t c : {0x41u, 0x67u, 0xC4u, 0x20ACu}) {
        if (const GlyphImage* g = font->face->Glyph(c, (c & 1) != 0)) {
          uint32_t sum = 0;
          for (int32_t y = 0; y < g->height; ++y) {
            for (int32_t x = 0; x < g->width; ++x) sum += g->Coverage(x, y);
          }
          (void)sum;
        }
      }
      (void)font->face->Kerning('A', 'V');
      (void)font->SetScale(2.0, 0.5);
    }
  }
  return 0;
}
