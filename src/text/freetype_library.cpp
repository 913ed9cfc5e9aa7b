/*
 * Creates the FreeType library once, on first call, and returns shared references to it.
 */
#include "text/freetype_library.h"

#include <memory>

namespace tembrovia::text {
FreeTypeLibrary SharedFreeTypeLibrary() {
  static const FreeTypeLibrary library = []() -> FreeTypeLibrary {
    FT_Library lib = nullptr;
    // A failed initialisation stays null for every later call.
    if (FT_Init_FreeType(&lib) != 0) return nullptr;
    return FreeTypeLibrary(lib, [](FT_Library l) { FT_Done_FreeType(l); });
  }();
  return library;
}

}  // namespace tembrovia::text
