// GetDate, GetTime, GetWeekday, GetDateNum and CompareDates. Each reads the local time once.
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/system/engine/date_time.h"
#include "lib/system/system_commands.h"
#include "lib/system/system_data.h"
#include "platform/clock.h"

namespace tembrovia {
namespace {

// Each command calls this once, so all fields of its result come from the same moment.
std::tm Now() { return LocalTime(PlatformClock().CalendarSeconds()); }

}  // namespace

// The long form is formatted by LongDateText. The short form goes through the locale's ShortDate.
int CmdGetDate(VMState* state) {
  CheckArgCount(state, 0, 1);
  const bool long_form = OptFlag(state, 1, false);
  const std::tm now = Now();
  if (long_form) {
    PushStringView(state, LongDateText(now));
  } else {
    PushStringView(state, SystemLibrary(state).Locale().ShortDate(now));
  }
  return 1;
}

int CmdGetTime(VMState* state) {
  CheckArgCount(state, 0, 1);
  // Seconds are left out unless the flag is given as true.
  const bool with_seconds = OptFlag(state, 1, false);
  PushStringView(state, TimeText(Now(), with_seconds));
  return 1;
}

int CmdGetWeekday(VMState* state) {
  CheckArgCount(state, 0, 0);
  // The weekday name comes from the locale, so its language follows that locale.
  PushStringView(state, SystemLibrary(state).Locale().WeekdayName(Now()));
  return 1;
}

int CmdGetDateNum(VMState* state) {
  CheckArgCount(state, 1, 1);
  // DateNumber receives the current time and the required integer selector.
  PushNumber(state, DateNumber(Now(), CheckInt64(state, 1)));
  return 1;
}

int CmdCompareDates(VMState* state) {
  CheckArgCount(state, 2, 3);
  const std::string_view a = CheckString(state, 1);
  const std::string_view b = CheckString(state, 2);
  int result = 0;
  // The third argument defaults to false. CompareDates fails with an error code, and otherwise its
  // integer result is pushed.
  if (ErrorCode error = CompareDates(a, b, OptFlag(state, 3, false), result)) return error;
  PushNumber(state, result);
  return 1;
}

}  // namespace tembrovia
