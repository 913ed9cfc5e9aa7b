/*
 * Reads optional keys of a script table for command options. Each OptField function pushes the key
 * through PushField and returns false, with the stack unchanged, when the key is missing or Nil.
 * Otherwise it converts the value, writes *value, pops it and returns true. A value of the wrong
 * type does not return: the error is raised with the key, or the layer name, as error text.
 * ForEachListNumber instead walks a list and returns its errors.
 */
#include "lib/core/option_fields.h"

#include <optional>
#include <string_view>

#include "common/error_state.h"
#include "common/numeric_conversion.h"
#include "lib/core/percent_text.h"
#include "lib/core/runtime.h"

namespace tembrovia {
namespace {

// Pushes table[name]; false (and nothing left on the stack) when it is missing or Nil.
bool PushField(VMState* state, int table, const char* name) {
  // A relative index is made absolute because GetField pushes and would shift it. Pseudo indices
  // at or below kRegistryIndex are left alone. For example, with top 3, table -1 becomes 3.
  if (table < 0 && table > kRegistryIndex) table = GetTop(state) + table + 1;
  GetField(state, table, name);
  if (IsNil(state, -1)) {
    Pop(state, 1);
    return false;
  }
  return true;
}

// The text is set before raising, so the error message names the key. This function never returns.
[[noreturn]] void RaiseFieldError(VMState* state, ErrorCode code, std::string_view text) {
  SetErrorText(text);
  RaiseError(state, code);
}

std::string_view StringOnTop(VMState* state) {
  size_t length = 0;
  // Uses the returned length, so embedded zero bytes are kept.
  const char* text = ToLString(state, -1, &length);
  return {text, length};
}

}  // namespace

bool OptFieldNumber(VMState* state, int table, const char* name, double* value) {
  if (!PushField(state, table, name)) return false;
  // Raises ERR_NUMTABLEARG naming the key; *value is left untouched.
  if (!IsNumber(state, -1)) RaiseFieldError(state, ERR_NUMTABLEARG, name);
  *value = ToNumber(state, -1);
  Pop(state, 1);
  return true;
}

bool OptFieldFlag(VMState* state, int table, const char* name, bool* value) {
  if (!PushField(state, table, name)) return false;
  *value = Type(state, -1) == TagNumber ? ToNumber(state, -1) != 0 : ToBoolean(state, -1);
  Pop(state, 1);
  return true;
}

bool OptFieldColor(VMState* state, int table, const char* name, uint32_t* value) {
  double number = 0;
  if (!OptFieldNumber(state, table, name, &number)) return false;
  *value = TruncToLow32(number);
  return true;
}

bool OptFieldInteger(VMState* state, int table, const char* name, int32_t* value) {
  double number = 0;
  if (!OptFieldNumber(state, table, name, &number)) return false;
  *value = TruncToInt32(number);
  return true;
}

bool OptFieldString(VMState* state, int table, const char* name, std::string* value) {
  if (!PushField(state, table, name)) return false;
  if (!IsString(state, -1)) RaiseFieldError(state, ERR_STRTABLEARG, name);
  value->assign(StringOnTop(state));
  Pop(state, 1);
  return true;
}

// Numbers pass through unchanged. A string is parsed as percent text, and a percent is stored
// negated: a percent of 50 is stored as -50, a plain 50 as 50. Percents must lie in 0..100 unless
// allowOver100 is set.
bool OptFieldSize(VMState* state, int table, const char* name, bool allowOver100, double* value) {
  if (!PushField(state, table, name)) return false;
  const int type = Type(state, -1);
  if (type == TagNumber) {
    *value = ToNumber(state, -1);
  } else {
    std::optional<PercentText> parsed;
    if (type == TagString) parsed = ParsePercentText(StringOnTop(state));
    const bool in_range = parsed && (!parsed->percent || (parsed->value >= 0 &&
                                                          (parsed->value <= 100 || allowOver100)));
    // Covers every other type, unparsable text and out-of-range percents alike.
    if (!in_range) RaiseFieldError(state, ERR_PERCENTFORMATSTR, name);
    *value = parsed->percent ? -parsed->value : parsed->value;
  }
  Pop(state, 1);
  return true;
}

// A light userdata is stored as a pointer with the flag true, a number with the flag false, and
// anything else raises ERR_NUMTABLEARG.
bool OptFieldNumberOrPointer(VMState* state, int table, const char* name, NumberOrPointer* value) {
  if (!PushField(state, table, name)) return false;
  if (Type(state, -1) == TagLightUserdata) {
    *value = {0, ToUserdata(state, -1), true};
  } else if (IsNumber(state, -1)) {
    *value = {ToNumber(state, -1), nullptr, false};
  } else {
    RaiseFieldError(state, ERR_NUMTABLEARG, name);
  }
  Pop(state, 1);
  return true;
}

bool OptFieldLayer(VMState* state, int table, const char* name, int32_t* value) {
  if (!PushField(state, table, name)) return false;
  const int type = Type(state, -1);
  if (type == TagNumber) {
    *value = TruncToInt32(ToNumber(state, -1));
  } else if (type == TagString) {
    const std::string_view layer = StringOnTop(state);
    auto find = Runtime(state).layer_hooks().find_layer_by_name;
    int number = 0;
    // A missing lookup hook or an unknown name raises ERR_FINDLAYER, with the name as the error
    // text.
    if (find == nullptr || !find(state, layer, &number)) RaiseFieldError(state, ERR_FINDLAYER, layer);
    *value = number;
  } else {
    // Other types raise without setting any error text.
    RaiseError(state, ERR_WRONGUSAGE);
  }
  Pop(state, 1);
  return true;
}

// Walks raw indices from 0 up to the first Nil, calling take for each number. A non-number gives
// ERR_NUMTABLEARG, and take's first error stops the walk and is returned. The stack is balanced on
// every path. An empty list returns ERR_NONE without any call.
ErrorCode ForEachListNumber(VMState* state, int list, const std::function<ErrorCode(double)>& take) {
  if (list < 0) list = GetTop(state) + list + 1;  // the pushes below move the top
  for (int i = 0;; ++i) {
    RawGetI(state, list, i);
    if (IsNil(state, -1)) {
      Pop(state, 1);
      return ERR_NONE;
    }
    if (Type(state, -1) != TagNumber) {
      Pop(state, 1);
      return ERR_NUMTABLEARG;
    }
    const double value = ToNumber(state, -1);
    Pop(state, 1);
    if (ErrorCode e = take(value)) return e;
  }
}

}  // namespace tembrovia
