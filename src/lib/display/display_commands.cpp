// Creating, freeing, opening, closing and selecting displays, and changing their attributes.
#include "lib/display/display_commands.h"

#include <algorithm>

#include "common/error_state.h"

#include "lib/core/arguments.h"
#include "lib/core/object_id.h"
#include "lib/display/display_attributes.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// Regions reaching outside the display are cut to it, keeping at least one pixel.
std::vector<PixelRect> CutRegions(const std::vector<PixelRect>& regions, int32_t w, int32_t h) {
  // ReadRegions keeps x and y non-negative, so w - r.x is at least 1 and the clamp bounds stay
  // ordered. On a 100x50 display, {x = 120, y = 10, width = 30, height = 80} becomes x 99, y 10,
  // width 1, height 40.
  std::vector<PixelRect> cut;
  for (PixelRect r : regions) {
    r.x = std::min(r.x, w - 1);
    r.y = std::min(r.y, h - 1);
    r.width = std::clamp(r.width, 1, w - r.x);
    r.height = std::clamp(r.height, 1, h - r.y);
    cut.push_back(r);
  }
  return cut;
}

void ApplyScaleMode(gfx::Display& display, int32_t mode) {
  // Both scale bits are cleared first, so mode 0 turns scaling off and modes 1 and 2 each set only
  // their own bit.
  display.flags &= ~uint32_t{gfx::kFlagAutoScale | gfx::kFlagLayerScale};
  if (mode == 1) display.flags |= gfx::kFlagAutoScale;
  if (mode == 2) {
    // Layer scaling draws every layer scaled, so it needs layers.
    display.flags |= gfx::kFlagLayerScale;
    display.layersEnabled = true;
  }
}

// What the two commands share: flags, position, scale settings, regions and title.
void ApplyCommonAttributes(gfx::Display& display, const DisplayAttributes& a) {
  // Clear bits win over set bits, and set bits win over the bits already there. The scale mode is
  // applied afterwards, so its bits are what remain.
  display.flags = (display.flags | a.setFlags) & ~a.clearFlags;
  if (a.scaleMode) ApplyScaleMode(display, *a.scaleMode);
  if (a.x) display.x = *a.x;
  if (a.y) display.y = *a.y;
  if (a.scaleWidth) display.scaleWidthSetting = *a.scaleWidth;
  if (a.scaleHeight) display.scaleHeightSetting = *a.scaleHeight;
  if (a.title) display.title = *a.title;
}

void ApplyRegions(gfx::Display& display, const DisplayAttributes& a) {
  // Regions are cut against the display's size at the moment of the call, so callers apply them
  // after width and height are final.
  if (a.dragRegions) display.dragRegions = CutRegions(*a.dragRegions, display.width, display.height);
  if (a.sizeRegions) display.sizeRegions = CutRegions(*a.sizeRegions, display.width, display.height);
}


gfx::Display* Current(VMState* state) { return CurrentDisplay(state); }

// The BGPic named by the "bgpic" key, found through the bgpic library's hook.
ErrorCode FindShownBgPic(gfx::DisplaySystem& system, const DisplayAttributes& a, gfx::BGPic** out) {
  *out = nullptr;
  // With no bgpic key, this succeeds with *out null, and callers use the display's own picture. A
  // missing hook counts as not found, and the error carries the number.
  if (!a.bgpic) return ERR_NONE;
  if (system.hooks().findBgPic) *out = system.hooks().findBgPic(*a.bgpic);
  if (*out) return ERR_NONE;
  SetErrorNumber(*a.bgpic);
  return ERR_FINDBGPIC;
}

}  // namespace

bool OptFlagArgument(VMState* state, int i, bool fallback) {
  // Absent or Nil gives the fallback and a boolean is used as it is; anything else must be a
  // number (CheckNumber raises otherwise) and is true when it is not 0.
  if (IsNone(state, i) || IsNil(state, i)) return fallback;
  if (Type(state, i) == TagBoolean) return ToBoolean(state, i);
  return CheckNumber(state, i) != 0;
}

// CreateDisplay(id or Nil[, attributes])
int CmdCreateDisplay(VMState* state) {
  CheckArgCount(state, 1, 2);
  const NewObjectId id = ReadNewObjectId(state, 1);
  DisplayAttributes a;
  // Attributes are read with the create-only keys allowed and against a default fill, since a new
  // display has no fill yet.
  if (!IsNone(state, 2) && !IsNil(state, 2)) {
    CheckTable(state, 2);
    if (ErrorCode e = ReadDisplayAttributes(state, 2, true, gfx::FillDescription{}, a)) return e;
  }
  DisplayLibraryData& data = DisplayData(state);
  gfx::DisplaySystem& system = Displays(state);
  // A new display of the current one's number takes its place as the current display.
  bool replacesCurrent = false;
  // The old display's status is checked before the new object is added, while the old one is still
  // found under this number.
  if (!id.automatic) {
    DisplayObject* old = data.list.Find(ObjectId{id.number, nullptr});
    replacesCurrent = old && &old->display == system.current();
  }
  auto object = std::make_unique<DisplayObject>();
  gfx::Display& display = object->display;
  display.number = id.automatic ? 0 : id.number;
  ApplyCommonAttributes(display, a);
  // The layers key also turns layersEnabled on; scalemode 2 may already have done so in
  // ApplyCommonAttributes.
  display.layersEnabled = display.layersEnabled || (a.setFlags & gfx::kFlagLayers);
  display.backdrop = a.private1;
  display.onTop = a.private2;
  gfx::BGPic* shown = nullptr;
  // The bgpic is looked up before the size check, so an unknown number fails before a bad size
  // does.
  if (ErrorCode e = FindShownBgPic(system, a, &shown)) return e;
  if (a.width) display.width = *a.width;
  if (a.height) display.height = *a.height;
  // The size is checked once both optional sides are in; each given side has already passed the
  // at-least-one-pixel test.
  if (ErrorCode e = CheckDisplaySize(display.width, display.height)) return e;
  if (a.fill) display.fill = *a.fill;
  ApplyRegions(display, a);
  // Either the named BGPic is shown or the display's own picture is built from its fill. On
  // failure the object has not entered the list, so the unique_ptr frees it.
  if (ErrorCode e = shown ? system.ShowBgPic(display, shown, *a.bgpic) : system.MakeOwnBgPic(display)) {
    return e;
  }

  // PrepareNew runs before Add, so a failure there leaves the list and the display system
  // untouched.
  if (ErrorCode e = data.list.PrepareNew(state, id)) return e;
  DisplayObject& added = data.list.Add(id, std::move(object));
  system.Add(added.display);
  // The first display created becomes current, and so does one that replaces the current display.
  if (!system.current() || replacesCurrent) system.SetCurrent(&added.display);
  return PushCreated(state, added, id);
}

// FreeDisplay(id)
int CmdFreeDisplay(VMState* state) {
  CheckArgCount(state, 1, 1);
  const ObjectId id = ReadObjectId(state, 1);
  DisplayLibraryData& data = DisplayData(state);
  DisplayObject* object = nullptr;
  if (ErrorCode e = data.list.Find(id, Access::kModify, &object)) return e;
  // The current display, one used for asynchronous drawing, and one with satellites cannot be
  // freed, each with its own error. Without a display system the current-display check is skipped.
  if (data.system && &object->display == data.system->current()) return ERR_FREEADISPLAY;
  if (object->display.asyncDrawUsers > 0) return ERR_ADFFREEDISP;
  if (object->display.satellites > 0) return ERR_SATFREEDISP;
  return data.list.Free(state, id);
}

// OpenDisplay(id[, noactivate])
int CmdOpenDisplay(VMState* state) {
  CheckArgCount(state, 1, 2);
  gfx::Display* display = nullptr;
  if (ErrorCode e = FindDisplay(state, ReadObjectId(state, 1), &display)) return e;
  const bool noActivate = OptFlagArgument(state, 2, false);
  // Opening a display that is already open is refused.
  if (display->IsOpen()) return ERR_WRONGUSAGE;
  if (ErrorCode e = Displays(state).Open(*display, !noActivate)) return e;
  // Only an activating open makes the display current.
  if (!noActivate) Displays(state).SetCurrent(display);
  return 0;
}

// CloseDisplay(id)
int CmdCloseDisplay(VMState* state) {
  CheckArgCount(state, 1, 1);
  gfx::Display* display = nullptr;
  if (ErrorCode e = FindDisplay(state, ReadObjectId(state, 1), &display)) return e;
  if (!display->IsOpen()) return ERR_WRONGUSAGE;
  // A display with videos attached cannot be closed.
  if (display->videosAttached > 0) return ERR_VIDATTACHED;
  Displays(state).Close(*display);
  return 0;
}

// SelectDisplay(id[, noactivate])
int CmdSelectDisplay(VMState* state) {
  CheckArgCount(state, 1, 2);
  gfx::Display* display = nullptr;
  if (ErrorCode e = FindDisplay(state, ReadObjectId(state, 1), &display)) return e;
  const bool noActivate = OptFlagArgument(state, 2, false);
  gfx::DisplaySystem& system = Displays(state);
  // Selecting makes the display current even when it is closed.
  system.SetCurrent(display);
  // Only an open display has a window to bring to the front.
  if (!noActivate && display->IsOpen()) system.Raise(*display);
  return 0;
}

// ActivateDisplay(id[, flag])
int CmdActivateDisplay(VMState* state) {
  CheckArgCount(state, 1, 2);
  gfx::Display* display = nullptr;
  if (ErrorCode e = FindDisplay(state, ReadObjectId(state, 1), &display)) return e;
  // The flag is still read, so an argument of the wrong type raises.
  OptFlagArgument(state, 2, false);  // no effect on this platform
  return Displays(state).Raise(*display);
}

// SetTitle(text)
int CmdSetTitle(VMState* state) {
  CheckArgCount(state, 1, 1);
  const std::string title(CheckString(state, 1));
  gfx::Display* display = Current(state);
  if (!display) return ERR_FINDDISPLAY;
  return Displays(state).SetTitle(*display, title);
}

// MoveDisplay(x, y)
int CmdMoveDisplay(VMState* state) {
  CheckArgCount(state, 2, 2);
  const int32_t x = CheckInteger(state, 1), y = CheckInteger(state, 2);
  gfx::Display* display = Current(state);
  if (!display) return ERR_FINDDISPLAY;
  return Displays(state).Move(*display, x, y);
}

// HideDisplay()
int CmdHideDisplay(VMState* state) {
  CheckArgCount(state, 0, 0);
  gfx::Display* display = Current(state);
  if (!display) return ERR_FINDDISPLAY;
  Displays(state).Sync(*display);
  return Displays(state).Minimise(*display);
}

// ShowDisplay()
int CmdShowDisplay(VMState* state) {
  CheckArgCount(state, 0, 0);
  gfx::Display* display = Current(state);
  if (!display) return ERR_FINDDISPLAY;
  Displays(state).Sync(*display);
  return Displays(state).Restore(*display);
}

// SetDisplayAttributes(table)
int CmdSetDisplayAttributes(VMState* state) {
  CheckArgCount(state, 1, 1);
  CheckTable(state, 1);
  // Only the current display is changed; without one the command fails before the table is read.
  gfx::Display* display = Current(state);
  if (!display) return ERR_FINDDISPLAY;
  gfx::DisplaySystem& system = Displays(state);
  system.Sync(*display);
  DisplayAttributes a;
  // Reading with create off ignores the hidden, layers and private keys; fill keys change the
  // display's current fill.
  if (ErrorCode e = ReadDisplayAttributes(state, 1, false, display->fill, a)) return e;
  gfx::BGPic* shown = nullptr;
  if (ErrorCode e = FindShownBgPic(system, a, &shown)) return e;
  if (a.title) {
    if (ErrorCode e = system.SetTitle(*display, *a.title)) return e;
  }
  if (shown) {
    if (ErrorCode e = system.ShowBgPic(*display, shown, *a.bgpic)) return e;
  }
  // The fill or size is remade only when the display shows the picture it made itself, not a BGPic
  // shown on it.
  const bool ownPicture = display->ownBgpic && display->bgpic == display->ownBgpic.get();
  if (ownPicture && (a.fill || a.width || a.height)) {
    // The display's own picture is made again from its (new) fill at its (new) size.
    if (ErrorCode e = CheckDisplaySize(a.width.value_or(display->width),
                                       a.height.value_or(display->height)))
      return e;
    // The old values are kept so that a failing MakeOwnBgPic leaves the display as it was.
    const gfx::FillDescription oldFill = display->fill;
    const int32_t oldW = display->width, oldH = display->height;
    if (a.fill) display->fill = *a.fill;
    if (a.width) display->width = *a.width;
    if (a.height) display->height = *a.height;
    if (ErrorCode e = system.MakeOwnBgPic(*display)) {
      display->fill = oldFill;
      display->width = oldW;
      display->height = oldH;
      return e;
    }
  }
  // Common attributes and regions come after any resize, so regions are cut to the new size.
  ApplyCommonAttributes(*display, a);
  ApplyRegions(*display, a);
  if (ErrorCode e = system.ApplyScale(*display, true)) return e;
  // The move runs when x or y was given and uses the display's full position, so the coordinate
  // not given keeps its value.
  if (a.x || a.y) system.Move(*display, display->x, display->y);
  if (ErrorCode e = system.ApplyWindowStyle(*display)) return e;
  // Redrawing comes last, after the scale, position and window style are in place.
  system.RefreshAll(*display);
  return 0;
}

}  // namespace tembrovia
