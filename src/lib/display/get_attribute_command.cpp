// GetAttribute: questions about objects of every kind. Displays answer here; the other kinds
// answer #ATTRCOUNT from their object lists until their libraries add their own rows.
#include <cstdint>
#include <map>

#include "lib/core/arguments.h"
#include "lib/core/object_id.h"
#include "lib/core/object_registry.h"
#include "lib/display/attribute_constants.h"
#include "lib/display/display_commands.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

constexpr int32_t kLastObjectType = 56;

// The kinds whose libraries answer for themselves (RegisterAttributeKind).
struct AttributeKinds : LibraryData {
  std::map<int32_t, AttributeAnswer> byType;
};

int32_t Flag(const gfx::Display& d, uint32_t flag) { return (d.flags & flag) ? 1 : 0; }

// The answers that are one number, from the display record.
std::optional<double> DisplayNumber(gfx::DisplaySystem& system, const gfx::Display& d,
                                    int32_t attribute) {
  const PixelRect screen = system.windows().DesktopBounds();
  switch (attribute) {
    case kAttrWidth: return d.width;
    case kAttrHeight: return d.height;
    case kAttrMaxWidth: return screen.width - d.border.left - d.border.right;
    case kAttrMaxHeight: return screen.height - d.border.top - d.border.bottom;
    case kAttrBgPic: return d.bgpicId;
    case kAttrLayers: return 0;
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
    case kAttrPointer: return -1;
    case kAttrState: return d.state;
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
    case kAttrAlphaIntensity: return system.alphaIntensity < 0 ? 255 : system.alphaIntensity;
    case kAttrLayersOn: return d.layersEnabled ? 1 : 0;
    case kAttrOrientation: return d.orientation;
    case kAttrKeyboard: return d.keyboard;
    default: return std::nullopt;
  }
}

int DisplayAttribute(VMState* state, int32_t attribute) {
  DisplayLibraryData& data = DisplayData(state);
  if (attribute == kAttrCount) {
    size_t count = 0;
    data.list.ForEach([&count](DisplayObject&) { ++count; });
    PushNumber(state, static_cast<double>(count));
    return 1;
  }
  const ObjectId id = ReadObjectId(state, 2);
  gfx::Display* display = nullptr;
  if (id.number == 0 && !id.is_handle()) {
    display = CurrentDisplay(state);
    if (!display) return ERR_FINDDISPLAY;
    Displays(state).Sync(*display);
  } else if (ErrorCode e = FindDisplay(state, id, &display)) {
    return e;
  }
  gfx::DisplaySystem& system = Displays(state);
  if (attribute == kAttrTitle) {
    PushStringView(state, display->title);
    return 1;
  }
  if (attribute == kAttrOutputDevice) {
    int32_t kind = display->output.kind, object = display->output.objectId;
    if (display->doubleBuffer) {
      kind = kTypeDoubleBuffer;
      object = 0;
    } else if (kind == gfx::kOutputDisplay) {
      object = display->number;
    }
    PushNumber(state, kind);
    PushNumber(state, object);
    PushNumber(state, 0);
    return 3;
  }
  if (std::optional<double> value = DisplayNumber(system, *display, attribute)) {
    PushNumber(state, *value);
    return 1;
  }
  return ERR_UNKNOWNATTR;
}

}  // namespace

void RegisterAttributeKind(VMState* state, int32_t type, AttributeAnswer answer) {
  Runtime(state).Data<AttributeKinds>().byType[type] = answer;
}

// GetAttribute(type, id, attribute[, extra])
int CmdGetAttribute(VMState* state) {
  CheckArgCount(state, 2, 4);
  const int32_t type = CheckInteger(state, 1);
  // Without an id the attribute is the second argument (#ATTRCOUNT needs none).
  const int32_t attribute = IsNone(state, 3) ? CheckInteger(state, 2) : CheckInteger(state, 3);
  if (type < 1 || type > kLastObjectType) return ERR_WRONGUSAGE;
  if (type == kTypeDisplay) {
    if (IsNone(state, 3) && attribute != kAttrCount) return ERR_MISSINGPARAMTR;
    return DisplayAttribute(state, attribute);
  }
  const auto& kinds = Runtime(state).Data<AttributeKinds>().byType;
  if (auto kind = kinds.find(type); kind != kinds.end() && attribute != kAttrCount) {
    if (IsNone(state, 3)) return ERR_MISSINGPARAMTR;
    return kind->second(state, attribute);
  }
  if (attribute == kAttrCount) {
    size_t count = 0;
    for (ObjectListBase* list : Runtime(state).objects().lists()) {
      if (list->type() != type) continue;
      for (const auto& record : list->records()) count += record->release_pending ? 0 : 1;
    }
    PushNumber(state, static_cast<double>(count));
    return 1;
  }
  return ERR_UNKNOWNATTR;
}

}  // namespace tembrovia
