// The command reference (docs/commands.md) as text, made from the command tables: for each
// library in order its commands with their signatures and one-line summaries. The tool
// tools/commands_doc writes it; a test compares it with the committed file.
#pragma once

#include <span>
#include <string>

#include "lib/core/library_table.h"

namespace tembrovia {

std::string CommandReference(std::span<const LibraryTable* const> libraries);

}  // namespace tembrovia
