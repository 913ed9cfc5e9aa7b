// Characters, case conversion and splitting.
#include "common/latin1_case.h"
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/string/string_commands.h"
#include "lib/string/engine/string_edit.h"

namespace tembrovia {

// Asc's result is pushed as a number.
int CmdAsc(VMState* state) {
  CheckArgCount(state, 1, 1);
  PushNumber(state, Asc(CheckString(state, 1)));
  return 1;
}

// Chr reports failure through its error code, which becomes the command's error.
int CmdChr(VMState* state) {
  CheckArgCount(state, 1, 1);
  std::string out;
  if (ErrorCode error = Chr(CheckInt64(state, 1), out)) return error;
  PushStringView(state, out);
  return 1;
}

// The case conversion is done byte by byte through the Latin-1 table.
int CmdLowerStr(VMState* state) {
  CheckArgCount(state, 1, 1);
  PushStringView(state, Latin1Lower(CheckString(state, 1)));
  return 1;
}

int CmdUpperStr(VMState* state) {
  CheckArgCount(state, 1, 1);
  PushStringView(state, Latin1Upper(CheckString(state, 1)));
  return 1;
}

// This returns two values: a table with the pieces at keys 0 to n-1, and n. SplitStr's failure
// ends the command before the table is made.
int CmdSplitStr(VMState* state) {
  CheckArgCount(state, 2, 2);
  const std::string_view s = CheckString(state, 1);
  const std::string_view sep = CheckString(state, 2);
  std::vector<std::string_view> pieces;
  if (ErrorCode error = SplitStr(s, sep, pieces)) return error;
  NewTable(state);
  for (size_t i = 0; i < pieces.size(); ++i) {
    PushStringView(state, pieces[i]);
    // The new table lies just under the piece that was pushed, at -2.
    RawSetI(state, -2, static_cast<int>(i));
  }
  PushNumber(state, static_cast<double>(pieces.size()));
  return 2;
}

int CmdStrToArray(VMState* state) {
  CheckArgCount(state, 1, 1);
  const std::string_view s = CheckString(state, 1);
  NewTable(state);
  // The loop runs one past the end, adding a 0 at key s.size(); for example, "AB" gives {65, 66,
  // 0}. The cast to unsigned char keeps bytes above 127 in the range 128 to 255.
  for (size_t i = 0; i <= s.size(); ++i) {
    PushNumber(state, i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    RawSetI(state, -2, static_cast<int>(i));
  }
  return 1;
}

}  // namespace tembrovia
