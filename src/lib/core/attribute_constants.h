// The attribute constants of GetAttribute (#ATTRWIDTH ...), one number each; the graphics
// library registers them, every library that answers for a kind uses them.
#pragma once

#include <array>

#include "lib/core/library_table.h"

namespace tembrovia {

// The enumerators count up by one from kAttrWidth, so each number is one more than the one before
// it: kAttrHeight is 2, kAttrLayers is 4, and kAttrKeyboard, the last, is 76. Every library that
// answers for a kind compares against these numbers, and they are the values the constants
// register. A new attribute therefore belongs at the end. Putting one in the middle would shift
// the number of every attribute after it.
enum Attribute : int32_t {
  // Starting at 1 keeps 0 out of the attribute numbers.
  kAttrWidth = 1, kAttrHeight, kAttrTransparentColor, kAttrLayers, kAttrType, kAttrHasMask,
  kAttrHasAlpha, kAttrClipRegion, kAttrCount, kAttrNumFrames, kAttrDuration, kAttrPitch,
  kAttrPosition, kAttrHardware, kAttrFrameDelay, kAttrText, kAttrXPos, kAttrYPos, kAttrVisible,
  kAttrCurFrame, kAttrLayerId, kAttrGroup, kAttrRawXPos, kAttrRawYPos, kAttrRawWidth,
  kAttrRawHeight, kAttrZPos, kAttrOnScreen, kAttrFormat, kAttrBitrate, kAttrCanSeek, kAttrSize,
  kAttrFunction, kAttrUserData, kAttrMode, kAttrDriver, kAttrFontAscender, kAttrFontDescender,
  kAttrFontName, kAttrFontSize, kAttrFontScalable, kAttrFontAA, kAttrMaxWidth, kAttrMaxHeight,
  kAttrBgPic, kAttrCursorX, kAttrCursorY, kAttrBorderLeft, kAttrBorderTop, kAttrBorderRight,
  kAttrBorderBottom, kAttrHostWidth, kAttrHostHeight, kAttrHostDepth, kAttrPointer, kAttrState,
  kAttrActive, kAttrScaleMode, kAttrScaleWidth, kAttrScaleHeight, kAttrBorderless, kAttrFixed,
  kAttrSizeable, kAttrNoHide, kAttrNoModeSwitch, kAttrNoClose, kAttrTitle, kAttrMarginLeft,
  kAttrMarginRight, kAttrOutputDevice, kAttrDoubleBuffer, kAttrMaskMode, kAttrAlphaIntensity,
  // The closing three are 74, 75 and 76. The trailing comma lets a new enumerator be appended on a
  // line of its own.
  kAttrLayersOn, kAttrOrientation, kAttrKeyboard,
};

// Pairs each script name, which is the constant without its "#", with its enumerator. The entries
// follow enum order, 76 entries for the 76 enumerators. Each name is the enumerator's spelling
// without the k, in capitals, so kAttrFontAA becomes ATTRFONTAA. The size is written out by hand:
// more than 76 initializers fails the build, but fewer are accepted and the remaining entries are
// filled from empty braces. The size, the enum and this table therefore have to grow together.
inline constexpr std::array<ConstantEntry, 76> kAttributeConstants{{
    {"ATTRWIDTH", nullptr, kAttrWidth}, {"ATTRHEIGHT", nullptr, kAttrHeight},
    {"ATTRTRANSPARENTCOLOR", nullptr, kAttrTransparentColor}, {"ATTRLAYERS", nullptr, kAttrLayers},
    {"ATTRTYPE", nullptr, kAttrType}, {"ATTRHASMASK", nullptr, kAttrHasMask},
    {"ATTRHASALPHA", nullptr, kAttrHasAlpha}, {"ATTRCLIPREGION", nullptr, kAttrClipRegion},
    {"ATTRCOUNT", nullptr, kAttrCount}, {"ATTRNUMFRAMES", nullptr, kAttrNumFrames},
    {"ATTRDURATION", nullptr, kAttrDuration}, {"ATTRPITCH", nullptr, kAttrPitch},
    {"ATTRPOSITION", nullptr, kAttrPosition}, {"ATTRHARDWARE", nullptr, kAttrHardware},
    {"ATTRFRAMEDELAY", nullptr, kAttrFrameDelay}, {"ATTRTEXT", nullptr, kAttrText},
    {"ATTRXPOS", nullptr, kAttrXPos}, {"ATTRYPOS", nullptr, kAttrYPos},
    {"ATTRVISIBLE", nullptr, kAttrVisible}, {"ATTRCURFRAME", nullptr, kAttrCurFrame},
    {"ATTRLAYERID", nullptr, kAttrLayerId}, {"ATTRGROUP", nullptr, kAttrGroup},
    {"ATTRRAWXPOS", nullptr, kAttrRawXPos}, {"ATTRRAWYPOS", nullptr, kAttrRawYPos},
    {"ATTRRAWWIDTH", nullptr, kAttrRawWidth}, {"ATTRRAWHEIGHT", nullptr, kAttrRawHeight},
    {"ATTRZPOS", nullptr, kAttrZPos}, {"ATTRONSCREEN", nullptr, kAttrOnScreen},
    {"ATTRFORMAT", nullptr, kAttrFormat}, {"ATTRBITRATE", nullptr, kAttrBitrate},
    {"ATTRCANSEEK", nullptr, kAttrCanSeek}, {"ATTRSIZE", nullptr, kAttrSize},
    {"ATTRFUNCTION", nullptr, kAttrFunction}, {"ATTRUSERDATA", nullptr, kAttrUserData},
    {"ATTRMODE", nullptr, kAttrMode}, {"ATTRDRIVER", nullptr, kAttrDriver},
    {"ATTRFONTASCENDER", nullptr, kAttrFontAscender},
    {"ATTRFONTDESCENDER", nullptr, kAttrFontDescender},
    {"ATTRFONTNAME", nullptr, kAttrFontName}, {"ATTRFONTSIZE", nullptr, kAttrFontSize},
    {"ATTRFONTSCALABLE", nullptr, kAttrFontScalable}, {"ATTRFONTAA", nullptr, kAttrFontAA},
    {"ATTRMAXWIDTH", nullptr, kAttrMaxWidth}, {"ATTRMAXHEIGHT", nullptr, kAttrMaxHeight},
    {"ATTRBGPIC", nullptr, kAttrBgPic}, {"ATTRCURSORX", nullptr, kAttrCursorX},
    {"ATTRCURSORY", nullptr, kAttrCursorY}, {"ATTRBORDERLEFT", nullptr, kAttrBorderLeft},
    {"ATTRBORDERTOP", nullptr, kAttrBorderTop}, {"ATTRBORDERRIGHT", nullptr, kAttrBorderRight},
    {"ATTRBORDERBOTTOM", nullptr, kAttrBorderBottom}, {"ATTRHOSTWIDTH", nullptr, kAttrHostWidth},
    {"ATTRHOSTHEIGHT", nullptr, kAttrHostHeight}, {"ATTRHOSTDEPTH", nullptr, kAttrHostDepth},
    {"ATTRPOINTER", nullptr, kAttrPointer}, {"ATTRSTATE", nullptr, kAttrState},
    {"ATTRACTIVE", nullptr, kAttrActive}, {"ATTRSCALEMODE", nullptr, kAttrScaleMode},
    {"ATTRSCALEWIDTH", nullptr, kAttrScaleWidth}, {"ATTRSCALEHEIGHT", nullptr, kAttrScaleHeight},
    {"ATTRBORDERLESS", nullptr, kAttrBorderless}, {"ATTRFIXED", nullptr, kAttrFixed},
    {"ATTRSIZEABLE", nullptr, kAttrSizeable}, {"ATTRNOHIDE", nullptr, kAttrNoHide},
    {"ATTRNOMODESWITCH", nullptr, kAttrNoModeSwitch}, {"ATTRNOCLOSE", nullptr, kAttrNoClose},
    {"ATTRTITLE", nullptr, kAttrTitle}, {"ATTRMARGINLEFT", nullptr, kAttrMarginLeft},
    {"ATTRMARGINRIGHT", nullptr, kAttrMarginRight},
    {"ATTROUTPUTDEVICE", nullptr, kAttrOutputDevice},
    {"ATTRDOUBLEBUFFER", nullptr, kAttrDoubleBuffer}, {"ATTRMASKMODE", nullptr, kAttrMaskMode},
    {"ATTRALPHAINTENSITY", nullptr, kAttrAlphaIntensity},
    {"ATTRLAYERSON", nullptr, kAttrLayersOn}, {"ATTRORIENTATION", nullptr, kAttrOrientation},
    {"ATTRKEYBOARD", nullptr, kAttrKeyboard},
}};

}  // namespace tembrovia
