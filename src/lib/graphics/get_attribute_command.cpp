// GetAttribute: questions about objects of every kind, answered by the library that owns the
// kind; #ATTRCOUNT is counted here from the object lists for every kind.
#include <cstdint>

#include "lib/core/arguments.h"
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"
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

}  // namespace

// GetAttribute(type, id, attribute[, extra])
int CmdGetAttribute(VMState* state) {
  CheckArgCount(state, 2, 4);
  const int32_t type = CheckInteger(state, 1);
  // Without an id the attribute is the second argument (#ATTRCOUNT needs none).
  const int32_t attribute = IsNone(state, 3) ? CheckInteger(state, 2) : CheckInteger(state, 3);
  if (type < 1 || type > kLastObjectType) return ERR_WRONGUSAGE;
  if (attribute == kAttrCount) {
    PushNumber(state, static_cast<double>(CountObjects(state, type)));
    return 1;
  }
  AttributeAnswer answer = FindAttributeKind(state, type);
  if (!answer) return ERR_UNKNOWNATTR;
  if (IsNone(state, 3)) return ERR_MISSINGPARAMTR;
  return answer(state, attribute);
}

}  // namespace tembrovia
