// The inbuilt scalable font engine on FreeType 2.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "common/error_codes.h"
#include "files/file_stream.h"
#include "text/font_record.h"

struct FT_FaceRec_;

namespace tembrovia::text {

// Where a face's file comes from: bytes that outlive the font (the embedded faces), or a
// stream the font takes over. `faceIndex` picks a face of a collection.
struct InbuiltSource {
  std::span<const uint8_t> memory;
  std::unique_ptr<FileStream> stream;
  long faceIndex = 0;
};

// Opens a face at a size, the requested size being the pixel distance from the top of the
// tallest to the bottom of the deepest Latin-1 glyph. A size below 1 is ERR_WRONGUSAGE; a
// file FreeType cannot read is ERR_OPENFONT.
ErrorCode OpenInbuiltFont(InbuiltSource source, int32_t size, std::unique_ptr<FontRecord>& out);

// FreeType's load flags for our glyphs, so callers can render the same glyphs themselves.
int32_t InbuiltLoadFlags(bool antialias);

// The FreeType face behind an inbuilt font record (null for other kinds).
::FT_FaceRec_* InbuiltFaceOf(const FontRecord& font);

}  // namespace tembrovia::text
