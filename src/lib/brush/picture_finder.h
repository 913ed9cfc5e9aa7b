// Pictures of other object types for the brush commands that take an object type
// (SelectMask, SelectAlphaChannel, GetBrushLink): each library that owns pictures registers
// a finder at its start-up, so the brush library needs to know none of them.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "lib/core/object_id.h"
#include "lib/core/object_record.h"
#include "vm/api.h"

namespace tembrovia {

struct PictureRef {
  ObjectRecord* record = nullptr;
  gfx::Bitmap* bitmap = nullptr;
};

// forOutput: the picture is about to become the output device (a finder refuses what may
// not be drawn into: vector pictures, a BGPic shown by a display ...).
using PictureFinder = ErrorCode (*)(VMState* state, ObjectId id, int32_t frame, bool forOutput,
                                    PictureRef& out);

void RegisterPictureFinder(VMState* state, int32_t type, PictureFinder finder);

// ERR_WRONGUSAGE for a type without pictures (or whose library is not there yet); layers
// before their library registers them: ERR_NOLAYERS.
ErrorCode FindPicture(VMState* state, int32_t type, ObjectId id, int32_t frame, bool forOutput,
                      PictureRef& out);

}  // namespace tembrovia
