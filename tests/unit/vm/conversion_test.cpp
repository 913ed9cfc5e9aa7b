// Interned strings, the string hash and the number/string conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string_view>
#include <vector>
#include <string>

#include "vm/api.h"
#include "vm/conversion.h"
#include "vm/string_table.h"

namespace tembrovia {
namespace {

TEST(StringConversion, NumbersFromStrings) {
  struct Case {
    std::string text;
    bool converts;
    double value;
  };
  const Case cases[] = {
      {"0x10", true, 16},     {"$10", true, 16},       {"0X10", false, 0},     {"  12  ", true, 12},
      {"", false, 0},         {"12a", false, 0},       {"1e3", true, 1000},    {"-2.5", true, -2.5},
      {"$FFFFFFFFF", true, 4294967295.0},              {"0x", false, 0},       {"$", false, 0},
      {"inf", false, 0},      {"nan", false, 0},       {".5", true, 0.5},      {"1 2", false, 0},
      {std::string("1\0", 2), false, 0},               {"0xg", false, 0},      {"\t7\n", true, 7},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(StringToNumber(c.text.c_str(), c.text.size(), &value), c.converts) << c.text;
    if (c.converts) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(StringConversion, NumbersPrintWithFourteenDigits) {
  EXPECT_EQ(FormatNumber(1e15), "1e+15");
  EXPECT_EQ(FormatNumber(0.1), "0.1");
  EXPECT_EQ(FormatNumber(100), "100");
  EXPECT_EQ(FormatNumber(1.0 / 3), "0.33333333333333");
}

// The number formatter against the C library's "%.14g" on a few million doubles: random bit
// patterns (subnormals, infinities and NaNs among them), integers of every size, short
// decimals, powers of ten and their neighbours, and values next to the halfway points of the
// 14th digit.
TEST(StringConversion, FormattingMatchesSnprintf) {
  std::vector<double> values = {0.0, -0.0, 1e14, -1e14, 99999999999999.0, 1e15, 0.1, 100,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(), 9007199254740993.0, 0.5, -2.5};
  std::mt19937_64 random(20261213);
  for (int i = 0; i < 1000000; ++i) values.push_back(std::bit_cast<double>(random()));
  for (int i = 0; i < 500000; ++i) {
    int64_t whole = static_cast<int64_t>(random() >> (random() % 64));
    values.push_back(static_cast<double>(i % 2 ? whole : -whole));
  }
  for (int i = 0; i < 500000; ++i) {
    values.push_back(static_cast<double>(random() % 2000001) / std::pow(10.0, static_cast<int>(random() % 12)));
  }
  for (int e = -325; e <= 309; ++e) {
    double p = std::pow(10.0, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), -p});
  }
  char text[64];
  for (int i = 0; i < 300000; ++i) {
    // A 15-digit decimal ending in 5: its nearest double lies next to a rounding halfway point.
    uint64_t digits = 100000000000000u + random() % 900000000000000u;
    digits = digits - digits % 10 + 5;
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(digits),
                  static_cast<int>(random() % 80) - 50);
    double d = std::strtod(text, nullptr);
    values.insert(values.end(), {d, std::nextafter(d, 0.0), std::nextafter(d, INFINITY)});
  }
  size_t mismatches = 0;
  char buffer[kNumberTextSize];
  for (double d : values) {
    int expected = std::snprintf(text, sizeof text, "%.14g", d);
    std::string_view got(buffer, FormatNumberTo(buffer, d));
    if (got != std::string_view(text, static_cast<size_t>(expected)) && ++mismatches <= 10) {
      ADD_FAILURE() << "bits " << std::bit_cast<uint64_t>(d) << ": " << got << " instead of " << text;
    }
  }
  EXPECT_EQ(mismatches, 0u) << "of " << values.size();
}

TEST(StringTable, HashSamplesLongStringsFromTheEnd) {
  // Short strings hash every byte.
  EXPECT_NE(StringHash("ab", 2), StringHash("ba", 2));
  // A 64-byte string hashes every 3rd byte from the end: 64, 61, ... so byte 0 (position 1)
  // is not sampled and two strings differing there hash alike.
  std::string a(64, 'x'), b(64, 'x');
  b[0] = 'y';
  EXPECT_EQ(StringHash(a.data(), a.size()), StringHash(b.data(), b.size()));
  uint32_t h = 0;
  EXPECT_EQ(StringHash("", 0), h);
}

TEST(StringTable, StringsThatHashAlikeStillInternSeparately) {
  VMState* L = NewState();
  std::string a(64, 'x'), b(64, 'x');
  b[0] = 'y';
  InternedString* sa = InternString(L, a);
  InternedString* sb = InternString(L, b);
  EXPECT_NE(sa, sb);
  EXPECT_EQ(sa, InternString(L, a));
  EXPECT_EQ(std::string(sb->data(), sb->length), b);
  // Strings with NUL bytes intern by their length.
  EXPECT_NE(InternString(L, std::string_view("a\0b", 3)), InternString(L, std::string_view("a\0c", 3)));
  CloseState(L);
}

TEST(StringTable, GrowsPastItsSize) {
  VMState* L = NewState();
  uint32_t before = G(L)->stringTableSize;
  for (int i = 0; i < 200; ++i) InternString(L, "s" + std::to_string(i));
  EXPECT_GT(G(L)->stringTableSize, before);
  EXPECT_LE(G(L)->stringCount, G(L)->stringTableSize);
  CloseState(L);
}

// Strings that share one script-visible hash spread over the string table's buckets: the
// table's own hash reads every byte, so interning stays linear however a chunk picks them.
TEST(StringTable, StringsThatHashAlikeSpreadOverTheBuckets) {
  VMState* L = NewState();
  constexpr int kCount = 20000;
  // A 64-byte string hashes bytes 3, 6, ..., 63 only: the number goes into the others.
  const int kSkipped[] = {1, 2, 4, 5, 7, 8};
  std::string text(64, 'x');
  for (int i = 0; i < kCount; ++i) {
    for (int d = 0, n = i; d < 6; ++d, n /= 16) text[kSkipped[d]] = "0123456789abcdef"[n % 16];
    InternString(L, text);
  }
  uint32_t scriptHash = StringHash(text.data(), text.size());
  GlobalState* g = G(L);
  uint32_t longest = 0, sameScriptHash = 0;
  for (uint32_t b = 0; b < g->stringTableSize; ++b) {
    uint32_t chain = 0;
    for (InternedString* s = g->strings[b]; s; s = static_cast<InternedString*>(s->next)) {
      ++chain;
      if (s->length == 64 && s->hash == scriptHash) ++sameScriptHash;
    }
    longest = std::max(longest, chain);
  }
  EXPECT_EQ(sameScriptHash, static_cast<uint32_t>(kCount)) << "the script-visible hash is unchanged";
  EXPECT_LT(longest, 16u);
  CloseState(L);
}

// An empty string given as a null pointer with length 0 (as a path with no extension gives
// one) is the empty string.
TEST(StringTable, EmptyStringFromNullBytes) {
  VMState* L = NewState();
  PushLString(L, "", 0);
  PushLString(L, nullptr, 0);
  EXPECT_TRUE(RawEqual(L, -1, -2));
  EXPECT_EQ(StrLen(L, -1), 0u);
  CloseState(L);
}

}  // namespace
}  // namespace tembrovia
