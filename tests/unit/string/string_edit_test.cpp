/*
 * Checks the string editing helpers: clipped extraction, the complements that drop those parts,
 * insertion with overwrite, trimming of one character, splitting, repetition and byte-to-text
 * conversion. Each test drives a table of cases through one function and compares its output, then
 * checks the bad arguments that must return ERR_WRONGUSAGE or ERR_MEM. Positions are zero-based,
 * so MidStr("Hello", 1, 3) yields "ell". MidStr, UnleftStr, UnrightStr, TrimStr and SplitStr fill
 * string views, while UnmidStr, InsertStr, RepeatStr and Chr fill owned strings.
 */
#include "lib/string/engine/string_edit.h"

#include <gtest/gtest.h>

namespace tembrovia {
namespace {

TEST(StringEdit, LeftRightAndMidClipToTheString) {
  EXPECT_EQ(LeftStr("Hello", 2), "He");
  EXPECT_EQ(LeftStr("Hello", 99), "Hello");
  // LeftStr and RightStr return their text directly and have no error path, so a negative or zero
  // count gives an empty string.
  EXPECT_EQ(LeftStr("Hello", -1), "");
  EXPECT_EQ(RightStr("Hello", 3), "llo");
  EXPECT_EQ(RightStr("Hello", 99), "Hello");
  EXPECT_EQ(RightStr("Hello", 0), "");

  // A start at or past the end gives an empty result, and the length is clipped to what remains:
  // (3, 10) keeps only "lo". A zero or negative length is still ERR_NONE, but a negative start is
  // rejected.
  struct MidCase { int64_t pos, len; const char* want; };
  for (const MidCase& c : {MidCase{1, 3, "ell"}, MidCase{3, 10, "lo"}, MidCase{5, 1, ""},
                           MidCase{99, 1, ""}, MidCase{0, 0, ""}, MidCase{0, -4, ""}}) {
    // The "unset" preset proves that MidStr writes the output even when the expected result is
    // empty.
    std::string_view out = "unset";
    ASSERT_EQ(MidStr("Hello", c.pos, c.len, out), ERR_NONE);
    EXPECT_EQ(out, c.want) << c.pos << "," << c.len;
  }
  std::string_view out;
  EXPECT_EQ(MidStr("Hello", -1, 2, out), ERR_WRONGUSAGE);
}

TEST(StringEdit, UnleftUnrightUnmid) {
  std::string_view view;
  // UnleftStr keeps all but the last count characters, and UnrightStr drops count characters from
  // the front. A count beyond the length leaves nothing.
  ASSERT_EQ(UnleftStr("Hello", 2, view), ERR_NONE);
  EXPECT_EQ(view, "Hel");
  ASSERT_EQ(UnleftStr("Hello", 9, view), ERR_NONE);
  EXPECT_EQ(view, "");
  ASSERT_EQ(UnrightStr("Hello", 2, view), ERR_NONE);
  EXPECT_EQ(view, "llo");
  EXPECT_EQ(UnleftStr("Hello", -1, view), ERR_WRONGUSAGE);
  EXPECT_EQ(UnrightStr("Hello", -1, view), ERR_WRONGUSAGE);

  // UnmidStr removes len characters from pos: (1, 3) cuts "ell" to leave "Ho", and (3, 10) cuts
  // the clipped tail "lo". Unlike MidStr, a negative length is an error here.
  struct UnmidCase { int64_t pos, len; const char* want; };
  for (const UnmidCase& c : {UnmidCase{1, 3, "Ho"}, UnmidCase{3, 10, "Hel"}, UnmidCase{5, 2, "Hello"},
                             UnmidCase{1, 0, "Hello"}}) {
    std::string out;
    ASSERT_EQ(UnmidStr("Hello", c.pos, c.len, out), ERR_NONE);
    EXPECT_EQ(out, c.want) << c.pos << "," << c.len;
  }
  std::string out;
  EXPECT_EQ(UnmidStr("Hello", -1, 1, out), ERR_WRONGUSAGE);
  EXPECT_EQ(UnmidStr("Hello", 1, -1, out), ERR_WRONGUSAGE);
}

TEST(StringEdit, InsertAndOverwrite) {
  // Overwrite replaces as many characters as the insert holds and may run past the end: "XYZ" at 4
  // overwrites "o" and appends "YZ". A position beyond the length appends.
  struct InsertCase { const char* s; const char* ins; int64_t pos; bool overwrite; const char* want; };
  for (const InsertCase& c : {InsertCase{"Hello", "XY", 1, false, "HXYello"},
                              InsertCase{"Hello", "XY", 1, true, "HXYlo"},
                              InsertCase{"Hello", "XY", 99, false, "HelloXY"},
                              InsertCase{"Hello", "XYZ", 4, true, "HellXYZ"},
                              InsertCase{"Hello", "XY", 0, false, "XYHello"},
                              InsertCase{"", "XY", 3, true, "XY"},
                              InsertCase{"Hello", "", 2, true, "Hello"}}) {
    std::string out;
    ASSERT_EQ(InsertStr(c.s, c.ins, c.pos, c.overwrite, out), ERR_NONE);
    EXPECT_EQ(out, c.want) << c.s << " " << c.ins << " " << c.pos;
  }
  std::string out;
  EXPECT_EQ(InsertStr("Hello", "XY", -1, false, out), ERR_WRONGUSAGE);
}

TEST(StringEdit, TrimRemovesOnlyTheOneCharacter) {
  // Only runs of the given character at one end are removed, so spaces survive a trim of "x". The
  // character argument must be exactly one character long.
  struct TrimCase { const char* s; bool from_right; const char* want; };
  for (const TrimCase& c : {TrimCase{"xxabcxx", false, "abcxx"}, TrimCase{"xxabcxx", true, "xxabc"},
                            TrimCase{"xxxx", true, ""}, TrimCase{"xxxx", false, ""},
                            TrimCase{"  a ", false, "  a "}, TrimCase{"", true, ""}}) {
    // The preset shows that an empty result was really written.
    std::string_view out = "unset";
    ASSERT_EQ(TrimStr(c.s, "x", c.from_right, out), ERR_NONE);
    EXPECT_EQ(out, c.want) << c.s << " " << c.from_right;
  }
  std::string_view out;
  EXPECT_EQ(TrimStr("abc", "", false, out), ERR_WRONGUSAGE);
  EXPECT_EQ(TrimStr("abc", "ab", false, out), ERR_WRONGUSAGE);
}

TEST(StringEdit, SplitKeepsEmptyPieces) {
  struct SplitCase { const char* s; std::vector<std::string_view> want; };
  // N separators always give N+1 pieces, so empty input yields one empty piece and a lone comma
  // yields two. The separator must be a single character.
  for (const SplitCase& c : {SplitCase{"a,b", {"a", "b"}}, SplitCase{"a,,b", {"a", "", "b"}},
                             SplitCase{"a,", {"a", ""}}, SplitCase{"", {""}}, SplitCase{",", {"", ""}}}) {
    std::vector<std::string_view> pieces;
    ASSERT_EQ(SplitStr(c.s, ",", pieces), ERR_NONE);
    EXPECT_EQ(pieces, c.want) << c.s;
  }
  std::vector<std::string_view> pieces;
  EXPECT_EQ(SplitStr("a,b", ",;", pieces), ERR_WRONGUSAGE);
  EXPECT_EQ(SplitStr("a,b", "", pieces), ERR_WRONGUSAGE);
}

TEST(StringEdit, RepeatChecksCountAndSize) {
  std::string out;
  ASSERT_EQ(RepeatStr("ab", 3, out), ERR_NONE);
  EXPECT_EQ(out, "ababab");
  // An empty source needs zero bytes however large the count, so no size check fails.
  ASSERT_EQ(RepeatStr("", 1000000000000, out), ERR_NONE);
  EXPECT_EQ(out, "");
  // The count must be at least one.
  EXPECT_EQ(RepeatStr("ab", 0, out), ERR_WRONGUSAGE);
  EXPECT_EQ(RepeatStr("ab", -2, out), ERR_WRONGUSAGE);
  // Would need 2^40 bytes: refused before anything is allocated.
  EXPECT_EQ(RepeatStr("abcd", int64_t{1} << 38, out), ERR_MEM);
  // Twice INT64_MAX overflows, so the size check must catch the overflow rather than let the
  // product wrap.
  EXPECT_EQ(RepeatStr("ab", INT64_MAX, out), ERR_MEM);
}

TEST(StringEdit, ChrAndAsc) {
  std::string out;
  // Chr accepts 0 to 255, yet code 0 gives an empty string rather than one zero byte. Asc reads
  // the first byte as unsigned, so 0xE4 is not negative, and an empty string gives 0.
  ASSERT_EQ(Chr(65, out), ERR_NONE);
  EXPECT_EQ(out, "A");
  ASSERT_EQ(Chr(255, out), ERR_NONE);
  EXPECT_EQ(out, "\xFF");
  ASSERT_EQ(Chr(0, out), ERR_NONE);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Chr(256, out), ERR_WRONGUSAGE);
  EXPECT_EQ(Chr(-1, out), ERR_WRONGUSAGE);
  EXPECT_EQ(Asc("\xE4x"), 0xE4);
  EXPECT_EQ(Asc(""), 0);
}

}  // namespace
}  // namespace tembrovia
