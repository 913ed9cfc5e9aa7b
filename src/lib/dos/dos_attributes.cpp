// GetAttribute for open files: the mode constant given to OpenFile. Directories answer only
// #ATTRCOUNT, which the dispatcher counts.
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"
#include "lib/core/object_id.h"
#include "lib/dos/dos_objects.h"

namespace tembrovia {
namespace {

int AnswerFile(VMState* state, int32_t attribute) {
  FileHandle* file = nullptr;
  if (ErrorCode error = FindFileHandle(state, 2, &file)) return error;
  if (attribute != kAttrMode) return ERR_UNKNOWNATTR;
  PushNumber(state, file->ModeConstant());
  return 1;
}

}  // namespace

void RegisterDosAttributes(VMState* state) { RegisterAttributeKind(state, kTypeFile, AnswerFile); }

}  // namespace tembrovia
