// Inline format tags in text: [b], [i], [u], [color=c], [shadow=c,s,d], [edge=c,s] and their
// closing forms; "[[" and "]]" stand for the brackets themselves.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error_codes.h"
#include "text/text_style.h"

namespace tembrovia::text {

// Looks a constant name (without its "#") up; false when there is no such constant.
using ConstantLookup = std::function<bool(std::string_view name, double& value)>;

// A stretch of text that is drawn in one style.
struct StyledPiece {
  std::string text;
  RunStyle style;
};

// Cuts text into pieces at its tags. Any tag error aborts with its code: ERR_TEXTSYNTAX,
// ERR_UNKTEXTFMT, ERR_TEXTARG, ERR_SQBRACKETCLOSE, ERR_VALUEEXPECTED or ERR_WRONGUSAGE.
// Empty pieces are left out.
ErrorCode ParseTextTags(std::string_view text, const RunStyle& start, const ConstantLookup& lookup,
                        std::vector<StyledPiece>& out);

}  // namespace tembrovia::text
