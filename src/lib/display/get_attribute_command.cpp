// What GetAttribute answers about displays, registered with the attribute kinds.
#include <cstdint>
#include <optional>

#include "layers/layer_stack.h"
#include "lib/core/arguments.h"
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"
#include "lib/core/object_id.h"
#include "lib/display/display_commands.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// 1 when any bit of flag is set in the display's flags, else 0.
int32_t Flag(const gfx::Display& d, uint32_t flag) { return (d.flags & flag) ? 1 : 0; }

// The answers that are one number, from the display record.
std::optional<double> DisplayNumber(gfx::DisplaySystem& system, const gfx::Display& d,
                                    int32_t attribute) {
  const PixelRect screen = system.windows().DesktopBounds();
  switch (attribute) {
    case kAttrWidth: return d.width;
    case kAttrHeight: return d.height;
    // The desktop width less both side borders: 1920 - 4 - 4 gives 1912.
    case kAttrMaxWidth: return screen.width - d.border.left - d.border.right;
    case kAttrMaxHeight: return screen.height - d.border.top - d.border.bottom;
    case kAttrBgPic: return d.bgpicId;
    case kAttrLayers: {
      // The count is 0 when there is no background picture or no layer stack on it.
      const layers::LayerStack* stack = d.bgpic ? layers::LayerStack::Of(*d.bgpic, false) : nullptr;
      return stack ? stack->Count() : 0;
    }
    // The placement less the left border: a window placed at 100 with a border of 4 reports 96.
    case kAttrXPos: return system.WindowPlacement(d).x - d.border.left;
    case kAttrYPos: return system.WindowPlacement(d).y - d.border.top;
    case kAttrCursorX: return d.cursorX;
    case kAttrCursorY: return d.cursorY;
    case kAttrBorderLeft: return d.border.left;
    case kAttrBorderTop: return d.border.top;
    case kAttrBorderRight: return d.border.right;
    case kAttrBorderBottom: return d.border.bottom;
    case kAttrHostWidth: return screen.width;
    case kAttrHostHeight: return screen.height;
    case kAttrHostDepth: return system.windows().DesktopMode().depth;
    case kAttrPointer: return d.pointerNumber;  // -1: the system's own
    case kAttrState: return d.state;
    // 1 only when the display is open and its active field is set.
    case kAttrActive: return d.IsOpen() && d.active ? 1 : 0;
    case kAttrMode: return system.screenMode();
    case kAttrScaleMode: return static_cast<int32_t>(d.scaleMode());
    case kAttrScaleWidth: return d.ScaleWidth();
    case kAttrScaleHeight: return d.ScaleHeight();
    case kAttrBorderless: return Flag(d, gfx::kFlagBorderless);
    case kAttrFixed: return Flag(d, gfx::kFlagFixed);
    case kAttrSizeable: return Flag(d, gfx::kFlagSizeable);
    case kAttrNoHide: return Flag(d, gfx::kFlagNoHide);
    case kAttrNoModeSwitch: return Flag(d, gfx::kFlagNoModeSwitch);
    case kAttrNoClose: return Flag(d, gfx::kFlagNoClose);
    case kAttrMarginLeft: return d.marginLeft;
    case kAttrMarginRight: return d.marginRight;
    case kAttrDoubleBuffer: return d.doubleBuffer ? 1 : 0;
    case kAttrMaskMode: return system.maskMode;
    case kAttrAlphaIntensity: return system.alphaIntensity;
    case kAttrLayersOn: return d.layersEnabled ? 1 : 0;
    case kAttrOrientation: return d.orientation;
    case kAttrKeyboard: return d.keyboard;
    // nullopt lets DisplayAttribute try the extra answers before giving up.
    default: return std::nullopt;
  }
}

int DisplayAttribute(VMState* state, int32_t attribute) {
  const ObjectId id = ReadObjectId(state, 2);
  gfx::Display* display = nullptr;
  // Id 0 that is not a handle means the current display, synced here since FindDisplay is not used
  // for it.
  if (id.number == 0 && !id.is_handle()) {
    display = CurrentDisplay(state);
    if (!display) return ERR_FINDDISPLAY;
    Displays(state).Sync(*display);
  } else if (ErrorCode e = FindDisplay(state, id, &display)) {
    return e;
  }
  gfx::DisplaySystem& system = Displays(state);
  // Title, the pointer handle and the output device come before DisplayNumber because they push a
  // string, a userdata or three values.
  if (attribute == kAttrTitle) {
    PushStringView(state, display->title);
    return 1;
  }
  // With a pointer handle the answer is that handle; without one DisplayNumber gives
  // pointerNumber.
  if (attribute == kAttrPointer && display->pointerHandle) {
    PushLightUserdata(state, const_cast<void*>(display->pointerHandle));
    return 1;
  }
  if (attribute == kAttrOutputDevice) {
    int32_t kind = display->output.kind, object = display->output.objectId;
    // A double-buffered display reports the double-buffer type with object 0, whatever its output;
    // an output to a display reports that display's own number.
    if (display->doubleBuffer) {
      kind = kTypeDoubleBuffer;
      object = 0;
    } else if (kind == gfx::kOutputDisplay) {
      object = display->number;
    }
    PushNumber(state, kind);
    PushNumber(state, object);
    // The third value is 0; the command returns three values.
    PushNumber(state, 0);
    return 3;
  }
  if (std::optional<double> value = DisplayNumber(system, *display, attribute)) {
    PushNumber(state, *value);
    return 1;
  }
  // Ids nothing above answers go to the extra answer when one is installed, else ERR_UNKNOWNATTR.
  if (AttributeAnswer extra = DisplayExtraAttributes(state)) {
    return extra(state, attribute);
  }
  return ERR_UNKNOWNATTR;
}

}  // namespace

void RegisterDisplayAttributeKind(VMState* state) {
  RegisterAttributeKind(state, kTypeDisplay, DisplayAttribute);
}

}  // namespace tembrovia
