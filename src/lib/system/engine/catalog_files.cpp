/*
 * Finds and reads the user's catalog by trying each search path for the user's language in order
 * and parsing the first file that reads.
 */
#include "lib/system/engine/catalog_files.h"

#include <string>

#include "files/file_namespace.h"
#include "files/whole_file.h"
#include "lib/system/engine/user_locale.h"

namespace tembrovia {

std::optional<Catalog> LoadCatalog(std::string_view name) {
  const std::string program_dir = DefaultFileNamespace().ProgramDirectory();
  for (const std::string& path : CatalogSearchPaths(name, UserLanguage(), program_dir)) {
    std::string bytes;
    const ErrorCode error = ReadWholeFile(path, bytes);
    if (error == ERR_READFILE) continue;  // not there: the next path
    // Any other read error ends the search instead of trying later paths, so a file that exists
    // but fails to read yields no catalog.
    if (error) return std::nullopt;
    return Catalog::FromBytes(std::move(bytes));
  }
  return std::nullopt;
}

}  // namespace tembrovia
