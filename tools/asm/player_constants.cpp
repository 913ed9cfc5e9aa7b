/*
 * Backs the assembler's options with the player's tables: only numeric built-in constants resolve,
 * and a command matches when any library in LibraryOrder has that name after Latin-1 lowercasing
 * both sides.
 */
#include "asm/player_constants.h"

#include "common/latin1_case.h"
#include "lib/core/constants.h"
#include "lib/core/library_table.h"

namespace tembrovia {

std::optional<double> ResolvePlayerConstant(std::string_view name) {
  const ConstantEntry* constant = FindBuiltinConstant(name);
  if (constant == nullptr || constant->text != nullptr) return std::nullopt;
  return constant->number;
}

bool IsPlayerCommand(std::string_view name) {
  const std::string wanted = Latin1Lower(name);
  for (const LibraryTable* library : LibraryOrder()) {
    for (const CommandEntry& command : library->commands) {
      if (Latin1Lower(command.name) == wanted) return true;
    }
  }
  return false;
}

}  // namespace tembrovia
