/*
 * Keeps, for each VM runtime, a map from object type to the finder that type's library registered,
 * and turns a script argument into the key a finder reads. RegisterPictureFinder has to run for a
 * type before FindPicture can answer for it; until then FindPicture returns ERR_WRONGUSAGE for
 * that type.
 */
#include "lib/brush/picture_finder.h"

#include <map>

#include "lib/core/runtime.h"

namespace tembrovia {
namespace {

struct PictureFinders : LibraryData {
  std::map<int32_t, PictureFinder> byType;
};

}  // namespace

ErrorCode ReadPictureKey(VMState* state, int32_t type, int i, PictureKey& key) {
  // Resets the key first, so a reused key keeps no earlier name or named flag.
  key = {};
  // Only layers take a string or a number; every other type reads an identifier, and ReadObjectId
  // raises on a bad one.
  if (type != kTypeLayer) {
    key.id = ReadObjectId(state, i);
    return ERR_NONE;
  }
  if (Type(state, i) == TagString) {
    size_t length = 0;
    const char* text = ToLString(state, i, &length);
    key.name.assign(text, length);
    key.named = true;
    return ERR_NONE;
  }
  if (Type(state, i) != TagNumber) return ERR_STRORNUM;
  key.id = ReadObjectId(state, i);
  return ERR_NONE;
}

void RegisterPictureFinder(VMState* state, int32_t type, PictureFinder finder) {
  // Registering the same type again replaces its earlier finder.
  Runtime(state).Data<PictureFinders>().byType[type] = finder;
}

ErrorCode FindPicture(VMState* state, int32_t type, const PictureKey& key, int32_t frame,
                      int32_t output, PictureRef& out) {
  const auto& finders = Runtime(state).Data<PictureFinders>().byType;
  auto found = finders.find(type);
  if (found == finders.end()) return ERR_WRONGUSAGE;
  return found->second(state, key, frame, output, out);
}

}  // namespace tembrovia
