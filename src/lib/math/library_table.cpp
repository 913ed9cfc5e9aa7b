// The "math" library: 48 commands and #PI.
#include <cmath>

#include "lib/core/library_table.h"
#include "lib/math/command_shapes.h"
#include "lib/math/math_commands.h"
#include "lib/math/engine/math_ops.h"

namespace tembrovia {
namespace {

using math::BinaryCommand;
using math::CheckedBinaryCommand;
using math::TernaryCommand;
using math::UnaryCommand;

// The C library functions the commands hand their numbers to, as plain functions.
double Abs(double x) { return std::fabs(x); }
// The std functions are overloaded, so each command gets a plain one-signature function whose
// address can serve as the template argument.
double ACos(double x) { return std::acos(x); }
double ASin(double x) { return std::asin(x); }
double ATan(double x) { return std::atan(x); }
double ATan2(double y, double x) { return std::atan2(y, x); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }
double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
double Tan(double x) { return std::tan(x); }
double Exp(double x) { return std::exp(x); }
double Hypot(double x, double y) { return std::hypot(x, y); }
double Ln(double x) { return std::log(x); }
double Pow(double x, double y) { return std::pow(x, y); }
double Sqrt(double x) { return std::sqrt(x); }
// The operators get the same treatment, since a template argument needs a function.
double Add(double a, double b) { return a + b; }
double Sub(double a, double b) { return a - b; }
double Mul(double a, double b) { return a * b; }

// Each entry holds the name, the handler, the usage line and the description, kept in name order
// with case ignored. Most handlers come from the templates, which check an exact argument count
// and push one result. Cast, FrExp, Max, Min, Rnd, RndF, Rol and Ror have their own handlers: an
// optional width, two results, any number of arguments, a random state, or a checked
// three-argument form.
constexpr CommandEntry kMathCommands[] = {
    {"Abs", UnaryCommand<Abs>,
     "y = Abs(x)",
     "Absolute value."},
    {"ACos", UnaryCommand<ACos>,
     "y = ACos(x)",
     "Arc cosine in radians."},
    {"Add", BinaryCommand<Add>,
     "y = Add(a, b)",
     "a + b."},
    {"ASin", UnaryCommand<ASin>,
     "y = ASin(x)",
     "Arc sine in radians."},
    {"ATan", UnaryCommand<ATan>,
     "y = ATan(x)",
     "Arc tangent in radians."},
    {"ATan2", BinaryCommand<ATan2>,
     "y = ATan2(y, x)",
     "Arc tangent of y/x in radians, by the quadrant of (x, y)."},
    {"BitClear", CheckedBinaryCommand<math::BitClear>,
     "v = BitClear(v, bit)",
     "v with bit 0..31 cleared (unsigned 32-bit)."},
    {"BitComplement", UnaryCommand<math::BitComplement>,
     "v = BitComplement(v)",
     "Bitwise complement (unsigned 32-bit)."},
    {"BitSet", CheckedBinaryCommand<math::BitSet>,
     "v = BitSet(v, bit)",
     "v with bit 0..31 set (unsigned 32-bit)."},
    {"BitTest", CheckedBinaryCommand<math::BitTest>,
     "flag = BitTest(v, bit)",
     "1 when bit 0..31 of v is set, else 0."},
    {"BitXor", BinaryCommand<math::BitXor>,
     "v = BitXor(a, b)",
     "Exclusive or (unsigned 32-bit)."},
    {"Cast", CmdCast,
     "v = Cast(v, signed, width)",
     "The low 32, 16 or 8 bits of v, read as signed or unsigned."},
    {"Ceil", UnaryCommand<Ceil>,
     "y = Ceil(x)",
     "Smallest integer not below x."},
    {"Cos", UnaryCommand<Cos>,
     "y = Cos(x)",
     "Cosine of x in radians."},
    {"Deg", UnaryCommand<math::Deg>,
     "y = Deg(x)",
     "Radians to degrees."},
    {"Div", CheckedBinaryCommand<math::Div>,
     "y = Div(a, b)",
     "a / b; dividing by 0 fails."},
    {"Exp", UnaryCommand<Exp>,
     "y = Exp(x)",
     "e to the power x."},
    {"Floor", UnaryCommand<Floor>,
     "y = Floor(x)",
     "Largest integer not above x."},
    {"Frac", UnaryCommand<math::Frac>,
     "y = Frac(x)",
     "Fractional part, with the sign of x."},
    {"FrExp", CmdFrExp,
     "m, e = FrExp(x)",
     "Mantissa and exponent with x = m times 2 to the power e."},
    {"Hypot", BinaryCommand<Hypot>,
     "y = Hypot(x, y)",
     "Square root of x*x + y*y."},
    {"Int", UnaryCommand<math::Int>,
     "n = Int(x)",
     "x truncated toward zero (32-bit)."},
    {"Ld", UnaryCommand<math::Ld>,
     "y = Ld(x)",
     "Logarithm to base 2."},
    {"LdExp", BinaryCommand<math::LdExp>,
     "y = LdExp(m, e)",
     "m times 2 to the power e."},
    {"Limit", TernaryCommand<math::Limit>,
     "y = Limit(x, low, high)",
     "x clamped to low..high."},
    {"Ln", UnaryCommand<Ln>,
     "y = Ln(x)",
     "Natural logarithm."},
    {"Log", BinaryCommand<math::Log>,
     "y = Log(x, base)",
     "Logarithm of x to the given base."},
    {"Max", CmdMax,
     "y = Max(x1, x2, ...)",
     "The largest argument."},
    {"Min", CmdMin,
     "y = Min(x1, x2, ...)",
     "The smallest argument."},
    {"Mod", CheckedBinaryCommand<math::Mod>,
     "y = Mod(a, b)",
     "Remainder of a / b with the sign of a; 0 for b fails."},
    {"Mul", BinaryCommand<Mul>,
     "y = Mul(a, b)",
     "a times b."},
    {"Pow", BinaryCommand<Pow>,
     "y = Pow(x, y)",
     "x to the power y."},
    {"Rad", UnaryCommand<math::Rad>,
     "y = Rad(x)",
     "Degrees to radians."},
    {"Rnd", CmdRnd,
     "n = Rnd(n)",
     "A random integer 0..n-1."},
    {"RndF", CmdRndF,
     "y = RndF()",
     "A random number in [0, 1)."},
    {"Rol", CmdRol,
     "v = Rol(v, count[, width = #INTEGER])",
     "v rotated left within 32, 16 or 8 bits."},
    {"Ror", CmdRor,
     "v = Ror(v, count[, width = #INTEGER])",
     "v rotated right within 32, 16 or 8 bits."},
    {"Round", UnaryCommand<math::Round>,
     "n = Round(x)",
     "x rounded to the nearest integer, halves to even."},
    {"Rt", CheckedBinaryCommand<math::Rt>,
     "y = Rt(x, n)",
     "The n-th root of x."},
    {"Sar", BinaryCommand<math::Sar>,
     "v = Sar(v, count)",
     "Arithmetic right shift (signed 32-bit)."},
    {"Sgn", UnaryCommand<math::Sgn>,
     "n = Sgn(x)",
     "-1, 0 or 1 by the sign of x."},
    {"Shl", BinaryCommand<math::Shl>,
     "v = Shl(v, count)",
     "Left shift (unsigned 32-bit)."},
    {"Shr", BinaryCommand<math::Shr>,
     "v = Shr(v, count)",
     "Logical right shift (unsigned 32-bit)."},
    {"Sin", UnaryCommand<Sin>,
     "y = Sin(x)",
     "Sine of x in radians."},
    {"Sqrt", UnaryCommand<Sqrt>,
     "y = Sqrt(x)",
     "Square root."},
    {"Sub", BinaryCommand<Sub>,
     "y = Sub(a, b)",
     "a - b."},
    {"Tan", UnaryCommand<Tan>,
     "y = Tan(x)",
     "Tangent of x in radians."},
    {"Wrap", TernaryCommand<math::Wrap>,
     "y = Wrap(x, low, high)",
     "x wrapped once into low..high."},
};

// The only constant is PI, at math::kPi.
constexpr ConstantEntry kMathConstants[] = {
    {"PI", nullptr, math::kPi},
};

}  // namespace

// Binds the name "math" to the command and constant tables and to InitMath.
const LibraryTable kMathLibrary{"math", kMathCommands, kMathConstants, InitMath};

}  // namespace tembrovia
