// Writes the command reference made from the command tables, or checks a file against it.
//   commands_doc <file>           writes the reference to <file>
//   commands_doc --check <file>   exit status 1 when <file> differs (it names the target)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "lib/core/command_reference.h"

int main(int argc, char** argv) {
  using namespace tembrovia;
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::cerr << "usage: commands_doc [--check] <file>\n";
    return 2;
  }
  const std::string path = argv[argc - 1];
  const std::string reference = CommandReference(LibraryOrder());
  if (check) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (in && text.str() == reference) return 0;
    std::cerr << path << " is not the reference the command tables make: run\n"
              << "  cmake --build <build> --target commands_doc\nand commit the file.\n";
    return 1;
  }
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << reference;
    if (!out.flush()) {
      std::cerr << "commands_doc: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::cerr << "commands_doc: cannot replace " << path << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
