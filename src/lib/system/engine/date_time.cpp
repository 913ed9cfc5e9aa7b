/*
 * Builds date and time texts and numbers from one broken-down local time, and compares date texts
 * field by field. Locale texts come from a private locale_t through strftime_l, and UTF-8 output
 * is narrowed to Latin-1. For a comparison, each text's English month abbreviation is first
 * rewritten as a two-digit number, so that every field sits at a fixed offset.
 */
#include "lib/system/engine/date_time.h"

#include <langinfo.h>

#include <cstdio>
#include <cstring>

#include "common/latin1_case.h"
#include "common/month_names.h"

namespace tembrovia {
namespace {

// snprintf ignores unused trailing arguments, so this one helper serves formats with one, two or
// three fields.
std::string Printed(const char* format, int a, int b, int c) {
  char text[32];
  int length = std::snprintf(text, sizeof text, format, a, b, c);
  return std::string(text, static_cast<size_t>(length));
}

// tm_year counts from 1900: 125 is 2025, which gives 25.
int TwoDigitYear(const std::tm& time) { return (time.tm_year + 1900) % 100; }

// The decimal digits at `at`, up to the first other character; 0 when there are none.
int DigitsAt(std::string_view text, size_t at) {
  int value = 0;
  // Stopping once value reaches 100000000 limits it to nine digits, so value * 10 cannot overflow
  // an int. Example: "12:30" read at 0 gives 12.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000000; ++at) {
    value = value * 10 + (text[at] - '0');
  }
  return value;
}

// The six fields of a date text, or false when its month is unknown.
bool ReadDateFields(std::string_view text, int fields[6]) {
  // The length check in CompareDates guarantees characters 3..5 exist. The comparison ignores
  // case, so "MAR" and "mar" both give 2.
  std::string_view month = text.substr(3, 3);
  int number = 0;
  while (number < 12 && !Latin1EqualNoCase(month, kMonthAbbreviations[number])) ++number;
  if (number == 12) return false;
  // The month name becomes its two-digit number; the fields then sit at fixed places.
  std::string rebuilt(text.substr(0, 3));
  // Month index 0..11 becomes "01".."12", so "05-Mar-2024" turns into "05-03-2024", which is one
  // character shorter than the original.
  rebuilt += Printed("%.2d", number + 1, 0, 0);
  rebuilt += text.substr(6);
  // For "05-03-2024 13:45:09" these read 2024, 3, 5, 13, 45 and 9. Past the end of an 11-character
  // date the time fields read 0.
  const size_t kPositions[6] = {6, 3, 0, 11, 14, 17};  // year, month, day, hours, minutes, seconds
  for (int i = 0; i < 6; ++i) fields[i] = DigitsAt(rebuilt, kPositions[i]);
  return true;
}

}  // namespace

// localtime_r writes into this local tm rather than a shared static buffer, so concurrent calls do
// not overwrite each other.
std::tm LocalTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

std::string LongDateText(const std::tm& time) {
  char text[64];
  // Example: 5 March 2024 at 13:45:09 prints "05-Mar-2024 13:45:09".
  int length = std::snprintf(text, sizeof text, "%.2d-%s-20%.2d %.2d:%.2d:%.2d", time.tm_mday,
                             kMonthAbbreviations[time.tm_mon % 12].data(), TwoDigitYear(time), time.tm_hour,
                             time.tm_min, time.tm_sec);
  return std::string(text, static_cast<size_t>(length));
}

std::string TimeText(const std::tm& time, bool with_seconds) {
  if (with_seconds) return Printed("%.2d:%.2d:%.2d", time.tm_hour, time.tm_min, time.tm_sec);
  return Printed("%.2d:%.2d", time.tm_hour, time.tm_min, 0);
}

double DateNumber(const std::tm& time, int64_t part) {
  switch (part) {
    case kDateYear: return 2000 + TwoDigitYear(time);
    case kDateMonth: return time.tm_mon + 1;
    case kDateDay: return time.tm_mday;
    // Example: 13:45:09 gives 134509.
    case kDateTime: return time.tm_hour * 10000 + time.tm_min * 100 + time.tm_sec;
    default: return 0;
  }
}

ErrorCode CompareDates(std::string_view a, std::string_view b, bool date_only, int& result) {
  size_t length = date_only ? 11 : 20;
  if (a.size() != length || b.size() != length) return ERR_INVALIDDATE;
  int first[6], second[6];
  if (!ReadDateFields(a, first) || !ReadDateFields(b, second)) return ERR_INVALIDDATE;
  result = 0;
  // Fields run from most to least significant, so the first difference decides. With date_only the
  // comparison stops after the day.
  for (int i = 0; i < (date_only ? 3 : 6); ++i) {
    if (first[i] != second[i]) {
      result = first[i] > second[i] ? 1 : 2;
      break;
    }
  }
  return ERR_NONE;
}

SystemLocale::SystemLocale() : SystemLocale("") {}

// Only the character-type and time categories are taken, and an empty name takes them from the
// environment. If that fails a full "C" locale is tried; if that also fails, locale_ stays null
// and Format returns "".
SystemLocale::SystemLocale(const char* name)
    : locale_(newlocale(LC_CTYPE_MASK | LC_TIME_MASK, name, static_cast<locale_t>(0))) {
  if (locale_ == static_cast<locale_t>(0)) locale_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (locale_ != static_cast<locale_t>(0)) utf8_ = std::strcmp(nl_langinfo_l(CODESET, locale_), "UTF-8") == 0;
}

SystemLocale::~SystemLocale() {
  if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
}

std::string SystemLocale::Format(const char* format, const std::tm& time) const {
  if (locale_ == static_cast<locale_t>(0)) return {};
  char text[256];
  // strftime_l returns 0 when the text does not fit in 256 bytes, which gives an empty string.
  size_t length = strftime_l(text, sizeof text, format, &time, locale_);
  std::string result(text, length);
  return utf8_ ? Utf8ToLatin1(result) : result;
}

std::string SystemLocale::ShortDate(const std::tm& time) const { return Format("%x", time); }
std::string SystemLocale::WeekdayName(const std::tm& time) const { return Format("%A", time); }

std::string Utf8ToLatin1(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of continuation bytes: 110xxxxx one, 1110xxxx two, 11110xxx
    // three. ASCII and stray continuation bytes give 0 and are copied unchanged.
    size_t extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
    bool valid = extra > 0 && extra < text.size() - i;
    // 0x3F >> extra keeps the lead's payload bits: 5, 4 or 3 bits for one, two or three
    // continuation bytes.
    uint32_t code = lead & (0x3F >> extra);
    for (size_t k = 1; valid && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    if (!valid) {
      // An invalid sequence copies only its lead byte and resumes at the next byte.
      result += text[i++];
      continue;
    }
    // Example: C3 A9 gives the single byte 0xE9, while E2 82 AC gives 0x20AC and becomes '?'.
    result += code <= 0xFF ? static_cast<char>(code) : '?';
    i += extra + 1;
  }
  return result;
}

}  // namespace tembrovia
