#include "lib/core/command_reference.h"

#include <string_view>

namespace tembrovia {
namespace {

// Table cells: a "|" would end the cell, a line break the row.
std::string Cell(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '|') {
      out += "\\|";
    } else if (*p == '\n') {
      out += ' ';
    } else {
      out += *p;
    }
  }
  return out;
}

size_t Documented(std::span<const CommandEntry> commands) {
  size_t count = 0;
  for (const CommandEntry& command : commands) count += command.signature && command.summary;
  return count;
}

}  // namespace

std::string CommandReference(std::span<const LibraryTable* const> libraries) {
  size_t total = 0;
  size_t documented = 0;
  for (const LibraryTable* library : libraries) {
    total += library->commands.size();
    documented += Documented(library->commands);
  }
  std::string out =
      "# Script commands\n\n"
      "Made from the command tables of `src/lib/<library>/library_table.cpp` by\n"
      "`cmake --build <build> --target commands_doc`; do not edit by hand. Command names are\n"
      "case-insensitive. In a signature, `[...]` holds optional arguments (`= x`: the default),\n"
      "`...` stands for more of the same, and results are named before `=`.\n\n";
  out += std::to_string(total) + " commands in " + std::to_string(libraries.size()) +
         " libraries, " + std::to_string(documented) + " with a signature and summary.\n";
  for (const LibraryTable* library : libraries) {
    out += "\n## " + std::string(library->name) + "\n\n";
    if (library->commands.empty()) {
      out += "No commands yet.\n";
      continue;
    }
    out += "| Command | Signature | Summary |\n|---|---|---|\n";
    for (const CommandEntry& command : library->commands) {
      out += "| " + Cell(command.name) + " | ";
      if (command.signature) out += "`" + Cell(command.signature) + "`";
      out += " | " + Cell(command.summary) + " |\n";
    }
  }
  return out;
}

}  // namespace tembrovia
