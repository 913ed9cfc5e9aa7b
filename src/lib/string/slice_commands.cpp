// The commands that cut, join and edit strings.
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/string/string_commands.h"
#include "lib/string/engine/string_edit.h"

namespace tembrovia {
namespace {

// The (string, count) commands whose result is a view into the string.
using CountSlice = std::string_view (*)(std::string_view, int64_t);
using CheckedCountSlice = ErrorCode (*)(std::string_view, int64_t, std::string_view&);

// This overload is for slices that cannot fail. The result is a view into s and is pushed while
// argument 1 still holds that string on the stack.
int SliceByCount(VMState* state, CountSlice slice) {
  CheckArgCount(state, 2, 2);
  const std::string_view s = CheckString(state, 1);
  PushStringView(state, slice(s, CheckInt64(state, 2)));
  return 1;
}

// This overload is for slices that report an error code. The compiler picks between the two
// overloads by the type of the engine function passed in.
int SliceByCount(VMState* state, CheckedCountSlice slice) {
  CheckArgCount(state, 2, 2);
  const std::string_view s = CheckString(state, 1);
  std::string_view out;
  if (ErrorCode error = slice(s, CheckInt64(state, 2), out)) return error;
  PushStringView(state, out);
  return 1;
}

}  // namespace

// Each engine function's signature alone decides which SliceByCount body it runs through.
int CmdLeftStr(VMState* state) { return SliceByCount(state, LeftStr); }
int CmdRightStr(VMState* state) { return SliceByCount(state, RightStr); }
int CmdUnleftStr(VMState* state) { return SliceByCount(state, UnleftStr); }
int CmdUnrightStr(VMState* state) { return SliceByCount(state, UnrightStr); }

// Both integer arguments are required. The result is a view into s, pushed while argument 1 still
// holds the string.
int CmdMidStr(VMState* state) {
  CheckArgCount(state, 3, 3);
  const std::string_view s = CheckString(state, 1);
  std::string_view out;
  if (ErrorCode error = MidStr(s, CheckInt64(state, 2), CheckInt64(state, 3), out)) return error;
  PushStringView(state, out);
  return 1;
}

// UnmidStr builds new text, so its result is an owned string rather than a view.
int CmdUnmidStr(VMState* state) {
  CheckArgCount(state, 3, 3);
  const std::string_view s = CheckString(state, 1);
  std::string out;
  if (ErrorCode error = UnmidStr(s, CheckInt64(state, 2), CheckInt64(state, 3), out)) return error;
  PushStringView(state, out);
  return 1;
}

// The overwrite flag defaults to false, so by default ins is added at pos rather than written over
// the text there.
int CmdInsertStr(VMState* state) {
  CheckArgCount(state, 3, 4);
  const std::string_view s = CheckString(state, 1);
  const std::string_view ins = CheckString(state, 2);
  const int64_t pos = CheckInt64(state, 3);
  const bool overwrite = OptFlag(state, 4, false);
  std::string out;
  if (ErrorCode error = InsertStr(s, ins, pos, overwrite, out)) return error;
  PushStringView(state, out);
  return 1;
}

// All three arguments are required. The flag has no default and goes straight to TrimStr.
int CmdTrimStr(VMState* state) {
  CheckArgCount(state, 3, 3);
  const std::string_view s = CheckString(state, 1);
  const std::string_view ch = CheckString(state, 2);
  std::string_view out;
  if (ErrorCode error = TrimStr(s, ch, CheckFlag(state, 3), out)) return error;
  PushStringView(state, out);
  return 1;
}

int CmdRepeatStr(VMState* state) {
  CheckArgCount(state, 2, 2);
  const std::string_view s = CheckString(state, 1);
  std::string out;
  if (ErrorCode error = RepeatStr(s, CheckInt64(state, 2), out)) return error;
  PushStringView(state, out);
  return 1;
}

// The checks run first, so a number argument is already text when the copies are pushed. Concat
// joins the two copies into one value, which becomes the single result; arguments 1 and 2 stay
// below it.
int CmdAddStr(VMState* state) {
  CheckArgCount(state, 2, 2);
  CheckString(state, 1);  // numbers become their text in place
  CheckString(state, 2);
  PushValue(state, 1);
  PushValue(state, 2);
  Concat(state, 2);
  return 1;
}

// This is the length in bytes, measured after CheckString, so a number argument counts the
// characters of its text.
int CmdStrLen(VMState* state) {
  CheckArgCount(state, 1, 1);
  FastPushNumber(state, static_cast<double>(CheckString(state, 1).size()));
  return 1;
}

}  // namespace tembrovia
