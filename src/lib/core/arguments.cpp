/*
 * Holds the general paths of the inline checks, plus the optional and type-only readers. Each one
 * tests the type of the VM value at position i. When the value is wrong, it records i as the error
 * number and raises. Otherwise it returns the converted value.
 */
#include "lib/core/arguments.h"

#include "common/error_state.h"
#include "common/numeric_conversion.h"
#include "lib/core/percent_text.h"

namespace tembrovia {

void RaiseArgumentError(VMState* state, ErrorCode code, int i) {
  // The position has to be stored before RaiseError, because raising ends the command.
  SetErrorNumber(i);
  RaiseError(state, code);
}

namespace argument_checks {

void CheckArgCount(VMState* state, int min, int max) {
  const int count = GetTop(state);
  // This error carries no argument position. It comes up when fewer arguments than min are given.
  if (count < min) RaiseError(state, ERR_MISSINGPARAMTR);
  const bool none_allowed = min == 0 && max == 0;
  // Examples: (0, 0) with any argument is too many; (1, 3) with 4 is too many; (2, 0) with 9
  // passes, because a max of 0 there means no upper limit.
  if ((none_allowed && count > 0) || (max > 0 && count > max)) RaiseError(state, ERR_TOOMANYARGS);
}

double CheckNumber(VMState* state, int i) {
  if (!IsNumber(state, i)) RaiseArgumentError(state, ERR_NUMEXPECTED, i);
  return ToNumber(state, i);
}

std::string_view CheckString(VMState* state, int i) {
  if (!IsString(state, i)) RaiseArgumentError(state, ERR_STREXPECTED, i);
  size_t length = 0;
  const char* text = ToLString(state, i, &length);
  return {text, length};
}

}  // namespace argument_checks

int32_t CheckInteger(VMState* state, int i) { return TruncToInt32(CheckNumber(state, i)); }

// Only an absent argument gets the fallback. An explicit Nil is passed to CheckNumber instead.
double OptNumber(VMState* state, int i, double fallback) {
  return IsNone(state, i) ? fallback : CheckNumber(state, i);
}

int32_t OptInteger(VMState* state, int i, int32_t fallback) {
  return IsNone(state, i) ? fallback : CheckInteger(state, i);
}

std::string_view OptString(VMState* state, int i, std::string_view fallback) {
  return IsNone(state, i) ? fallback : CheckString(state, i);
}

void CheckTable(VMState* state, int i) {
  if (!IsTable(state, i)) RaiseArgumentError(state, ERR_TABEXPECTED, i);
}

void CheckFunction(VMState* state, int i) {
  if (!IsFunction(state, i)) RaiseArgumentError(state, ERR_FUNCEXPECTED, i);
}

void* CheckUserdata(VMState* state, int i) {
  if (!IsUserdata(state, i)) RaiseArgumentError(state, ERR_UDEXPECTED, i);
  return ToUserdata(state, i);
}

NumberOrPercent CheckNumberOrPercent(VMState* state, int i, std::optional<double> reference,
                                     bool allowOver100) {
  const int type = Type(state, i);
  // Nil and numbers are returned through ToNumber as they are and are never marked relative, so no
  // percentage range applies to them.
  if (type == TagNil || type == TagNumber) return {ToNumber(state, i), false};
  if (type != TagString) RaiseArgumentError(state, ERR_STRORNUM, i);

  size_t length = 0;
  const char* text = ToLString(state, i, &length);
  const std::optional<PercentText> parsed = ParsePercentText({text, length});
  if (!parsed) RaiseArgumentError(state, ERR_PERCENTFORMAT, i);
  // A string without "%" gives its number unchanged, with no range check.
  if (!parsed->percent) return {parsed->value, false};
  if (parsed->value < 0 || (parsed->value > 100 && !allowOver100)) {
    RaiseArgumentError(state, ERR_PERCENTFORMAT, i);
  }
  // With a reference, "50%" of 640 gives 320. Without one, "50%" gives 0.5 marked relative.
  if (reference) return {parsed->value * *reference / 100, false};
  return {parsed->value / 100, true};
}

}  // namespace tembrovia
