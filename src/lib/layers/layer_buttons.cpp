/*
 * Answers the event library's questions about layer buttons through three hooks: which layer an
 * argument names, whether a point hits it, and its position and name. A button keeps a layer only
 * as an untyped address. LiveLayer turns that address back into a layer by searching the BGPic's
 * stack, so a removed layer stops matching instead of being reached. Hit tests use the scaled
 * output view where one exists. They check, in order, the shown rectangle, any clip rectangle and
 * clip mask, and for exact tests the alpha or mask plane of the image the layer shows.
 */
#include "lib/layers/layer_buttons.h"

#include <string>

#include "layers/compose.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"
#include "lib/layers/layers_data.h"

namespace tembrovia {
namespace {

using layers::Layer;
using layers::LayerStack;

// The layer of the shown BGPic that argument arg names.
ErrorCode FindButtonLayer(VMState* state, int arg, const void** layer) {
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  // Buttons belong to the BGPic the display shows.
  if (!ctx.onDisplay) return ERR_WRONGUSAGE;
  int32_t position = 0;
  if (ErrorCode e = ReadLayerRef(state, arg, ctx, &position)) return e;
  *layer = ctx.stack->At(position);
  return ERR_NONE;
}

// The layer itself while it is in the BGPic's stack, else null.
Layer* LiveLayer(const gfx::BGPic& bgpic, const void* layer, int32_t* position) {
  // Passing false means a lookup never creates a stack on a BGPic that has none.
  LayerStack* stack = LayerStack::Of(const_cast<gfx::BGPic&>(bgpic), false);
  if (!stack) return nullptr;
  const int32_t at = stack->PositionOf(static_cast<const Layer*>(layer));
  // Positions start at 1, so 0 means the address is no longer in this stack.
  if (at == 0) return nullptr;
  if (position) *position = at;
  return stack->At(at);
}

// Where the BGPic is shown on a display that scales each layer, the layer's output view: the
// point comes in window pixels there and is tested against what the window shows.
Layer* ShownLayer(VMState* state, const gfx::BGPic& bgpic, Layer* layer) {
  // Only the first display showing this BGPic is used; the loop always returns on that first
  // match.
  for (gfx::Display* display : Displays(state).List()) {
    if (display->bgpic != &bgpic) continue;
    LayerContext ctx{display, display->bgpic, LayerStack::Of(*display->bgpic, false), false, true};
    layers::ScaledView* output = ctx.stack ? OutputView(ctx) : nullptr;
    Layer* view = output ? output->ViewOf(layer) : nullptr;
    return view ? view : layer;
  }
  return layer;
}

bool HitButtonLayer(VMState* state, const gfx::BGPic& bgpic, const void* identity, int32_t x,
                    int32_t y, bool exact) {
  Layer* origin = LiveLayer(bgpic, identity, nullptr);
  // Hidden layers and layers with no object are never hit.
  if (!origin || origin->hidden || origin->type == layers::kLayerNoObject) return false;
  Layer* layer = ShownLayer(state, bgpic, origin);
  const layers::Rect body = layer->ShownRect();
  if (!body.Contains(x, y)) return false;
  // A clipRegion of 0 or more means a clip is set. The point must then lie inside the clip
  // rectangle, and inside the clip mask where there is one.
  if (layer->clipRegion >= 0) {
    if (!layer->clipRect.Contains(x, y)) return false;
    if (const gfx::MaskPlane* clip = layer->clipMask.get()) {
      const int32_t cx = x - layer->clipRect.x;
      const int32_t cy = y - layer->clipRect.y;
      // cx and cy cannot be negative here, because the clipRect test above has already passed.
      if (cx >= clip->width || cy >= clip->height || !clip->Get(cx, cy)) return false;
    }
  }
  if (!exact) return true;
  int32_t sx = 0, sy = 0;
  const gfx::Bitmap* image = layers::ChosenImage(*layer, &sx, &sy);
  // Without an image to test, the rectangle checks decide the hit.
  if (!image) return true;
  // These are the point's coordinates in the image plane, computed in 64 bits so the offsets
  // cannot overflow. For example, Left() 100, sx 0 and x 130 give px 30.
  const int64_t px = int64_t{sx} + x - layer->Left();
  const int64_t py = int64_t{sy} + y - layer->Top();
  if (const gfx::AlphaPlane* alpha = image->alpha.get()) {
    if (px < 0 || py < 0 || px >= alpha->width || py >= alpha->height) return false;
    return alpha->Row(static_cast<int32_t>(py))[px] != 0;
  }
  if (const gfx::MaskPlane* mask = image->mask.get()) {
    if (px < 0 || py < 0 || px >= mask->width || py >= mask->height) return false;
    return mask->Get(static_cast<int32_t>(px), static_cast<int32_t>(py));
  }
  // An image with no alpha and no mask counts as opaque everywhere inside the rectangle.
  return true;
}

bool DescribeButtonLayer(VMState* /*state*/, const gfx::BGPic& bgpic, const void* identity,
                         int32_t* position, std::string* name) {
  // position and name are written only when the layer is still in the stack. Otherwise the result
  // is false and both are left untouched.
  Layer* layer = LiveLayer(bgpic, identity, position);
  if (!layer) return false;
  *name = layer->name;
  return true;
}

}  // namespace

void InstallLayerButtonHooks(VMState* state) {
  SetLayerButtonHooks(state, LayerButtonHooks{FindButtonLayer, HitButtonLayer, DescribeButtonLayer});
}

}  // namespace tembrovia
