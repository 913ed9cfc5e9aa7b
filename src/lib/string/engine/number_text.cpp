/*
 * Converts between numbers and the texts the string commands show or read. StrStr chains
 * NumberText and CutDecimals, which trims the fraction of the "%.14g" text by plain cutting, with
 * no rounding. HexStr, BinStr and PadNum each render an integer made from the double, and
 * ToNumberInBase goes the other way.
 */
#include "lib/string/engine/number_text.h"

#include <cctype>
#include <cstdio>

#include "common/number_format.h"
#include "common/number_literal.h"
#include "common/numeric_conversion.h"
#include "common/data_width.h"
#include "common/string_limits.h"

namespace tembrovia {

std::string NumberText(double value) { return FormatNumber(value); }

std::string CutDecimals(std::string_view text, int64_t decimals) {
  size_t point = text.find('.');
  if (point == std::string_view::npos) return std::string(text);
  size_t mantissa_end = text.find_first_of("eE", point);
  if (mantissa_end == std::string_view::npos) mantissa_end = text.size();
  // Example: "3.14159" with decimals 2 gives point 1, mantissa_end 7, digits 5 and keep_until 4,
  // so "3.14"; "1.5e+20" with 0 gives "1e+20".
  size_t digits = mantissa_end - point - 1;

  size_t keep_until;  // end of the kept mantissa
  if (decimals == 0) {
    keep_until = point;
  } else if (decimals < 0) {
    keep_until = point + 1;
  } else if (static_cast<uint64_t>(decimals) < digits) {
    keep_until = point + 1 + static_cast<size_t>(decimals);
  } else {
    return std::string(text);
  }
  std::string cut(text.substr(0, keep_until));
  cut.append(text.substr(mantissa_end));
  return cut;
}

std::string StrStr(double value, int64_t decimals) { return CutDecimals(NumberText(value), decimals); }

std::string HexStr(double value) {
  // "$" and at most eight hex digits, with the terminator, need ten bytes; example 255 gives
  // "$FF".
  char text[16];
  int length = std::snprintf(text, sizeof text, "$%X", static_cast<unsigned>(TruncToLow32(value)));
  return std::string(text, static_cast<size_t>(length));
}

std::string BinStr(double value, int64_t width) {
  int bits = WidthBits(width);
  uint32_t pattern = TruncToLow32(value);
  std::string text;
  // Highest bit first; example 5 with 8 bits gives "00000101". When WidthBits gives no bits, the
  // loop never runs.
  for (int bit = bits - 1; bit >= 0; --bit) text += (pattern >> bit & 1) ? '1' : '0';
  return text;
}

ErrorCode PadNum(double value, int64_t digits, std::string& out) {
  int64_t number = TruncToInt64(value);
  if (number < 0 || digits <= 0) return ERR_WRONGUSAGE;
  // Checked before anything is built. Example: 42 with digits 5 gives "00042".
  if (static_cast<uint64_t>(digits) > kMaxStringLength) return ERR_MEM;
  return CatchOutOfMemory([&] {
    std::string text = std::to_string(number);
    size_t width = static_cast<size_t>(digits);
    out = text.size() < width ? std::string(width - text.size(), '0') + text : text;
    return ERR_NONE;
  });
}

ErrorCode ToNumberInBase(std::string_view text, int64_t base, double& out) {
  if (base < 2 || base > 36) return ERR_WRONGUSAGE;
  std::string terminated(text);  // the reader wants a terminator; embedded zero bytes end it
  const char* begin = terminated.c_str();
  const char* end = begin;
  uint32_t value = StrToUint32(begin, &end, static_cast<int>(base));
  const char* rest = end;
  while (rest < begin + terminated.size() && std::isspace(static_cast<unsigned char>(*rest))) ++rest;
  // Only trailing white space may follow the digits. A zero byte inside the text stops the
  // white-space scan before the end, so such a text reads as 0. Example in base 16: "ff " gives
  // 255, "12x" gives 0.
  bool clean = end != begin && rest == begin + terminated.size();
  out = clean ? value : 0;
  return ERR_NONE;
}

}  // namespace tembrovia
