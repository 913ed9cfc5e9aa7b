// Looking up installed handlers by name, for InstallEventHandler and for GetAttribute's
// answers about event handlers.
#pragma once

#include <string>

#include "lib/event/event_data.h"

namespace tembrovia {

// The handler table of the current display; null when there is no current display.
DisplayHandlers* CurrentDisplayHandlers(VMState* state, EventLibraryData& data);
// The slot a lower-case key names: the display's table first, then the global one; null
// for a name that is no handler.
HandlerSlot* SlotForKey(EventLibraryData& data, DisplayHandlers* display, const std::string& key);

// GetAttribute for #EVENTHANDLER: the id is the handler's name.
void RegisterEventAttributes(VMState* state);

}  // namespace tembrovia
