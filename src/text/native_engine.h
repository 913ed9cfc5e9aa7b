// The native engine: the system's fonts, found by family name through fontconfig and drawn
// with FreeType at a cell height (ascent plus descent) equal to the requested size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/error_codes.h"
#include "text/font_record.h"
#include "text/freetype_face.h"

namespace tembrovia::text {

// Opens the system face named `name` (case-insensitive). When fontconfig's best match has
// another family and the name has several words, one and then two trailing style words are
// taken as weight and slant and the rest is tried again. ERR_OPENFONT when nothing matches,
// ERR_WRONGUSAGE for a size below 1. The record's name is the face the system selected.
ErrorCode OpenNativeFont(std::string_view name, int32_t size, std::unique_ptr<FontRecord>& out);

// A TrueType file (a linked one, say) opened as a system font at a cell height.
ErrorCode OpenNativeFontFile(InbuiltSource source, int32_t size, std::unique_ptr<FontRecord>& out);

// What fontconfig selects for a family, weight (ours) and slant: its family name, file and
// face index. False when fontconfig has no match at all.
struct NativeMatch {
  std::string family;
  std::string file;
  int index = 0;
  bool familyMatches = false;  // one of the face's family names is the requested one
};
bool MatchNativeFont(std::string_view family, int32_t weight, int32_t slant, NativeMatch& out);

}  // namespace tembrovia::text
