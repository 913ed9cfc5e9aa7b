/*
 * Maps a family name, compared without regard to Latin-1 case, to one of three font files linked
 * into the program; any other name gets an empty span.
 */
#include "text/embedded_fonts.h"

#include "common/latin1_case.h"

namespace tembrovia::text {

extern const uint8_t kVeraSans[];
extern const size_t kVeraSansSize;
extern const uint8_t kVeraSansMono[];
extern const size_t kVeraSansMonoSize;
extern const uint8_t kVeraSerif[];
extern const size_t kVeraSerifSize;

std::span<const uint8_t> EmbeddedFontData(std::string_view family) {
  struct Entry {
    std::string_view name;
    const uint8_t* data;
    const size_t* size;
  };
  static const Entry kEntries[] = {
      {"Bitstream Vera Sans", kVeraSans, &kVeraSansSize},
      {"Bitstream Vera Sans Mono", kVeraSansMono, &kVeraSansMonoSize},
      {"Bitstream Vera Serif", kVeraSerif, &kVeraSerifSize},
  };
  for (const Entry& e : kEntries) {
    if (Latin1EqualNoCase(e.name, family)) return {e.data, *e.size};
  }
  return {};
}

}  // namespace tembrovia::text
