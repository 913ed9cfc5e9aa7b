// The FreeType library instance, created on first use. Every face holds a reference, so the
// library is released only after the last face, whatever order objects are destroyed in at
// program end.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace tembrovia::text {

using FreeTypeLibrary = std::shared_ptr<FT_LibraryRec_>;

// Null when FreeType cannot be initialised.
FreeTypeLibrary SharedFreeTypeLibrary();

}  // namespace tembrovia::text
