/*
 * Connects BGPic records to the rest of the runtime. A picture finder resolves BGPic ids for
 * generic picture code, Shown and InUse tie freeing to the displays, and FindShownBgPic maps a
 * display's picture back to its record. InitBgPicLibrary registers the finder, the attribute
 * answers and the object list.
 */
#include "lib/bgpic/bgpic_data.h"

#include "lib/brush/brush_data.h"
#include "lib/brush/picture_finder.h"
#include "lib/core/object_registry.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

ErrorCode BgPicFinder(VMState* state, const PictureKey& key, int32_t, int32_t output,
                      PictureRef& out) {
  BgPicObject* object = nullptr;
  // Any request other than a plain read needs modify access and refuses a shown BGPic.
  const bool forOutput = output != kReadPicture;
  if (ErrorCode e = BgPicData(state).list.Find(key.id, forOutput ? Access::kModify : Access::kRead,
                                               &object)) {
    return e;
  }
  if (forOutput && object->Shown()) return ERR_SELECTBGPIC2;
  out.record = object;
  out.bitmap = &object->Picture();
  return ERR_NONE;
}

}  // namespace

bool BgPicObject::Shown() const {
  // Without a display system the BGPic counts as not shown.
  if (!displays) return false;
  for (const gfx::Display* d : displays->List()) {
    if (d->bgpic == bgpic.get()) return true;
  }
  return false;
}

bool BgPicObject::InUse() const { return users > 0 || Shown(); }

BgPicLibraryData& BgPicData(VMState* state) { return Runtime(state).Data<BgPicLibraryData>(); }

BgPicObject* FindShownBgPic(VMState* state, const gfx::BGPic* bgpic) {
  // Freed BGPics that a display still shows are release-pending and count too.
  for (const auto& record : BgPicData(state).list.records()) {
    auto* object = static_cast<BgPicObject*>(record.get());
    if (object->bgpic.get() == bgpic) return object;
  }
  return nullptr;
}

ErrorCode InitBgPicLibrary(VMState* state, LibraryRuntime& runtime) {
  RegisterPictureFinder(state, kTypeBgPic, BgPicFinder);
  RegisterBgPicAttributes(state);
  return RegisterObjectList(state, runtime.Data<BgPicLibraryData>().list);
}

}  // namespace tembrovia
