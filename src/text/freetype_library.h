// The process's one FreeType library instance, created on first use.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tembrovia::text {

// Null when FreeType cannot be initialised.
FT_Library SharedFreeTypeLibrary();

}  // namespace tembrovia::text
