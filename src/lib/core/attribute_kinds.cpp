// The table of what every kind answers, and the per-kind answers kept per run with the
// libraries' data.
#include "lib/core/attribute_kinds.h"

#include <algorithm>
#include <array>
#include <map>

#include "lib/core/attribute_constants.h"
#include "lib/core/object_record.h"
#include "lib/core/runtime.h"

namespace tembrovia {
namespace {

// Splices the six font attribute ids into the text object, display, layer and font rows, so those
// rows share one list of font attributes. It is undefined after the last table, so the name ends
// with this file.
#define FONT_ATTRIBUTES \
  kAttrFontAscender, kAttrFontDescender, kAttrFontName, kAttrFontSize, kAttrFontScalable, kAttrFontAA

// Each array lists the attributes answered about one object of its kind. AttributeKind::Answers
// searches it linearly, so the order within an array does not affect lookup.
constexpr int32_t kBgPicAttrs[] = {kAttrWidth,  kAttrHeight,  kAttrTransparentColor, kAttrLayers,
                                   kAttrType,   kAttrHasMask, kAttrHasAlpha,         kAttrClipRegion};
constexpr int32_t kSampleAttrs[] = {kAttrType, kAttrNumFrames, kAttrDuration, kAttrPitch, kAttrPosition};
constexpr int32_t kBrushAttrs[] = {kAttrWidth,   kAttrHeight,  kAttrTransparentColor, kAttrType,
                                   kAttrHasMask, kAttrHasAlpha, kAttrHardware};
constexpr int32_t kAnimAttrs[] = {kAttrWidth,   kAttrHeight,  kAttrTransparentColor, kAttrNumFrames,
                                  kAttrHasMask, kAttrHasAlpha, kAttrFrameDelay};
constexpr int32_t kTextObjectAttrs[] = {kAttrWidth, kAttrHeight, FONT_ATTRIBUTES, kAttrText};
constexpr int32_t kDisplayAttrs[] = {
    kAttrWidth,         kAttrHeight,       kAttrMaxWidth,      kAttrMaxHeight,     kAttrBgPic,
    kAttrLayers,        kAttrXPos,         kAttrYPos,          kAttrCursorX,       kAttrCursorY,
    kAttrBorderLeft,    kAttrBorderTop,    kAttrBorderRight,   kAttrBorderBottom,  kAttrHostWidth,
    kAttrHostHeight,    kAttrHostDepth,    FONT_ATTRIBUTES,    kAttrPointer,       kAttrState,
    kAttrActive,        kAttrMode,         kAttrScaleMode,     kAttrScaleWidth,    kAttrScaleHeight,
    kAttrBorderless,    kAttrFixed,        kAttrSizeable,      kAttrNoHide,        kAttrNoModeSwitch,
    kAttrNoClose,       kAttrTitle,        kAttrMarginLeft,    kAttrMarginRight,   kAttrOutputDevice,
    kAttrDoubleBuffer,  kAttrMaskMode,     kAttrAlphaIntensity, kAttrLayersOn,     kAttrOrientation,
    kAttrKeyboard};
constexpr int32_t kLayerAttrs[] = {
    kAttrWidth,    kAttrHeight,   kAttrLayers,     kAttrXPos,   kAttrYPos,      kAttrType,
    kAttrVisible,  kAttrNumFrames, kAttrCurFrame,  kAttrLayerId, FONT_ATTRIBUTES, kAttrText,
    kAttrFrameDelay, kAttrGroup,  kAttrRawXPos,    kAttrRawYPos, kAttrRawWidth,  kAttrRawHeight,
    kAttrZPos};
constexpr int32_t kSpriteAttrs[] = {kAttrWidth,   kAttrHeight,  kAttrTransparentColor, kAttrXPos,
                                    kAttrYPos,    kAttrNumFrames, kAttrCurFrame,       kAttrHasMask,
                                    kAttrHasAlpha, kAttrOnScreen};
constexpr int32_t kMusicAttrs[] = {kAttrType,   kAttrDuration, kAttrPitch,  kAttrPosition,
                                   kAttrFormat, kAttrBitrate,  kAttrCanSeek};
constexpr int32_t kClipRegionAttrs[] = {kAttrWidth, kAttrHeight, kAttrXPos, kAttrYPos};
constexpr int32_t kPointerAttrs[] = {kAttrWidth, kAttrHeight, kAttrType};
constexpr int32_t kAsyncDrawAttrs[] = {kAttrType, kAttrNumFrames, kAttrCurFrame};
constexpr int32_t kMemoryAttrs[] = {kAttrSize};
constexpr int32_t kHandlerAttrs[] = {kAttrFunction, kAttrUserData};
constexpr int32_t kTimerAttrs[] = {kAttrDuration, kAttrFunction, kAttrUserData};
constexpr int32_t kFontAttrs[] = {FONT_ATTRIBUTES};
constexpr int32_t kFileAttrs[] = {kAttrMode};
constexpr int32_t kVideoAttrs[] = {kAttrWidth,  kAttrHeight, kAttrNumFrames, kAttrDuration, kAttrPosition,
                                   kAttrFormat, kAttrCanSeek, kAttrDriver};

#undef FONT_ATTRIBUTES

// Key of the event-handler row below. FindAttributeTable matches it like any other type value.
constexpr int32_t kTypeEventHandler = 40;

// In type order. Intervals and timeouts count their objects like every other object kind,
// although their own row names only the three per-object attributes.
constexpr std::array<AttributeKind, 27> kKinds{{
    {kTypeBgPic, ERR_FINDBGPIC, kBgPicAttrs, true},
    {kTypeSample, ERR_FINDSAMPLE, kSampleAttrs, true},
    {kTypeBrush, ERR_FINDBRUSH, kBrushAttrs, true},
    {kTypeAnim, ERR_FINDANIM, kAnimAttrs, true},
    {kTypeTextObject, ERR_FINDTEXTOBJECT, kTextObjectAttrs, true},
    {kTypeDisplay, ERR_FINDDISPLAY, kDisplayAttrs, true},
    {kTypeLayer, ERR_NONE, kLayerAttrs, false},
    {kTypeSprite, ERR_FINDSPRITE, kSpriteAttrs, true},
    {kTypeMusic, ERR_FINDMUSIC, kMusicAttrs, true},
    {kTypeClipRegion, ERR_FINDCLIPREGION, kClipRegionAttrs, true},
    {kTypePointer, ERR_FINDPOINTER, kPointerAttrs, true},
    {kTypeAsyncDraw, ERR_FINDASYNCDRAW, kAsyncDrawAttrs, true},
    {kTypeMemory, ERR_FINDMEMBLK, kMemoryAttrs, true},
    {kTypeEventHandler, ERR_NONE, kHandlerAttrs, false},
    {kTypeInterval, ERR_FINDINTERVAL, kTimerAttrs, true},
    {kTypeTimeout, ERR_FINDTIMEOUT, kTimerAttrs, true},
    {kTypeFont, ERR_FINDFONT2, kFontAttrs, true},
    {kTypeFile, ERR_FINDFILE, kFileAttrs, true},
    {kTypeDirectory, ERR_FINDDIR, {}, true},
    {kTypeVectorPath, ERR_FINDPATH, {}, true},
    {kTypeVideo, ERR_FINDVIDEO, kVideoAttrs, true},
    {kTypeMoveList, ERR_FINDMOVE, {}, true},
    {kTypeAnimStream, ERR_FINDANIMSTREAM, {}, true},
    {kTypeTimer, ERR_FINDTIMER, {}, true},
    {kTypeClient, ERR_FINDCLIENT, {}, true},
    {kTypeServer, ERR_FINDSERVER, {}, true},
    {kTypeUdpObject, ERR_FINDUDPOBJECT, {}, true},
}};

// Per-run store that the runtime keeps with the libraries' data. Libraries fill it through
// RegisterAttributeKind and RegisterDisplayAttributes, and the dispatcher reads it through
// FindAttributeKind and DisplayExtraAttributes.
struct AttributeKinds : LibraryData {
  // Keyed by type. Because registration assigns through operator[], a second registration for the
  // same type replaces the first.
  std::map<int32_t, AttributeAnswer> byType;
  // Stays null until RegisterDisplayAttributes is called, and DisplayExtraAttributes returns it as
  // it is.
  AttributeAnswer displayExtra = nullptr;
};

// Every accessor below goes through this, so they all work on the instance the runtime holds for
// this state.
AttributeKinds& Kinds(VMState* state) { return Runtime(state).Data<AttributeKinds>(); }

}  // namespace

// A linear search of the row's span. Kinds registered with an empty list, such as directories or
// servers, answer no attribute. For example, a memory block answers only kAttrSize.
bool AttributeKind::Answers(int32_t attribute) const {
  return std::find(attributes.begin(), attributes.end(), attribute) != attributes.end();
}

// Scans the 27 rows in order and returns a pointer into the static array, which stays valid for
// the whole program. A type without a row gives null. A row with an empty attribute list is still
// returned, so its notFound and counts remain available.
const AttributeKind* FindAttributeTable(int32_t type) {
  for (const AttributeKind& kind : kKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

// The whole static array as one span, in the order the rows are written.
std::span<const AttributeKind> AttributeTable() { return kKinds; }

// Overwrites any earlier answer for the same type, so the last library to register a type wins.
void RegisterAttributeKind(VMState* state, int32_t type, AttributeAnswer answer) {
  Kinds(state).byType[type] = answer;
}

// A single slot: a later call replaces the earlier answer.
void RegisterDisplayAttributes(VMState* state, AttributeAnswer answer) {
  Kinds(state).displayExtra = answer;
}

// Uses find rather than operator[], so looking up an unregistered type does not insert an empty
// entry, and it yields null.
AttributeAnswer FindAttributeKind(VMState* state, int32_t type) {
  const auto& byType = Kinds(state).byType;
  const auto found = byType.find(type);
  return found == byType.end() ? nullptr : found->second;
}

AttributeAnswer DisplayExtraAttributes(VMState* state) { return Kinds(state).displayExtra; }

}  // namespace tembrovia
