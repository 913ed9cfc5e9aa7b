// The graphics library's colour commands and constants through the VM.
#include <gtest/gtest.h>

#include <vector>

#include "support/command_fixture.h"

namespace tembrovia {
namespace {

using ColorCommandsTest = CommandTest;

// Args may be numbers, strings or tables; a numeric string such as "16" is taken as a number.
TEST_F(ColorCommandsTest, Results) {
  const struct {
    const char* command;
    std::vector<Arg> args;
    double want;
  } cases[] = {
      {"RGB", {255, 128, 1}, 0xFF8001},
      {"RGB", {1.9, 2.9, 3.9}, 0x010203},      // truncated
      {"RGB", {256, 0, 0}, 0x1000000},         // not clamped
      {"RGB", {"16", 0, 0}, 0x100000},
      {"ARGB", {255, 0xFFFFFF}, 4294967295.0},  // unsigned
      {"ARGB", {0x80, 0x123456}, 0x80123456},
      {"Red", {0x123456}, 0x12},
      {"Green", {0x123456}, 0x34},
      {"Blue", {0x123456}, 0x56},
      {"Red", {0xFF123456u}, 0x12},
      {"MixRGB", {0xFF0000, 0x0000FF, 255}, 0x0000FE},
      {"MixRGB", {0xFF0000, 0x0000FF, 128}, 0x7F007F},
      {"MixRGB", {0xFF0000, 0x0000FF, 0}, 0xFF0000},
      {"MixRGB", {0xFF0000, 0x0000FF, "50%"}, 0x80007E},  // 127.5, truncated to 127
      {"MixRGB", {0x000000, 0xFFFFFF, "100%"}, 0xFEFEFE},
      {"MixRGB", {0x102030, 0x102030, 200}, 0x102030},
      {"GetRealColor", {0x123456}, 0x123456},
      {"GetRealColor", {-5.5}, -5.5},
  };
  // MixRGB weights its second colour by the third argument with the BlendChannel rule. At 255,
  // blue is 0 + (255 * 255 >> 8) = 254 and red drops to 0. "50%" gives 127, so red is 255 - 127 =
  // 128 and blue 126 = 0x7E.
  for (const auto& c : cases) {
    const CallResult r = fx.Call(c.command, c.args);
    ASSERT_TRUE(r.ok()) << c.command << ": " << r.message;
    ASSERT_EQ(r.count(), 1u) << c.command;
    // The result is a double, cast to int64_t only to print it in hex, since ARGB results reach
    // 4294967295.
    EXPECT_EQ(r.number(0), c.want) << c.command << " " << std::hex << int64_t(r.number(0));
  }
}

TEST_F(ColorCommandsTest, Errors) {
  const struct {
    const char* command;
    std::vector<Arg> args;
    ErrorCode want;
  } cases[] = {
      {"MixRGB", {0xFF0000, 0x0000FF, 256}, ERR_WRONGUSAGE},
      {"MixRGB", {0xFF0000, 0x0000FF, -1}, ERR_WRONGUSAGE},
      {"MixRGB", {0xFF0000, 0x0000FF, "101%"}, ERR_PERCENTFORMAT},
      {"MixRGB", {0xFF0000, 0x0000FF, "abc"}, ERR_PERCENTFORMAT},
      {"MixRGB", {0xFF0000, 0x0000FF, Arg::Table({})}, ERR_WRONGUSAGE},
      {"MixRGB", {0xFF0000, 0x0000FF, "300"}, ERR_WRONGUSAGE},
      {"MixRGB", {0xFF0000, 0x0000FF}, ERR_MISSINGPARAMTR},
      {"RGB", {1, 2}, ERR_MISSINGPARAMTR},
      {"RGB", {1, 2, 3, 4}, ERR_TOOMANYARGS},
      {"RGB", {1, "x", 3}, ERR_NUMEXPECTED},
      {"Red", {}, ERR_MISSINGPARAMTR},
      {"ARGB", {Arg::Table({}), 1}, ERR_NUMEXPECTED},
  };
  // MixRGB's weight must lie in 0 to 255. A percent string over 100% or with no number is a format
  // error, while "300" without a sign is read as a number and refused as out of range. A table is
  // a usage error for MixRGB but a missing number for ARGB.
  for (const auto& c : cases) {
    EXPECT_EQ(fx.Call(c.command, c.args).error, c.want) << c.command;
  }
}

TEST_F(ColorCommandsTest, Constants) {
  const struct {
    const char* name;
    double want;
  } cases[] = {
      {"#MASKVISIBLE", 0}, {"#MASKINVISIBLE", 1}, {"#MASKVANILLACOPY", 2}, {"#MASKXOR", 3},
      {"#MASKAND", 4},     {"#MASKOR", 5},        {"#BLACK", 0},           {"#MAROON", 0x800000},
      {"#GREEN", 0x008000}, {"#OLIVE", 0x808000}, {"#NAVY", 0x000080},     {"#PURPLE", 0x800080},
      {"#TEAL", 0x008080}, {"#GRAY", 0x808080},   {"#SILVER", 0xC0C0C0},   {"#RED", 0xFF0000},
      {"#LIME", 0x00FF00}, {"#YELLOW", 0xFFFF00}, {"#BLUE", 0x0000FF},     {"#FUCHSIA", 0xFF00FF},
      {"#AQUA", 0x00FFFF}, {"#WHITE", 0xFFFFFF},
  };
  for (const auto& c : cases) {
    // Each name is looked up through GetConstant; the #MASK values run 0 to 5 and the colours are
    // plain 0xRRGGBB.
    EXPECT_EQ(fx.Call("GetConstant", {c.name}).number(0), c.want) << c.name;
  }
}

}  // namespace
}  // namespace tembrovia
