// Pictures of other object types for the commands that take an object type (SelectMask,
// SelectAlphaChannel, GetBrushLink, ConvertToBrush, CreatePointer): each library that owns
// pictures registers a finder at its start-up, so the brush library needs to know none of
// them. Brushes, BGPics and layers register theirs; anims (a frame of one) and sprites are to
// register theirs with their libraries, and until then are types without pictures.
#pragma once

#include <cstdint>
#include <string>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "lib/core/object_id.h"
#include "lib/core/object_record.h"
#include "vm/api.h"

namespace tembrovia {

// How the script named the object: an identifier; a layer by its position (the number) or
// its name.
struct PictureKey {
  ObjectId id;
  std::string name;
  bool named = false;
};

// Argument i as the key of an object of `type`: a layer takes a number or a string
// (ERR_STRORNUM for anything else), other objects an identifier (raising as ReadObjectId).
ErrorCode ReadPictureKey(VMState* state, int32_t type, int i, PictureKey& key);

struct PictureRef {
  ObjectRecord* record = nullptr;  // what is drawn into; null for a picture made to be read
  gfx::Bitmap* bitmap = nullptr;
  gfx::Bitmap made;  // a picture the finder made (a layer as it is shown); `bitmap` points here
};

// What the picture is wanted for: reading it (kReadPicture), or drawing into it as this
// output kind (gfx::OutputKind: pixels, mask or alpha channel). A finder refuses what may not
// be drawn into (vector pictures, a BGPic shown by a display ...).
constexpr int32_t kReadPicture = 0;
using PictureFinder = ErrorCode (*)(VMState* state, const PictureKey& key, int32_t frame,
                                    int32_t output, PictureRef& out);

void RegisterPictureFinder(VMState* state, int32_t type, PictureFinder finder);

// ERR_WRONGUSAGE for a type without pictures (or whose library is not there yet).
ErrorCode FindPicture(VMState* state, int32_t type, const PictureKey& key, int32_t frame,
                      int32_t output, PictureRef& out);
inline ErrorCode FindPicture(VMState* state, int32_t type, ObjectId id, int32_t frame,
                             int32_t output, PictureRef& out) {
  return FindPicture(state, type, PictureKey{id, {}, false}, frame, output, out);
}

}  // namespace tembrovia
