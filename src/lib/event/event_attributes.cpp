// GetAttribute for event handlers: the function and the user value installed under a
// handler name of the current display or of the global table.
#include "lib/event/event_attributes.h"

#include "common/latin1_case.h"
#include "lib/core/arguments.h"
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"

namespace tembrovia {
namespace {

constexpr int32_t kTypeEventHandler = 40;

int AnswerEventHandler(VMState* state, int32_t attribute) {
  const std::string key = Latin1Lower(CheckString(state, 2));
  EventLibraryData& data = EventData(state);
  const HandlerSlot* slot = SlotForKey(data, CurrentDisplayHandlers(state, data), key);
  if (!slot) return ERR_UNKNOWNTAG;
  // Nothing installed: no function; no user value reads 0, as for intervals.
  const int ref = attribute == kAttrFunction ? slot->function : slot->user;
  if (ref >= 0) {
    PushRegistryRef(state, ref);
  } else if (attribute == kAttrFunction) {
    PushNil(state);
  } else {
    PushNumber(state, 0);
  }
  return 1;
}

}  // namespace

void RegisterEventAttributes(VMState* state) {
  RegisterAttributeKind(state, kTypeEventHandler, AnswerEventHandler);
}

}  // namespace tembrovia
