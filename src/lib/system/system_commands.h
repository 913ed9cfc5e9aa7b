// The commands of the "system" library that live in this folder: timers and waiting, dates,
// catalogs, language and memory, program information, error control, debug output and the
// collector; the table, iteration and type commands (tables are 0-based lists that end at
// their first nil; items are read and written raw). The object-data commands, DebugPrint and
// GetConstant are the framework's (lib/core/core_commands.h).
#pragma once

#include "vm/api.h"

namespace tembrovia {

// Timers and waiting.
int CmdStartTimer(VMState* state);
int CmdStopTimer(VMState* state);
int CmdGetTimer(VMState* state);
int CmdPauseTimer(VMState* state);
int CmdResumeTimer(VMState* state);
int CmdResetTimer(VMState* state);
int CmdWaitTimer(VMState* state);
int CmdWait(VMState* state);

// Dates.
int CmdGetDate(VMState* state);
int CmdGetTime(VMState* state);
int CmdGetWeekday(VMState* state);
int CmdGetDateNum(VMState* state);
int CmdCompareDates(VMState* state);

// Catalogs, language, country and memory.
int CmdOpenCatalog(VMState* state);
int CmdCloseCatalog(VMState* state);
int CmdGetCatalogString(VMState* state);
int CmdGetSystemLanguage(VMState* state);
int CmdGetSystemCountry(VMState* state);
int CmdGetMemoryInfo(VMState* state);

// The program.
int CmdGetVersion(VMState* state);
int CmdGetCommandLine(VMState* state);
int CmdGetProgramInfo(VMState* state);
int CmdGetFileArgument(VMState* state);
int CmdEnd(VMState* state);

// Errors.
int CmdError(VMState* state);
int CmdAssert(VMState* state);
int CmdExitOnError(VMState* state);
int CmdRaiseOnError(VMState* state);
int CmdGetLastError(VMState* state);
int CmdGetErrorName(VMState* state);

// Debugging and the collector.
int CmdDebugOutput(VMState* state);
int CmdDebugPrompt(VMState* state);
int CmdGCInfo(VMState* state);
int CmdCollectGarbage(VMState* state);

// Lists.
int CmdListItems(VMState* state);
int CmdInsertItem(VMState* state);
int CmdRemoveItem(VMState* state);
int CmdUnpack(VMState* state);
int CmdConcat(VMState* state);
int CmdSort(VMState* state);
int CmdCopyTable(VMState* state);

// Iteration.
int CmdForEach(VMState* state);
int CmdForEachI(VMState* state);
int CmdPairs(VMState* state);
int CmdIPairs(VMState* state);
int CmdNextItem(VMState* state);

// Raw access and metatables.
int CmdRawGet(VMState* state);
int CmdRawSet(VMState* state);
int CmdRawEqual(VMState* state);
int CmdGetMetaTable(VMState* state);
int CmdSetMetaTable(VMState* state);

// Types and choice.
int CmdGetType(VMState* state);
int CmdIIf(VMState* state);

}  // namespace tembrovia
