// Weights, slants and the style words at the end of font names.
#pragma once

#include <cstdint>
#include <string_view>

namespace tembrovia::text {

constexpr int32_t kFontWeightNormal = 80;
constexpr int32_t kFontSlantRoman = 0;
constexpr int32_t kFontSlantItalic = 100;

// A recognised style word (case-insensitive): sets either weight or slant and says which.
struct StyleWord {
  bool isWeight = false;
  int32_t value = 0;
};
bool LookupStyleWord(std::string_view word, StyleWord& out);

// The system weight (100..900) for one of our weight values.
int32_t SystemWeight(int32_t weight);

// True for the style names that add nothing to a face's name.
bool IsPlainStyleName(std::string_view style);

}  // namespace tembrovia::text
