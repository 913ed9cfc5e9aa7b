// The inbuilt scalable font engine on FreeType 2.
#pragma once

#include <cstdint>
#include <memory>

#include "common/error_codes.h"
#include "text/font_record.h"
#include "text/freetype_face.h"

namespace tembrovia::text {

// Opens a face at a size, the requested size being the pixel distance from the top of the
// tallest to the bottom of the deepest Latin-1 glyph. A size below 1 is ERR_WRONGUSAGE; a
// file FreeType cannot read is ERR_OPENFONT.
ErrorCode OpenInbuiltFont(InbuiltSource source, int32_t size, std::unique_ptr<FontRecord>& out);

// FreeType's load flags for the inbuilt engine's glyphs (no auto-hinting).
int32_t InbuiltLoadFlags(bool antialias);

// The FreeType face behind a FreeType-based font record (null for other kinds).
FT_Face FreeTypeFaceOf(const FontRecord& font);
inline FT_Face InbuiltFaceOf(const FontRecord& font) { return FreeTypeFaceOf(font); }

}  // namespace tembrovia::text
