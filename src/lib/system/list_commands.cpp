// ListItems, InsertItem, RemoveItem, Unpack and Concat.
#include <string>

#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "common/string_limits.h"
#include "lib/system/list_items.h"
#include "lib/system/engine/list_positions.h"
#include "lib/system/system_commands.h"

namespace tembrovia {

int CmdListItems(VMState* state) {
  CheckArgCount(state, 1, 1);
  CheckTable(state, 1);
  PushNumber(state, ListItemCount(state, 1));
  return 1;
}

int CmdInsertItem(VMState* state) {
  CheckArgCount(state, 2, 3);
  CheckTable(state, 1);
  const int count = ListItemCount(state, 1);
  // Without a third argument the position is -1, which becomes count, so the item is appended.
  // Example: with count 3 and position 1, items 2 and 1 move to 3 and 2, then the value goes to 1.
  const int position = static_cast<int>(ListInsertPosition(OptInt64(state, 3, -1), count));
  // Shifting from the top down moves each item before its slot is overwritten.
  for (int k = count - 1; k >= position; --k) {
    RawGetI(state, 1, k);
    RawSetI(state, 1, k + 1);
  }
  PushValue(state, 2);
  RawSetI(state, 1, position);
  return 0;
}

int CmdRemoveItem(VMState* state) {
  CheckArgCount(state, 1, 2);
  CheckTable(state, 1);
  const int count = ListItemCount(state, 1);
  if (count == 0) return 0;
  // Without a position the last item is removed, and so is it for an out-of-range position: with
  // count 3, position 7 removes item 2.
  const int position = static_cast<int>(ListRemovePosition(OptInt64(state, 2, -1), count));
  // The removed value is read before the shift and stays below the working values as the single
  // result.
  RawGetI(state, 1, position);  // the result
  for (int k = position; k < count - 1; ++k) {
    RawGetI(state, 1, k + 1);
    RawSetI(state, 1, k);
  }
  PushNil(state);
  // After the items move down, the old last slot is cleared so the list ends one item shorter.
  RawSetI(state, 1, count - 1);
  return 1;
}

int CmdUnpack(VMState* state) {
  CheckArgCount(state, 1, 1);
  CheckTable(state, 1);
  const int count = ListItemCount(state, 1);
  // A command returns at most kMaxNativeResults values: more would read as an error code.
  if (count > kMaxNativeResults || !CheckStack(state, count)) return ERR_STACK;
  for (int k = 0; k < count; ++k) RawGetI(state, 1, k);
  return count;
}

int CmdConcat(VMState* state) {
  CheckArgCount(state, 1, 4);
  CheckTable(state, 1);
  const std::string_view separator = OptString(state, 2, "");
  const int64_t start = OptInt64(state, 3, 0);
  const int64_t end = OptInt64(state, 4, 0);
  // The defaults join items 0 to count - 1. An empty table gives first 0 and last -1, which
  // produces an empty string.
  const ListRange range = ConcatRange(start, end, ListItemCount(state, 1));
  std::string joined;
  const ErrorCode error = CatchOutOfMemory([&]() -> ErrorCode {
    for (int64_t k = range.first; !range.empty() && k <= range.last; ++k) {
      PushNumber(state, static_cast<double>(k));
      RawGet(state, 1);
      const int type = Type(state, -1);
      if (type != TagString && type != TagNumber) return ERR_STRINGEXPECTED;
      size_t length = 0;
      const char* text = ToLString(state, -1, &length);  // a number becomes its text here
      // The limit is checked before appending and counts the separator even for the first item.
      // Going over kMaxStringLength ends the command with ERR_MEM.
      if (joined.size() + separator.size() + length > kMaxStringLength) return ERR_MEM;
      if (k > range.first) joined.append(separator);
      joined.append(text, length);
      // Popping each item keeps the stack from growing with the list length.
      Pop(state, 1);
    }
    return ERR_NONE;
  });
  if (error) return error;
  PushStringView(state, joined);
  return 1;
}

}  // namespace tembrovia
