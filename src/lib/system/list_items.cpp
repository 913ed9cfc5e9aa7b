/*
 * Counts a list's items by raw-reading keys 0, 1, 2, ... up to the first nil, or the first empty
 * string when asked, and pops each value so the stack is left as found.
 */
#include "lib/system/list_items.h"

#include <climits>

namespace tembrovia {

int ListItemCount(VMState* state, int table, bool stop_at_empty_string) {
  int count = 0;
  for (; count < INT_MAX; ++count) {
    RawGetI(state, table, count);
    const int type = Type(state, -1);
    const bool ends = type == TagNil || (stop_at_empty_string && type == TagString && StrLen(state, -1) == 0);
    Pop(state, 1);
    if (ends) break;
  }
  return count;
}

}  // namespace tembrovia
