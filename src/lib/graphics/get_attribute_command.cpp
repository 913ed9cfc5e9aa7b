// GetAttribute: questions about objects of every kind. The table of kinds says which
// attributes a kind answers; the library that owns the kind answers them, and #ATTRCOUNT is
// counted here from the object lists.
#include <cstdint>

#include "common/error_state.h"
#include "lib/core/arguments.h"
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"
#include "lib/core/object_id.h"
#include "lib/core/object_registry.h"
#include "lib/core/runtime.h"
#include "lib/graphics/graphics_commands.h"

namespace tembrovia {
namespace {

constexpr int32_t kLastObjectType = 56;

size_t CountObjects(VMState* state, int32_t type) {
  size_t count = 0;
  for (ObjectListBase* list : Runtime(state).objects().lists()) {
    if (list->type() != type) continue;
    for (const auto& record : list->records()) count += record->release_pending ? 0 : 1;
  }
  return count;
}

// A kind that no library of this player makes yet has no objects: every id misses.
int NoSuchObject(VMState* state, const AttributeKind& kind) {
  if (kind.type == kTypeLayer) return ERR_NOLAYERS;  // layers cannot be on
  const ObjectId id = ReadObjectId(state, 2);
  if (id.is_handle() || kind.notFound == ERR_NONE) return ERR_FINDARRAY;
  SetErrorNumber(id.number);
  return kind.notFound;
}

}  // namespace

// GetAttribute(type, id, attribute[, extra]); GetAttribute(type, #ATTRCOUNT) without an id.
int CmdGetAttribute(VMState* state) {
  CheckArgCount(state, 2, 4);
  const int32_t type = CheckInteger(state, 1);
  const bool withId = !IsNone(state, 3);
  const int32_t attribute = withId ? CheckInteger(state, 3) : CheckInteger(state, 2);
  if (type < 1 || type > kLastObjectType) return ERR_WRONGUSAGE;
  const AttributeKind* kind = FindAttributeTable(type);
  if (!kind) return ERR_UNKNOWNATTR;
  if (attribute == kAttrCount) {
    if (!kind->counts) return ERR_UNKNOWNATTR;
    PushNumber(state, static_cast<double>(CountObjects(state, type)));
    return 1;
  }
  if (!kind->Answers(attribute)) return ERR_UNKNOWNATTR;
  if (!withId) return ERR_MISSINGPARAMTR;
  AttributeAnswer answer = FindAttributeKind(state, type);
  return answer ? answer(state, attribute) : NoSuchObject(state, *kind);
}

}  // namespace tembrovia
