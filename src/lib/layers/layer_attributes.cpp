// GetAttribute for layers: the id is a layer's position or name in the current BGPic.
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"
#include "lib/layers/layers_data.h"
#include "lib/layers/shape_layers.h"
#include "lib/text/text_data.h"

namespace tembrovia {
namespace {

// Argument 2 names the layer. text is non-null only when the layer's content is text, and the
// string and font answers below depend on that.
int AnswerLayer(VMState* state, int32_t attribute) {
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = ReadableLayerArgument(state, 2, ctx, &position)) return e;
  const layers::Layer& layer = *ctx.stack->At(position);
  const auto* text = dynamic_cast<const TextContent*>(layer.content.get());
  // The first switch answers string and font attributes and returns. Every other attribute falls
  // through to the numeric switch.
  switch (attribute) {
    case kAttrText:
      PushStringView(state, text ? std::string_view(text->request.text) : std::string_view());
      return 1;
    case kAttrGroup:
      PushStringView(state, "");  // no command sets a group
      return 1;
    case kAttrFontAscender:
    case kAttrFontDescender:
    case kAttrFontName:
    case kAttrFontSize:
    case kAttrFontScalable:
    case kAttrFontAA:
      // The font the layer's text was rendered with.
      if (!text || !text->request.style.font) return ERR_NOTXTLAYER;
      return AnswerFont(state, *text->request.style.font, attribute);
    default:
      break;
  }
  double value = 0;
  switch (attribute) {
    case kAttrWidth: value = layer.drawnWidth; break;
    case kAttrHeight: value = layer.drawnHeight; break;
    case kAttrLayers: value = ctx.stack->Count(); break;
    case kAttrXPos: value = layer.x; break;
    case kAttrYPos: value = layer.y; break;
    case kAttrType: value = layer.type; break;
    case kAttrVisible: value = layer.hidden ? 0 : 1; break;
    // A layer without a source counts as having one frame.
    case kAttrNumFrames: value = layer.source ? layer.source->FrameCount() : 1; break;
    // Frames are stored from 0 and reported from 1, so stored frame 0 is reported as 1.
    case kAttrCurFrame: value = layer.frame + 1; break;
    case kAttrLayerId:
    // Both answer the stack position. Position 1 is the back and Count() is the front, as
    // LayerToBack and LayerToFront use them.
    case kAttrZPos: value = position; break;
    case kAttrFrameDelay: value = 0; break;
    // The raw positions are the top-left corner, while XPos and YPos are the anchor point.
    case kAttrRawXPos: value = layer.Left(); break;
    case kAttrRawYPos: value = layer.Top(); break;
    case kAttrRawWidth: value = layer.width; break;
    case kAttrRawHeight: value = layer.height; break;
    // Only attributes named in one of the two switches are answered.
    default: return ERR_UNKNOWNATTR;
  }
  PushNumber(state, value);
  return 1;
}

}  // namespace

void RegisterLayerAttributes(VMState* state) { RegisterAttributeKind(state, kTypeLayer, AnswerLayer); }

}  // namespace tembrovia
