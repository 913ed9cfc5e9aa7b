/*
 * Decides which error codes name a file and, for those, stores the failing file's name as the
 * error's text.
 */
#include "common/load_error.h"

#include "common/error_state.h"
#include "common/format_error.h"

namespace tembrovia {

bool NamesFile(ErrorCode code) { return IsFileNameCode(code) || code == ERR_OPENANIM; }

ErrorCode NameFileInError(ErrorCode code, std::string_view name) {
  if (NamesFile(code)) SetErrorText(name);
  return code;
}

}  // namespace tembrovia
