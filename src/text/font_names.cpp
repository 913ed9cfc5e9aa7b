/*
 * Maps style words to this program's weight and slant scale, and that scale to system weights.
 * AddFace splits style names into words for LookupStyleWord and uses IsPlainStyleName to decide on
 * family-alone entries.
 */
#include "text/font_names.h"

#include <algorithm>

#include "common/latin1_case.h"

namespace tembrovia::text {

bool LookupStyleWord(std::string_view word, StyleWord& out) {
  static constexpr struct {
    std::string_view word;
    bool isWeight;
    int32_t value;
  } kWords[] = {
      {"thin", true, 0},          {"extralight", true, 40},  {"extra-light", true, 40},
      {"ultralight", true, 40},   {"ultra-light", true, 40}, {"light", true, 50},
      {"book", true, 75},         {"normal", true, 80},      {"regular", true, 80},
      {"medium", true, 100},      {"semibold", true, 180},   {"semi-bold", true, 180},
      {"semi", true, 180},        {"demibold", true, 180},   {"demi-bold", true, 180},
      {"demi", true, 180},        {"bold", true, 200},       {"extrabold", true, 205},
      {"extra-bold", true, 205},  {"ultrabold", true, 205},  {"ultra-bold", true, 205},
      {"heavy", true, 210},       {"black", true, 210},      {"extrablack", true, 215},
      {"extra-black", true, 215}, {"ultrablack", true, 215}, {"ultra-black", true, 215},
      {"roman", false, 0},        {"italic", false, 100},    {"oblique", false, 110},
  };
  // Matching is exact on the lowercased word, so "SemiBold" matches but "semi bold" is two
  // separate words.
  const std::string lower = Latin1Lower(word);
  for (const auto& w : kWords) {
    if (w.word == lower) {
      out = {w.isWeight, w.value};
      return true;
    }
  }
  return false;
}

// Only the eight listed values map; any other, such as 75, 80 or 215, gives 400. So "book",
// "normal" and "extrablack" all come out as 400.
int32_t SystemWeight(int32_t weight) {
  static constexpr std::pair<int32_t, int32_t> kMap[] = {{0, 100},   {40, 200},  {50, 300},
                                                         {100, 500}, {180, 600}, {200, 700},
                                                         {205, 800}, {210, 900}};
  for (const auto& [ours, system] : kMap) {
    if (ours == weight) return system;
  }
  return 400;
}

bool IsPlainStyleName(std::string_view style) {
  static constexpr std::string_view kPlain[] = {"regular", "plain", "normal", "book", "roman"};
  // Compares the whole style case-insensitively, so "Regular" is plain but "Regular Italic" is
  // not. An empty style is plain.
  return style.empty() || std::any_of(std::begin(kPlain), std::end(kPlain),
                                      [&](std::string_view p) { return Latin1EqualNoCase(p, style); });
}

}  // namespace tembrovia::text
