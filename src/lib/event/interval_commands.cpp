// Intervals and timeouts.
#include <memory>

#include "common/error_state.h"
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/core/object_id.h"
#include "lib/event/event_commands.h"
#include "lib/event/event_data.h"

namespace tembrovia {
namespace {

// SetInterval / SetTimeout (id or Nil, function, milliseconds[, userdata])
int CreateTimer(VMState* state, bool periodic) {
  // The id, function and period are all checked before the list or the registry changes. A period
  // of 0 or less is a wrong use.
  CheckArgCount(state, 3, 4);
  const NewObjectId id = ReadNewObjectId(state, 1);
  CheckFunction(state, 2);
  const int64_t ms = CheckInt64(state, 3);
  if (ms <= 0) return ERR_WRONGUSAGE;
  EventLibraryData& data = EventData(state);
  ObjectList<TimerObject>& list = periodic ? data.intervals : data.timeouts;
  // PrepareNew runs before any reference is taken, so its failure leaves nothing to release.
  if (ErrorCode error = list.PrepareNew(state, id)) return error;
  auto object = std::make_unique<TimerObject>();
  object->periodMs = ms;
  PushValue(state, 2);
  object->function = RegistryRef(state);
  // Without a non-Nil fourth argument, user stays -1 and the UserData attribute reads 0.
  if (!IsNone(state, 4) && !IsNil(state, 4)) {
    PushValue(state, 4);
    object->user = RegistryRef(state);
  }
  events::TimerQueue& timers = Events(state).timers();
  const int64_t us = events::MillisecondsToUs(ms);
  // The period in microseconds sets either a repeating entry or a single one. The returned serial
  // is what ChangeInterval and Release use.
  object->serial = periodic ? timers.AddPeriodic(us) : timers.AddOneShot(us);
  // From here the list owns the object, and with it the timer entry.
  TimerObject& added = list.Add(id, std::move(object));
  return PushCreated(state, added, id);
}

ErrorCode FindTimerObject(VMState* state, bool periodic, TimerObject** object) {
  EventLibraryData& data = EventData(state);
  ObjectList<TimerObject>& list = periodic ? data.intervals : data.timeouts;
  // The id is argument 1, looked up for modification in the list the kind selects.
  return list.Find(ReadObjectId(state, 1), Access::kModify, object);
}

int ClearTimer(VMState* state, bool periodic) {
  CheckArgCount(state, 1, 1);
  TimerObject* object = nullptr;
  if (ErrorCode error = FindTimerObject(state, periodic, &object)) return error;
  EventLibraryData& data = EventData(state);
  (periodic ? data.intervals : data.timeouts).FreeNow(state, object);
  return 0;
}

}  // namespace

int CmdSetInterval(VMState* state) { return CreateTimer(state, true); }
int CmdSetTimeout(VMState* state) { return CreateTimer(state, false); }
int CmdClearInterval(VMState* state) { return ClearTimer(state, true); }
int CmdClearTimeout(VMState* state) { return ClearTimer(state, false); }

// ChangeInterval(id, milliseconds)
int CmdChangeInterval(VMState* state) {
  CheckArgCount(state, 2, 2);
  TimerObject* object = nullptr;
  if (ErrorCode error = FindTimerObject(state, true, &object)) return error;
  // The id is looked up before the period is read, so an unknown interval is reported before a bad
  // period.
  const int64_t ms = CheckInt64(state, 2);
  if (ms <= 0) return ERR_WRONGUSAGE;
  // False means the loop no longer has an entry for this serial.
  if (!Events(state).timers().ChangePeriod(object->serial, events::MillisecondsToUs(ms))) {
    // The timer is gone: the interval cannot run any more.
    EventData(state).intervals.FreeNow(state, object);
    return ERR_MEM;
  }
  return 0;
}

}  // namespace tembrovia
