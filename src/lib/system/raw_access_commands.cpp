// RawGet, RawSet, RawEqual, GetMetaTable and SetMetaTable.
#include "lib/core/arguments.h"
#include "lib/system/system_commands.h"

namespace tembrovia {
namespace {

constexpr const char* kProtectionField = "__metatable";

// Pushes the "__metatable" field of the metatable on top (nil when it has none).
void PushProtection(VMState* state) {
  PushString(state, kProtectionField);
  // RawGet pops the key and pushes the field's value, so the metatable stays just below it.
  RawGet(state, -2);
}

}  // namespace

int CmdRawGet(VMState* state) {
  CheckArgCount(state, 2, 2);
  CheckTable(state, 1);
  PushValue(state, 2);
  // The copied key on top is replaced by the raw value, and no metamethods are called.
  RawGet(state, 1);
  return 1;
}

int CmdRawSet(VMState* state) {
  CheckArgCount(state, 3, 3);
  CheckTable(state, 1);
  PushValue(state, 2);
  PushValue(state, 3);
  RawSet(state, 1);
  PushValue(state, 1);
  return 1;
}

int CmdRawEqual(VMState* state) {
  CheckArgCount(state, 2, 2);
  // The result is the number 1 or 0, not a boolean.
  PushNumber(state, RawEqual(state, 1, 2) ? 1 : 0);
  return 1;
}

int CmdGetMetaTable(VMState* state) {
  CheckArgCount(state, 1, 1);
  if (!GetMetatable(state, 1)) {
    PushNil(state);
    return 1;
  }
  // A __metatable field hides the real metatable and is returned in its place. A nil field is
  // popped, which leaves the metatable itself as the result.
  PushProtection(state);
  if (IsNil(state, -1)) Pop(state, 1);
  return 1;
}

int CmdSetMetaTable(VMState* state) {
  CheckArgCount(state, 2, 2);
  CheckTable(state, 1);
  const int type = Type(state, 2);
  if (type != TagTable && type != TagNil) return ERR_TABLEORNIL;
  if (GetMetatable(state, 1)) {
    PushProtection(state);
    // A metatable with a __metatable field cannot be replaced. Otherwise the metatable and its nil
    // field are popped before the new one is set.
    if (!IsNil(state, -1)) return ERR_PROTMETATABLE;
    Pop(state, 2);
  }
  PushValue(state, 2);
  SetMetatable(state, 1);
  PushValue(state, 1);
  return 1;
}

}  // namespace tembrovia
