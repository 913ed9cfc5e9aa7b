// The file a loader failed on, in its error: the "%s" argument of a message that names the
// file (it cannot be read, its format is unknown, its data is damaged).
#pragma once

#include <string_view>

#include "common/error_codes.h"

namespace tembrovia {

// Whether code's message names a file with its "%s" (pictures, sounds, anims).
bool NamesFile(ErrorCode code);

// For a loader that failed with `code` on the file the script named `name`: fills the
// error's "%s" argument with the name as given when code's message names a file, and
// returns code. Any other code keeps the argument it came with (an option's name, say);
// ERR_NONE passes through. Called once per loader family, where the loader returns.
ErrorCode NameFileInError(ErrorCode code, std::string_view name);

}  // namespace tembrovia
