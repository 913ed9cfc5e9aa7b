/*
 * Checks the engine's math operations against fixed inputs and expected results. Each table case
 * runs through a lambda that writes into an out value, so a single loop can check both the
 * returned error code and the written result. Plain adapts functions that return a value and
 * cannot fail. Operations with inexact results are checked separately with a tolerance. The Rnd
 * test seeds the engine's generator and the C library's drand48 with the same value, then compares
 * their draws one by one.
 */
#include "lib/math/engine/math_ops.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <functional>

#include "common/data_width.h"

namespace tembrovia::math {
namespace {

// Written into the out value before each call, so an error case can show that the failing
// operation left its out value untouched.
constexpr double kNoResult = -12345.678;

// One table row: a label used in failure messages, a call that writes its result into the given
// double, the expected error, and the expected result (kNoResult when nothing should be written).
struct OpCase {
  const char* name;
  std::function<ErrorCode(double&)> run;
  ErrorCode error;
  double want;
};

// Lets value-returning operations share the table with the error-returning ones by always
// reporting ERR_NONE.
ErrorCode Plain(double value, double& out) {
  out = value;
  return ERR_NONE;
}

TEST(MathOps, Table) {
  // Shift and rotate counts wrap modulo 32, so Shl(1,-1) acts as a shift by 31, and
  // Shr(4294967295,-4) shifts by 28 to give 0xFFFFFFFF >> 28 = 15. Bit results are unsigned
  // 32-bit, so BitXor(-1,1) gives 4294967294. Rol(0x1FF,8,#BYTE) masks the value to 255 first, and
  // a rotate by the full width leaves it unchanged. Round rounds halves to even (2.5 to 2, 3.5 to
  // 4). Values outside the 32-bit range wrap, as 2147483648 becomes -2147483648. LdExp truncates
  // its exponent: 0.75 * 2^4 = 12.
  const OpCase cases[] = {
      {"Shl(1,31)", [](double& o) { return Plain(Shl(1, 31), o); }, ERR_NONE, 2147483648.0},
      {"Shl(1,32)", [](double& o) { return Plain(Shl(1, 32), o); }, ERR_NONE, 1},
      {"Shl(1,-1)", [](double& o) { return Plain(Shl(1, -1), o); }, ERR_NONE, 2147483648.0},
      {"Sar(-8,1)", [](double& o) { return Plain(Sar(-8, 1), o); }, ERR_NONE, -4},
      {"Sar(-8,33)", [](double& o) { return Plain(Sar(-8, 33), o); }, ERR_NONE, -4},
      {"Shr(-8,1)", [](double& o) { return Plain(Shr(-8, 1), o); }, ERR_NONE, 2147483644.0},
      {"Shr(4294967295,-4)", [](double& o) { return Plain(Shr(4294967295.0, -4), o); }, ERR_NONE, 15},
      {"BitComplement(0)", [](double& o) { return Plain(BitComplement(0), o); }, ERR_NONE, 4294967295.0},
      {"BitXor(-1,1)", [](double& o) { return Plain(BitXor(-1, 1), o); }, ERR_NONE, 4294967294.0},
      {"BitSet(0,31)", [](double& o) { return BitSet(0, 31, o); }, ERR_NONE, 2147483648.0},
      {"BitSet(0,32)", [](double& o) { return BitSet(0, 32, o); }, ERR_WRONGUSAGE, kNoResult},
      {"BitClear(-1,0)", [](double& o) { return BitClear(-1, 0, o); }, ERR_NONE, 4294967294.0},
      {"BitClear(1,-1)", [](double& o) { return BitClear(1, -1, o); }, ERR_WRONGUSAGE, kNoResult},
      {"BitTest(5,2)", [](double& o) { return BitTest(5, 2, o); }, ERR_NONE, 1},
      {"BitTest(5,1)", [](double& o) { return BitTest(5, 1, o); }, ERR_NONE, 0},
      {"Rol(128,1,#BYTE)", [](double& o) { return Rol(128, 1, kWidthByte, o); }, ERR_NONE, 1},
      {"Ror(1,1,#SHORT)", [](double& o) { return Ror(1, 1, kWidthShort, o); }, ERR_NONE, 32768},
      {"Rol(1,-1)", [](double& o) { return Rol(1, -1, kWidthInteger, o); }, ERR_NONE, 2147483648.0},
      {"Ror(1,-1,#BYTE)", [](double& o) { return Ror(1, -1, kWidthByte, o); }, ERR_NONE, 2},
      {"Rol(0x1FF,8,#BYTE)", [](double& o) { return Rol(0x1FF, 8, kWidthByte, o); }, ERR_NONE, 255},
      {"Rol(1,1,2)", [](double& o) { return Rol(1, 1, 2, o); }, ERR_WRONGUSAGE, kNoResult},
      {"Cast(255,1,#BYTE)", [](double& o) { return Cast(255, 1, kWidthByte, o); }, ERR_NONE, -1},
      {"Cast(255,0,#BYTE)", [](double& o) { return Cast(255, 0, kWidthByte, o); }, ERR_NONE, 255},
      {"Cast(-1,0,#SHORT)", [](double& o) { return Cast(-1, 0, kWidthShort, o); }, ERR_NONE, 65535},
      {"Cast(4294967295,1,#INTEGER)", [](double& o) { return Cast(4294967295.0, 1, kWidthInteger, o); }, ERR_NONE, -1},
      {"Cast(-1,0,#INTEGER)", [](double& o) { return Cast(-1, 0, kWidthInteger, o); }, ERR_NONE, 4294967295.0},
      {"Cast(1,1,5)", [](double& o) { return Cast(1, 1, 5, o); }, ERR_WRONGUSAGE, kNoResult},
      {"Int(-2.7)", [](double& o) { return Plain(Int(-2.7), o); }, ERR_NONE, -2},
      {"Int(1e12)", [](double& o) { return Plain(Int(1e12), o); }, ERR_NONE, 2147483647},
      {"Int(NaN)", [](double& o) { return Plain(Int(NAN), o); }, ERR_NONE, 0},
      {"Round(-2.7)", [](double& o) { return Plain(Round(-2.7), o); }, ERR_NONE, -3},
      {"Round(2.5)", [](double& o) { return Plain(Round(2.5), o); }, ERR_NONE, 2},
      {"Round(3.5)", [](double& o) { return Plain(Round(3.5), o); }, ERR_NONE, 4},
      {"Round(-2.5)", [](double& o) { return Plain(Round(-2.5), o); }, ERR_NONE, -2},
      {"Round(2147483648)", [](double& o) { return Plain(Round(2147483648.0), o); }, ERR_NONE, -2147483648.0},
      // 2^53 + 2^32 + 5: beyond the magic-constant trick, still the low bits of the integer
      {"Round(2^53+2^32+6)", [](double& o) { return Plain(Round(9007203549708294.0), o); }, ERR_NONE, 6},
      {"Round(inf)", [](double& o) { return Plain(Round(INFINITY), o); }, ERR_NONE, 0},
      {"Frac(-2.75)", [](double& o) { return Plain(Frac(-2.75), o); }, ERR_NONE, -0.75},
      {"Mod(-7,3)", [](double& o) { return Mod(-7, 3, o); }, ERR_NONE, -1},
      {"Mod(1,0)", [](double& o) { return Mod(1, 0, o); }, ERR_ZERODIVISION, kNoResult},
      {"Div(1,4)", [](double& o) { return Div(1, 4, o); }, ERR_NONE, 0.25},
      {"Div(1,-0)", [](double& o) { return Div(1, -0.0, o); }, ERR_ZERODIVISION, kNoResult},
      {"Limit(5,10,20)", [](double& o) { return Plain(Limit(5, 10, 20), o); }, ERR_NONE, 10},
      {"Limit(25,10,20)", [](double& o) { return Plain(Limit(25, 10, 20), o); }, ERR_NONE, 20},
      {"Limit(15,10,20)", [](double& o) { return Plain(Limit(15, 10, 20), o); }, ERR_NONE, 15},
      {"Wrap(-1,0,10)", [](double& o) { return Plain(Wrap(-1, 0, 10), o); }, ERR_NONE, 9},
      {"Wrap(10,0,10)", [](double& o) { return Plain(Wrap(10, 0, 10), o); }, ERR_NONE, 0},
      {"Wrap(25,0,10)", [](double& o) { return Plain(Wrap(25, 0, 10), o); }, ERR_NONE, 15},
      {"Rt(8,0)", [](double& o) { return Rt(8, 0, o); }, ERR_ZERODIVISION, kNoResult},
      {"Rt(8,-3)", [](double& o) { return Rt(8, -3, o); }, ERR_WRONGUSAGE, kNoResult},
      {"Sgn(-0.5)", [](double& o) { return Plain(Sgn(-0.5), o); }, ERR_NONE, -1},
      {"Sgn(0)", [](double& o) { return Plain(Sgn(0), o); }, ERR_NONE, 0},
      {"LdExp(0.75,4.9)", [](double& o) { return Plain(LdExp(0.75, 4.9), o); }, ERR_NONE, 12},
      {"LdExp(1,1e300)", [](double& o) { return Plain(LdExp(1, 1e300), o); }, ERR_NONE, INFINITY},
      {"LdExp(1,NaN)", [](double& o) { return Plain(LdExp(1, NAN), o); }, ERR_NONE, 1},
      {"Deg(Pi)", [](double& o) { return Plain(Deg(kPi), o); }, ERR_NONE, 180},
      {"Max(1,3,2)", [](double& o) { double v[] = {1, 3, 2}; return Plain(Max(v), o); }, ERR_NONE, 3},
      {"Min(1,-3,2)", [](double& o) { double v[] = {1, -3, 2}; return Plain(Min(v), o); }, ERR_NONE, -3},
  };
  // Both expectations run for every row, so an error case must also leave kNoResult in place.
  for (const OpCase& c : cases) {
    double out = kNoResult;
    EXPECT_EQ(c.run(out), c.error) << c.name;
    EXPECT_EQ(out, c.want) << c.name;
  }
  // Results of the C library within rounding.
  EXPECT_NEAR(Log(8, 2), 3, 1e-12);
  // Ld is checked as a base-2 logarithm: 2^10 = 1024.
  EXPECT_NEAR(Ld(1024), 10, 1e-12);
  double root = 0;
  // The cube root of 27 is 3. Rt reports its status separately from its result.
  ASSERT_EQ(Rt(27, 3, root), ERR_NONE);
  EXPECT_NEAR(root, 3, 1e-12);
  EXPECT_NEAR(Rad(180), kPi, 1e-15);
  // -12 = -0.75 * 2^4, so the mantissa keeps the sign and the exponent is 4.
  FrExpResult parts = FrExp(-12);
  EXPECT_EQ(parts.mantissa, -0.75);
  EXPECT_EQ(parts.exponent, 4);
}

// -0.0 and 0.0 compare equal, so both Max and Min must return the first element, which is the
// negative zero.
TEST(MathOps, MaxAndMinKeepTheEarlierOfEqualValues) {
  double values[] = {-0.0, 0.0};
  EXPECT_TRUE(std::signbit(Max(values)));
  EXPECT_TRUE(std::signbit(Min(values)));
}

// Rnd scales one draw of the shared generator, which is the C library's drand48.
TEST(MathOps, RndDrawsFromTheSharedGenerator) {
  // Seeded with the same value as srand48 just below, so both generators must produce the same
  // sequence of draws.
  Rand48State random;
  random.Seed(4711);
  srand48(4711);
  // Tries one, zero, small, larger and the largest 32-bit range.
  for (int n : {1, 0, 6, 100, 2147483647}) {
    for (int i = 0; i < 200; ++i) {
      double out = -1;
      // The range is given as n + 0.9 and the result must equal trunc(drand48() * n), so the
      // fractional part of the range is dropped. With n = 0 every draw is 0, which is why the
      // upper-bound check only runs when n > 0.
      ASSERT_EQ(Rnd(random, n + 0.9, out), ERR_NONE);
      EXPECT_EQ(out, std::trunc(drand48() * n)) << n;
      EXPECT_GE(out, 0);
      if (n > 0) {
        EXPECT_LT(out, n);
      }
    }
  }
  double out = kNoResult;
  // A negative range is rejected, and the out value keeps its sentinel.
  EXPECT_EQ(Rnd(random, -1, out), ERR_WRONGUSAGE);
  EXPECT_EQ(out, kNoResult);
}

}  // namespace
}  // namespace tembrovia::math
