#include "text/freetype_library.h"

#include <memory>

namespace tembrovia::text {
namespace {

struct LibraryDone {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};

}  // namespace

FT_Library SharedFreeTypeLibrary() {
  static const std::unique_ptr<FT_LibraryRec_, LibraryDone> library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return std::unique_ptr<FT_LibraryRec_, LibraryDone>(lib);
  }();
  return library.get();
}

}  // namespace tembrovia::text
