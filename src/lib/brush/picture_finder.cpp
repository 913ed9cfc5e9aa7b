#include "lib/brush/picture_finder.h"

#include <map>

#include "lib/core/runtime.h"

namespace tembrovia {
namespace {

struct PictureFinders : LibraryData {
  std::map<int32_t, PictureFinder> byType;
};

}  // namespace

void RegisterPictureFinder(VMState* state, int32_t type, PictureFinder finder) {
  Runtime(state).Data<PictureFinders>().byType[type] = finder;
}

ErrorCode FindPicture(VMState* state, int32_t type, ObjectId id, int32_t frame, bool forOutput,
                      PictureRef& out) {
  const auto& finders = Runtime(state).Data<PictureFinders>().byType;
  auto found = finders.find(type);
  if (found == finders.end()) return type == kTypeLayer ? ERR_NOLAYERS : ERR_WRONGUSAGE;
  return found->second(state, id, frame, forOutput, out);
}

}  // namespace tembrovia
