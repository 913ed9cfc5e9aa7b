/*
 * Implements the math commands declared in the header, each converting script numbers in its own
 * way: TruncToLow32 for bit patterns and TruncToInt32 for counts, bit numbers, flags and widths.
 * The checked functions return an ErrorCode and write `out` only on success. Width arguments go
 * through WidthBits, where 0 means an unsupported width. Rol and Ror share RotateLeft, and
 * WidthMask trims patterns to the width.
 */
#include "lib/math/engine/math_ops.h"

#include <cmath>

#include "common/numeric_conversion.h"
#include "common/data_width.h"

namespace tembrovia::math {
namespace {

// Bit 5 gives mask 0x20; numbers outside 0..31 fail, so the shift never reaches 32.
ErrorCode ReadBitNumber(double bit, uint32_t& mask) {
  int32_t number = TruncToInt32(bit);
  if (number < 0 || number > 31) return ERR_WRONGUSAGE;
  mask = 1u << number;
  return ERR_NONE;
}

// 32 is handled apart because 1u << 32 is undefined; 16 gives 0xFFFF.
uint32_t WidthMask(int bits) { return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

uint32_t RotateLeft(uint32_t value, uint32_t count, int bits) {
  uint32_t mask = WidthMask(bits);
  value &= mask;
  // The widths are powers of two, so masking with bits-1 is count modulo the width: with width 8,
  // a count of 9 becomes 1. A zero count returns early because value >> bits would shift by the
  // full width.
  count &= static_cast<uint32_t>(bits - 1);
  if (count == 0) return value;
  return ((value << count) | (value >> (bits - count))) & mask;
}

}  // namespace

double Round(double x) {
  // Rounding follows the current mode, nearest-even by default; no magic-constant trick, so
  // values beyond 2^51 still give the low bits of the rounded integer.
  return TruncToLow32Signed(std::nearbyint(x));
}

double Int(double x) { return TruncToInt32(x); }

double Shl(double value, double count) {
  return ShiftLeft32(TruncToLow32(value), static_cast<uint32_t>(TruncToInt32(count)));
}

double Shr(double value, double count) {
  return ShiftRight32(TruncToLow32(value), static_cast<uint32_t>(TruncToInt32(count)));
}

// The low 32 bits are read as signed, so the sign is copied in from the left: 0xFFFFFFF0 shifted
// by 1 gives -8.
double Sar(double value, double count) {
  return static_cast<int32_t>(TruncToLow32(value)) >> (TruncToInt32(count) & 31);
}

double BitComplement(double value) { return ~TruncToLow32(value); }

double BitXor(double a, double b) { return TruncToLow32(a) ^ TruncToLow32(b); }

ErrorCode BitSet(double value, double bit, double& out) {
  uint32_t mask = 0;
  if (ErrorCode error = ReadBitNumber(bit, mask)) return error;
  out = TruncToLow32(value) | mask;
  return ERR_NONE;
}

ErrorCode BitClear(double value, double bit, double& out) {
  uint32_t mask = 0;
  if (ErrorCode error = ReadBitNumber(bit, mask)) return error;
  out = TruncToLow32(value) & ~mask;
  return ERR_NONE;
}

ErrorCode BitTest(double value, double bit, double& out) {
  uint32_t mask = 0;
  if (ErrorCode error = ReadBitNumber(bit, mask)) return error;
  out = (TruncToLow32(value) & mask) ? 1 : 0;
  return ERR_NONE;
}

ErrorCode Cast(double value, double is_signed, double width, double& out) {
  int bits = WidthBits(TruncToInt32(width));
  if (bits == 0) return ERR_WRONGUSAGE;
  uint32_t pattern = TruncToLow32(value) & WidthMask(bits);
  bool negative = TruncToInt32(is_signed) != 0 && (pattern >> (bits - 1)) != 0;
  // Value 200, signed, width 8: the pattern is 0xC8 with its top bit set, giving 200 - 256 = -56.
  // The int64 arithmetic keeps width 32 from overflowing.
  out = negative ? static_cast<double>(static_cast<int64_t>(pattern) - (int64_t{1} << bits)) : pattern;
  return ERR_NONE;
}

ErrorCode Rol(double value, double count, double width, double& out) {
  int bits = WidthBits(TruncToInt32(width));
  if (bits == 0) return ERR_WRONGUSAGE;
  out = RotateLeft(TruncToLow32(value), static_cast<uint32_t>(TruncToInt32(count)), bits);
  return ERR_NONE;
}

ErrorCode Ror(double value, double count, double width, double& out) {
  int bits = WidthBits(TruncToInt32(width));
  if (bits == 0) return ERR_WRONGUSAGE;
  // A right rotation by c is a left rotation by -c modulo the width.
  out = RotateLeft(TruncToLow32(value), 0u - static_cast<uint32_t>(TruncToInt32(count)), bits);
  return ERR_NONE;
}

double Limit(double x, double low, double high) {
  if (x < low) return low;
  if (high < x) return high;
  return x;
}

// With low 0 and high 10: 12 gives 2, -3 gives 7, but 25 gives 15.
double Wrap(double x, double low, double high) {
  if (x < low) return high + (x - low);
  if (x >= high) return low + (x - high);
  return x;
}

ErrorCode Div(double a, double b, double& out) {
  if (b == 0) return ERR_ZERODIVISION;
  out = a / b;
  return ERR_NONE;
}

ErrorCode Mod(double a, double b, double& out) {
  if (b == 0) return ERR_ZERODIVISION;
  out = std::fmod(a, b);
  return ERR_NONE;
}

ErrorCode Rt(double x, double n, double& out) {
  if (n == 0) return ERR_ZERODIVISION;
  if (n < 0) return ERR_WRONGUSAGE;
  // Computed as x to the power 1/n: Rt(27, 3) is 3.
  out = std::pow(x, 1 / n);
  return ERR_NONE;
}

// Both are ratios of base-10 logarithms: Log(8, 2) is 3.
double Log(double x, double base) { return std::log10(x) / std::log10(base); }
double Ld(double x) { return std::log10(x) / std::log10(2.0); }
double Deg(double radians) { return radians / kRadiansPerDegree; }
double Rad(double degrees) { return degrees * kRadiansPerDegree; }
double Sgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

double Frac(double x) {
  double whole = 0;
  return std::modf(x, &whole);
}

double LdExp(double mantissa, double exponent) { return std::ldexp(mantissa, TruncToInt32(exponent)); }

FrExpResult FrExp(double x) {
  FrExpResult result{0, 0};
  result.mantissa = std::frexp(x, &result.exponent);
  return result;
}

double Max(std::span<const double> values) {
  double best = values.front();
  // Strict comparisons keep the first of equal values, and a NaN after the first value is never
  // taken.
  for (double v : values.subspan(1)) {
    if (v > best) best = v;
  }
  return best;
}

double Min(std::span<const double> values) {
  double best = values.front();
  for (double v : values.subspan(1)) {
    if (v < best) best = v;
  }
  return best;
}

ErrorCode Rnd(Rand48State& random, double n, double& out) {
  int32_t range = TruncToInt32(n);
  if (range < 0) return ERR_WRONGUSAGE;
  // The script number is truncated first (6.9 becomes 6), and the scaled draw is truncated toward
  // zero; n = 0 gives 0.
  out = TruncToInt32(random.Next() * range);
  return ERR_NONE;
}

}  // namespace tembrovia::math
