// The Amiga disk-font format: a ".font" contents file naming one bitmap file per size, each
// a loadable segment holding a TextFont (and, for colour fonts, its colour planes).
// All numbers are big-endian. Readers check every offset and length; anything malformed is
// reported as "no font" and leaves nothing allocated.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error_codes.h"
#include "text/font_record.h"

namespace tembrovia::text {

constexpr uint16_t kAmigaContentsId = 0x0F00;
constexpr uint16_t kAmigaContentsIdColor = 0x0F02;
constexpr uint16_t kAmigaContentsIdOutline = 0x0F03;
constexpr uint32_t kAmigaColorKey = 0xEEE6D2;  // transparent pixels of colour glyphs
constexpr uint8_t kAmigaStyleColorFont = 0x40;

struct AmigaContentsEntry {
  std::string name;  // the bitmap file, relative to the contents file's folder
  uint16_t ysize = 0;
  uint8_t style = 0;
  uint8_t flags = 0;
};

struct AmigaContents {
  uint16_t id = 0;
  std::vector<AmigaContentsEntry> entries;  // empty for the outline id
};

// nullopt unless the id is 0x0F00, 0x0F02 or 0x0F03 and every entry lies inside the file.
std::optional<AmigaContents> ParseAmigaContents(std::span<const uint8_t> bytes);

// The first entry of that y size not named "::incomplete"; null when there is none.
const AmigaContentsEntry* FindAmigaSize(const AmigaContents& contents, int32_t size);

// One size of a bitmap font, tables converted to native order.
struct AmigaFontData {
  int32_t ysize = 0;
  int32_t xsize = 0;
  int32_t baseline = 0;
  uint8_t style = 0;
  uint8_t flags = 0;
  uint8_t lochar = 0;
  uint8_t hichar = 0;
  int32_t modulo = 0;
  std::vector<uint8_t> bitmap;        // modulo * ysize bytes
  std::vector<uint32_t> charloc;      // hichar - lochar + 2 entries: bit offset << 16 | width
  std::vector<int16_t> charspace;     // empty or as many entries as charloc
  std::vector<int16_t> charkern;      // empty or as many entries as charloc
  std::vector<uint32_t> colorImage;   // colour fonts: 8 * modulo by ysize pixels, else empty
};

// nullopt for anything that is not a well-formed font segment.
std::optional<AmigaFontData> ParseAmigaFontFile(std::span<const uint8_t> bytes);

// A font record over parsed data (kind 1, or 2 with a colour image).
std::unique_ptr<FontRecord> MakeAmigaFont(AmigaFontData data, std::string name, int32_t size);

// Reads a contents file by its path (through the file layer) and the bitmap file of the
// size. ERR_OPENFONT when anything is missing or malformed.
ErrorCode OpenAmigaFont(const std::string& contentsPath, std::string name, int32_t size,
                        std::unique_ptr<FontRecord>& out);

// The built-in 8-point "topaz" font.
std::unique_ptr<FontRecord> MakeTopazFont();

// Reads at most `limit` bytes of a file through the file layer; nullopt when it cannot be
// opened or is larger.
std::optional<std::vector<uint8_t>> ReadFontFile(std::string_view path, int64_t limit);

}  // namespace tembrovia::text
