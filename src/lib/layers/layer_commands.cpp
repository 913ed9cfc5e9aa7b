// The layer commands: switching layers on and off, adding, removing, showing, hiding,
// re-ordering, naming, styling, transforming and inspecting layers.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "common/debug_output.h"
#include "common/error_state.h"
#include "common/numeric_conversion.h"
#include "gfx/bitmap/blit.h"
#include "gfx/brush/brush_shape.h"
#include "gfx/display/display_flags.h"
#include "gfx/display/position.h"
#include "layers/collision.h"
#include "layers/compose.h"
#include "layers/scaled_view.h"
#include "lib/bgpic/bgpic_data.h"
#include "lib/brush/brush_data.h"
#include "lib/brush/output_selection.h"
#include "lib/core/arguments.h"
#include "lib/core/object_id.h"
#include "lib/core/option_fields.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"
#include "lib/layers/layer_pictures.h"
#include "lib/layers/layer_style.h"
#include "lib/layers/layers_commands.h"
#include "lib/layers/layers_data.h"
#include "lib/layers/shape_layers.h"
#include "lib/text/text_data.h"
#include "lib/text/text_output.h"

namespace tembrovia {
namespace {

using layers::Layer;
using layers::Rect;

// Passed as x or y to MoveLayer, this value means "leave that coordinate as it is". Script
// arguments that are left out are turned into it.
constexpr int32_t kUseLayerPosition = 100000;

// An argument that is missing and one that is an explicit nil both count as not given.
bool Given(VMState* state, int i) { return GetTop(state) >= i && !IsNil(state, i); }

bool FlagArg(VMState* state, int i, bool fallback) {
  if (!Given(state, i)) return fallback;
  // A boolean is taken as it is; anything else must be a number, and any non-zero number means
  // true.
  return Type(state, i) == TagBoolean ? ToBoolean(state, i) : CheckNumber(state, i) != 0;
}

// Moves the pictures of one layer record to another (a style change works on a copy).
void MovePictures(Layer& from, Layer& to) {
  // All five cached pictures move together. ChangeLayer uses this to hand them to the copy and
  // back again, so no cache is rebuilt and none exists twice.
  to.contentImage = std::move(from.contentImage);
  to.transformedImage = std::move(from.transformedImage);
  to.filteredImage = std::move(from.filteredImage);
  to.borderImage = std::move(from.borderImage);
  to.shadowImage = std::move(from.shadowImage);
}

// ChangeOne and SetLayerStyle skip their flush while any layer of the stack is in a transition.
bool AnyInTransition(const LayerContext& ctx) {
  for (const auto& layer : ctx.stack->layers())
    if (layer->inTransition) return true;
  return false;
}

// Changes a layer through a copy: `change` edits the copy; on success the copy replaces the
// layer (keeping its object data), both regions are queued and a "z" is carried out. On
// failure the layer is as it was.
using LayerChange = std::function<ErrorCode(Layer&, StyleResult&)>;
ErrorCode ChangeLayer(VMState* state, const LayerContext& ctx, int32_t position,
                      const LayerChange& change) {
  Layer& old = *ctx.stack->At(position);
  std::unique_ptr<Layer> copy = CloneLayer(old);
  copy->contentImage = {};
  // The copy takes over the old layer's caches, so the change can drop them or keep them. On
  // failure they move back and the old layer is exactly as before.
  MovePictures(old, *copy);
  StyleResult result;
  if (ErrorCode e = change(*copy, result)) {
    MovePictures(*copy, old);
    return e;
  }
  // A hidden layer gives an empty rectangle, so nothing is queued for its old place.
  const Rect before = old.hidden ? Rect{} : old.Region();
  // The attachment moves only once the change has succeeded, so a failed change cannot strip it.
  copy->attachment = std::move(old.attachment);
  // The old address is kept as a value. Buttons identify a layer by its address, so
  // MoveLayerButtons re-points them from the replaced record to the new one.
  const Layer* replaced = &old;
  ctx.stack->Replace(position, std::move(copy));
  Layer& now = *ctx.stack->At(position);
  MoveLayerButtons(state, *ctx.bgpic, replaced, &now);
  // Both the old and the new region are queued: the old area is repainted without the layer and
  // the new area with it.
  QueueRect(state, before);
  if (!now.hidden) QueueRect(state, now.Region());
  // A z position from a style table is applied after the replacement, so the new record is the one
  // that moves.
  if (result.zGiven) ctx.stack->MoveTo(position, result.z);
  ReleaseFreedObjects(state);
  return ERR_NONE;
}

// One command's change of one layer, refreshed at the end.
ErrorCode ChangeOne(VMState* state, int layerArg, const LayerChange& change) {
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  int32_t position = 0;
  if (ErrorCode e = ReadLayerRef(state, layerArg, ctx, &position)) return e;
  BeginBatch(state);
  const ErrorCode e = ChangeLayer(state, ctx, position, change);
  if (!AnyInTransition(ctx)) FlushBatch(state, ctx);
  return e;
}

// Moves a layer's anchor point (100000 keeps a coordinate); relative adds to it.
void MoveLayer(Layer& layer, const LayerContext& ctx, int32_t x, int32_t y, bool relative) {
  // A relative move adds raw deltas; neither position constants nor the keep value are looked at.
  if (relative) {
    layer.x += x;
    layer.y += y;
    return;
  }
  if (x != kUseLayerPosition) {
    // For a position constant, ResolvePosition's result is the left edge, and the anchor offset is
    // added so that x stays the anchor point. For example, drawnWidth 100 with anchorX 0.5 adds
    // 50.
    layer.x = gfx::ResolvePosition(x, layer.drawnWidth, ctx.bgpic->Width(), 0, gfx::Axis::kHorizontal);
    if (gfx::IsPositionConstant(x)) layer.x += static_cast<int32_t>(layer.drawnWidth * layer.anchorX);
  }
  if (y != kUseLayerPosition) {
    layer.y = gfx::ResolvePosition(y, layer.drawnHeight, ctx.bgpic->Height(), 0, gfx::Axis::kVertical);
    if (gfx::IsPositionConstant(y)) layer.y += static_cast<int32_t>(layer.drawnHeight * layer.anchorY);
  }
}

// What the layer commands test on the display itself before switching layers.
ErrorCode CheckLayerSwitch(VMState* state, gfx::Display** out) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  // Each live asynchronous draw object counts once on its display, and no layer switch is allowed
  // while any exists.
  if (display->asyncDrawUsers > 0) return ERR_LAYERSWITCH;
  *out = display;
  return ERR_NONE;
}

// Gives the record and its picture for a brush or text object id. For an anim id it sets the error
// number to the id and returns ERR_FINDANIM. Any other type gives ERR_WRONGUSAGE.
ErrorCode FindObjectFor(VMState* state, int32_t type, ObjectId id, ObjectRecord** record,
                        const gfx::Bitmap** picture) {
  switch (type) {
    case layers::kLayerBrush: {
      BrushObject* brush = nullptr;
      if (ErrorCode e = FindBrush(state, id, Access::kRead, &brush)) return e;
      *record = brush;
      *picture = &brush->bitmap;
      return ERR_NONE;
    }
    case layers::kLayerTextObject: {
      TextObject* object = nullptr;
      if (ErrorCode e = Runtime(state).Data<TextData>().textObjects.Find(id, Access::kRead, &object))
        return e;
      *record = object;
      *picture = &object->picture.picture;
      return ERR_NONE;
    }
    case layers::kLayerAnim:
      // Anims come with their own library; until then no anim can be found.
      SetErrorNumber(id.number);
      return ERR_FINDANIM;
    default:
      return ERR_WRONGUSAGE;
  }
}

// Text objects shown by layers.
class TextObjectSource : public layers::LayerSource {
 public:
  // number and handle are copied from the counted source, so the layer reports the text object's
  // id. counted_ keeps that source, and with it the in-use count, alive for as long as this
  // wrapper lives.
  TextObjectSource(std::shared_ptr<layers::LayerSource> counted, const TextObject* object,
                   text::ConstantLookup lookup)
      : counted_(std::move(counted)), object_(object), lookup_(std::move(lookup)) {
    number = counted_->number;
    handle = counted_->handle;
  }
  // The frame is ignored; a text object has a single picture.
  const gfx::Bitmap* Picture(int32_t) const override { return &object_->picture.picture; }
  // The object's text rendered again at its own scale and angle times the display's.
  ErrorCode RenderScaled(const Layer& /*layer*/, double fx, double fy,
                         gfx::Bitmap& out) const override {
    return RenderTextScaled(object_->request, lookup_, 0, 0, object_->scaleX, object_->scaleY,
                            object_->angle, fx, fy, true, out);
  }

 private:
  std::shared_ptr<layers::LayerSource> counted_;  // holds the in-use count
  const TextObject* object_;
  text::ConstantLookup lookup_;
};

// Text objects get the wrapper, which can re-render the text when scaled; all other types use the
// plain object source.
std::shared_ptr<layers::LayerSource> SourceFor(VMState* state, int32_t type, ObjectRecord* record) {
  std::shared_ptr<layers::LayerSource> source = MakeObjectSource(state, record);
  if (type == layers::kLayerTextObject)
    return std::make_shared<TextObjectSource>(std::move(source), static_cast<TextObject*>(record),
                                              ScriptConstants(state));
  return source;
}

// The side of a collision a layer stands for.
ErrorCode LayerSide(VMState* state, const LayerContext& ctx, int arg, layers::CollisionSide& side) {
  int32_t position = 0;
  if (ErrorCode e = ReadLayerRef(state, arg, ctx, &position)) return e;
  Layer* shown = ctx.stack->At(position);
  // Layers with no object cannot take part in a collision.
  if (shown->type == layers::kLayerNoObject) return ERR_WRONGUSAGE;
  // Where each layer is scaled, layers collide where the window shows them.
  if (layers::ScaledView* output = OutputView(ctx)) {
    if (Layer* scaled = output->ViewOf(shown)) shown = scaled;
  }
  Layer& layer = *shown;
  int32_t sx = 0, sy = 0;
  const gfx::Bitmap* image = layers::ChosenImage(layer, &sx, &sy);
  // What is shown of the body (an output view draws only inside its bounds).
  const Rect body = layer.BodyRect();
  side.rect = layer.ShownRect();
  if (image) {
    // The alpha plane wins; the mask is used only when there is no alpha.
    side.mask = image->alpha ? nullptr : image->mask.get();
    side.alpha = image->alpha.get();
    side.planeX = sx + side.rect.x - body.x;
    side.planeY = sy + side.rect.y - body.y;
  }
  if (layer.clipRegion >= 0) {
    // The rectangle is cut to the clip rectangle, and the plane offset advances by the same
    // amount. For example, rect.x 60 and clipRect.x 80 give cut.x 80 and add 20 to planeX.
    const Rect cut = Intersect(side.rect, layer.clipRect);
    side.planeX += cut.x - side.rect.x;
    side.planeY += cut.y - side.rect.y;
    side.rect = cut;
    side.clipMask = layer.clipMask.get();
    side.clipX = layer.clipRect.x;
    side.clipY = layer.clipRect.y;
  }
  return ERR_NONE;
}

ErrorCode BrushSide(VMState* state, int idArg, int xArg, layers::CollisionSide& side) {
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, idArg), Access::kRead, &brush)) return e;
  const gfx::Bitmap& b = brush->bitmap;
  // The brush stands at the x and y given in arguments xArg and xArg + 1, at its full size.
  side.rect = {CheckInteger(state, xArg), CheckInteger(state, xArg + 1), b.Width(), b.Height()};
  side.alpha = b.alpha.get();
  side.mask = b.alpha ? nullptr : b.mask.get();
  return ERR_NONE;
}

Rect BoxArgs(VMState* state, int first) {
  // The four arguments are read as x, y, width and height.
  return {CheckInteger(state, first), CheckInteger(state, first + 1), CheckInteger(state, first + 2),
          CheckInteger(state, first + 3)};
}

std::string PointerText(const void* p) {
  char buffer[32];
  // The text is whatever the platform's %p format gives, cut to the 32-byte buffer.
  std::snprintf(buffer, sizeof buffer, "%p", p);
  return buffer;
}

}  // namespace

// EnableLayers()
int CmdEnableLayers(VMState* state) {
  CheckArgCount(state, 0, 0);
  gfx::Display* display = nullptr;
  if (ErrorCode e = CheckLayerSwitch(state, &display)) return e;
  // Checks run in order: an active double buffer first, then output that is redirected away from
  // the display, then shown sprites.
  if (display->doubleBuffer) return ERR_ENDDOUBLEBUFFER;
  if (display->output.kind != gfx::kOutputDisplay || display->output.pixels) return ERR_LAYERSON;
  gfx::DisplayHooks& hooks = Displays(state).hooks();
  if (hooks.spritesShown && hooks.spritesShown(*display)) return ERR_NOSPRITES;
  // If layers are already on, or there is no BGPic, only the flag is synced. Without a BGPic,
  // layers stay off.
  if (display->layersEnabled || !display->bgpic) {
    display->layersEnabled = display->bgpic != nullptr;
    return 0;
  }
  display->layersEnabled = true;
  // The true argument asks for a stack to be created if the BGPic has none.
  layers::LayerStack* stack = layers::LayerStack::Of(*display->bgpic, true);
  // What is on the display now lies under the layers; layers kept from an earlier time are
  // already part of that picture, so their background stays.
  if (stack->Count() == 0) stack->background.reset();
  LayerContext ctx{display, display->bgpic, stack, false, true};
  // EnsureBackground takes the current picture as the background when the stack has none.
  EnsureBackground(ctx);
  return 0;
}

// DisableLayers()
int CmdDisableLayers(VMState* state) {
  CheckArgCount(state, 0, 0);
  gfx::Display* display = nullptr;
  if (ErrorCode e = CheckLayerSwitch(state, &display)) return e;
  if (display->output.kind != gfx::kOutputDisplay || display->output.pixels) return ERR_LAYERSON;
  // Layers cannot be turned off while the display scales each layer, because that mode draws
  // through them.
  if (display->scaleMode() == gfx::ScaleMode::kLayer) return ERR_NODISLAYERS;
  display->layersEnabled = false;
  return 0;
}

// InsertLayer(pos, type, id, x, y[, hidden])
int CmdInsertLayer(VMState* state) {
  CheckArgCount(state, 5, 6);
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  const int32_t pos = CheckInteger(state, 1);
  const int32_t type = CheckInteger(state, 2);
  const ObjectId id = ReadObjectId(state, 3);
  const int32_t x = CheckInteger(state, 4), y = CheckInteger(state, 5);
  const bool hidden = FlagArg(state, 6, false);
  // The type is checked before the position, so a bad type is ERR_WRONGUSAGE even when pos is
  // negative.
  if (type != layers::kLayerBrush && type != layers::kLayerAnim && type != layers::kLayerTextObject)
    return ERR_WRONGUSAGE;
  if (pos < 0) return ERR_INVINSERT;
  ObjectRecord* record = nullptr;
  const gfx::Bitmap* picture = nullptr;
  if (ErrorCode e = FindObjectFor(state, type, id, &record, &picture)) return e;
  // An object whose picture has no pixels cannot be shown as a layer.
  if (!picture->pixels) return ERR_LOCKBMAP;
  auto layer = std::make_unique<Layer>();
  layer->type = type;
  layer->source = SourceFor(state, type, record);
  // The object's id is recorded here, and Undo matches it later.
  layer->undoNumber = record->number;
  layer->undoHandle = record->handle;
  layer->width = picture->Width();
  layer->height = picture->Height();
  layer->hidden = hidden;
  // Geometry is computed first, so drawnWidth and drawnHeight are known when MoveLayer resolves
  // position constants.
  if (ErrorCode e = layers::UpdateGeometry(*layer)) return e;
  layer->x = kUseLayerPosition;
  MoveLayer(*layer, ctx, x, y, false);
  // Position 0 becomes -1, the same value CreateLayer passes to AddLayer.
  return AddLayer(state, ctx, std::move(layer), pos == 0 ? -1 : pos);
}

// RemoveLayer(layer)
int CmdRemoveLayer(VMState* state) {
  CheckArgCount(state, 1, 1);
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = LayerArgument(state, 1, ctx, &position)) return e;
  // A layer used by an asynchronous draw cannot be removed.
  if (ctx.stack->At(position)->asyncDraw) return ERR_REMADLAYER;
  BeginBatch(state);
  RemoveLayerAt(state, ctx, position, false);
  FlushBatch(state, ctx);
  return 0;
}

// ShowLayer(layer[, x, y])
int CmdShowLayer(VMState* state) {
  CheckArgCount(state, 1, 3);
  // The layer moves only when x or y is given; a missing coordinate is kept through the keep
  // value.
  const bool move = Given(state, 2) || Given(state, 3);
  const int32_t x = Given(state, 2) ? CheckInteger(state, 2) : kUseLayerPosition;
  const int32_t y = Given(state, 3) ? CheckInteger(state, 3) : kUseLayerPosition;
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    layer.hidden = false;
    if (move) {
      LayerContext ctx;
      // ChangeOne does not hand its context to the change, so the lambda reads the current layers
      // again for MoveLayer.
      CurrentLayers(state, ctx);
      MoveLayer(layer, ctx, x, y, false);
    }
    return ERR_NONE;
  });
}

// HideLayer(layer)
int CmdHideLayer(VMState* state) {
  CheckArgCount(state, 1, 1);
  return ChangeOne(state, 1, [](Layer& layer, StyleResult&) -> ErrorCode {
    layer.hidden = true;
    return ERR_NONE;
  });
}

// Exchanges two positions; refreshes the union of both regions when both lie on the BGPic.
ErrorCode SwapPositions(VMState* state, const LayerContext& ctx, int32_t a, int32_t b) {
  // Swapping a position with itself changes nothing. Otherwise the regions are taken before the
  // swap, and a refresh happens only when both touch the BGPic area. If one layer lies fully off
  // the BGPic, nothing is refreshed.
  if (a == b) return ERR_NONE;
  const Rect ra = ctx.stack->At(a)->Region(), rb = ctx.stack->At(b)->Region();
  ctx.stack->Swap(a, b);
  const Rect area{0, 0, ctx.bgpic->Width(), ctx.bgpic->Height()};
  if (!Intersect(ra, area).Empty() && !Intersect(rb, area).Empty()) {
    RefreshRect(state, ctx, layers::UnionRect(ra, rb));
  }
  return ERR_NONE;
}

// SwapLayers(layer1, layer2)
int CmdSwapLayers(VMState* state) {
  CheckArgCount(state, 2, 2);
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  int32_t a = 0, b = 0;
  if (ErrorCode e = ReadLayerRef(state, 1, ctx, &a)) return e;
  if (ErrorCode e = ReadLayerRef(state, 2, ctx, &b)) return e;
  // Here naming the same layer twice is an error, although SwapPositions itself would accept it.
  if (a == b) return ERR_WRONGUSAGE;
  return SwapPositions(state, ctx, a, b);
}

// LayerToFront(layer), LayerToBack(layer)
static int ToEnd(VMState* state, bool front) {
  CheckArgCount(state, 1, 1);
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = LayerArgument(state, 1, ctx, &position)) return e;
  // This is a swap, not a move: the layer at the front or back takes the named layer's old
  // position. A layer already at that end gives a == b and does nothing.
  return SwapPositions(state, ctx, position, front ? ctx.stack->Count() : 1);
}
int CmdLayerToFront(VMState* state) { return ToEnd(state, true); }
int CmdLayerToBack(VMState* state) { return ToEnd(state, false); }

// SetLayerZPos(layer, pos)
int CmdSetLayerZPos(VMState* state) {
  CheckArgCount(state, 2, 2);
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = LayerArgument(state, 1, ctx, &position)) return e;
  const int32_t target = CheckInteger(state, 2);
  // Negative targets and the current position are refused; anything else is left to MoveTo. The
  // region taken before the move is refreshed only when MoveTo reports a change.
  if (target < 0 || target == position) return ERR_WRONGUSAGE;
  const Rect region = ctx.stack->At(position)->Region();
  if (ctx.stack->MoveTo(position, target)) RefreshRect(state, ctx, region);
  return 0;
}

// SetLayerName(layer, name)
int CmdSetLayerName(VMState* state) {
  CheckArgCount(state, 2, 2);
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = LayerArgument(state, 1, ctx, &position)) return e;
  const std::string name(CheckString(state, 2));
  // Names are limited to 255 bytes.
  if (name.size() >= 256) return ERR_NAMETOOLONG;
  const int32_t owner = ctx.stack->FindNamePosition(name);
  // A name that is unused gives position 0. Giving a layer the name it already has is allowed.
  if (owner != 0 && owner != position) return ERR_NAMEUSED;
  ctx.stack->At(position)->name = name;
  ctx.stack->changed = true;
  return 0;
}

// found = LayerExists(name)
int CmdLayerExists(VMState* state) {
  CheckArgCount(state, 1, 1);
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  PushNumber(state, ctx.stack->FindNamePosition(CheckString(state, 1)) != 0 ? 1 : 0);
  return 1;
}

// pos, name = GetLayerAtPos(x, y)
int CmdGetLayerAtPos(VMState* state) {
  CheckArgCount(state, 2, 2);
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  const int32_t x = CheckInteger(state, 1), y = CheckInteger(state, 2);
  // Where each layer is scaled, the point is looked for where the window shows the layers.
  layers::ScaledView* output = OutputView(ctx);
  // The result 0 means no layer is at the point, and an empty name is pushed with it.
  const int32_t position = output ? output->LayerAt(*ctx.stack, x, y) : ctx.stack->LayerAt(x, y);
  PushNumber(state, position);
  PushStringView(state, position ? std::string_view(ctx.stack->At(position)->name) : "");
  return 2;
}

// Undo(type[, id, level = 1, quiet = 0])
int CmdUndo(VMState* state) {
  CheckArgCount(state, 1, 4);
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  const int32_t type = CheckInteger(state, 1);
  const ObjectId id = Given(state, 2) ? ReadObjectId(state, 2) : ObjectId{};
  const int32_t level = OptInteger(state, 3, 1);
  const bool quiet = FlagArg(state, 4, false);
  int32_t seen = 0;
  // The search walks from the front (the highest position) down. level counts matches from the
  // front, so level 2 removes the second match from the front. No match returns 0 without an
  // error.
  for (int32_t position = ctx.stack->Count(); position >= 1; --position) {
    const Layer& layer = *ctx.stack->At(position);
    if (layer.type != type || layer.undoNumber != id.number || layer.undoHandle != id.handle)
      continue;
    if (++seen != level) continue;
    // The matching layer is used by an asynchronous draw, so the search stops with an error
    // instead of going on to the next match.
    if (layer.asyncDraw) return ERR_REMADLAYER;
    BeginBatch(state);
    RemoveLayerAt(state, ctx, position, quiet);
    FlushBatch(state, ctx);
    break;
  }
  return 0;
}

// FreeLayers([keep = 1])
int CmdFreeLayers(VMState* state) {
  CheckArgCount(state, 0, 1);
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  const bool keep = FlagArg(state, 1, true);
  // A single layer used by an asynchronous draw stops the whole command before anything is
  // removed.
  for (const auto& layer : ctx.stack->layers())
    if (layer->asyncDraw) return ERR_REMADLAYER;
  // Keeping the picture is refused while layer work is selected on a BGPic that is not shown.
  if (keep && ctx.layerWork && !ctx.onDisplay) return ERR_WRONGUSAGE;
  if (keep && ctx.onDisplay && ctx.display->back) {
    // The composed picture becomes the picture under the (now no) layers.
    RefreshAllLayers(state, ctx);
    std::unique_ptr<gfx::PixelBuffer> copy;
    const gfx::PixelBuffer& shown = *ctx.display->back;
    // If the copy cannot be allocated, the background stays as it was, but the layers are still
    // removed.
    if (gfx::CreatePixelBuffer(shown.width, shown.height, copy) == ERR_NONE) {
      gfx::BltBitMap(shown, 0, 0, copy.get(), 0, 0, shown.width, shown.height);
      ctx.stack->background = std::move(copy);
    }
  }
  while (ctx.stack->Count() > 0) RemoveLayerAt(state, ctx, ctx.stack->Count(), true);
  // With keep, nothing is refreshed, because the background already holds the composed picture.
  if (!keep) RefreshAllLayers(state, ctx);
  return 0;
}

// NextFrame(layer[, x, y, frame]) and ModifyLayerFrames(layer, frames[, pos]): anim layers.
int CmdNextFrame(VMState* state) {
  CheckArgCount(state, 1, 4);
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = LayerArgument(state, 1, ctx, &position)) return e;
  Layer& layer = *ctx.stack->At(position);
  if (layer.type != layers::kLayerAnim || !layer.source) return ERR_NOANMLAYER;
  // A source that reports no frames counts as one frame.
  const int32_t count = std::max(layer.source->FrameCount(), 1);
  int32_t frame = OptInteger(state, 4, 0);
  if (frame == 0) {
    // Frame 0 means the next frame, wrapping around at the end. With 3 frames, stored frame 2
    // becomes frame 1 and stored frame 0 becomes frame 2. Frame -1 means the last frame.
    frame = layer.frame + 1 >= count ? 1 : layer.frame + 2;
  } else if (frame == -1) {
    frame = count;
  } else if (frame < 1 || frame > count) {
    return ERR_ANIMFRAME;
  }
  const int32_t x = Given(state, 2) ? CheckInteger(state, 2) : kUseLayerPosition;
  const int32_t y = Given(state, 3) ? CheckInteger(state, 3) : kUseLayerPosition;
  return ChangeOne(state, 1, [&](Layer& l, StyleResult&) -> ErrorCode {
    l.frame = frame - 1;
    l.DropTransformed();
    MoveLayer(l, ctx, x, y, false);
    return layers::UpdateGeometry(l);
  });
}

int CmdModifyLayerFrames(VMState* state) {
  CheckArgCount(state, 2, 3);
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = LayerArgument(state, 1, ctx, &position)) return e;
  if (ctx.stack->At(position)->type != layers::kLayerAnim) return ERR_NOANMLAYER;
  return ERR_NOANMLAYER;  // anim layers come with the anim library
}

// CreateLayer(x, y, width, height[, table])
int CmdCreateLayer(VMState* state) {
  CheckArgCount(state, 4, 5);
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  const int32_t x = CheckInteger(state, 1), y = CheckInteger(state, 2);
  const int32_t w = CheckInteger(state, 3), h = CheckInteger(state, 4);
  double color = 0;
  int32_t frames = 0;
  bool mask = false, alpha = false, clear = false;
  if (Given(state, 5)) {
    CheckTable(state, 5);
    OptFieldNumber(state, 5, "color", &color);
    OptFieldInteger(state, 5, "frames", &frames);
    double n = 0;
    if (OptFieldNumber(state, 5, "mask", &n)) mask = n != 0;
    if (OptFieldNumber(state, 5, "alphachannel", &n)) alpha = n != 0;
    if (OptFieldNumber(state, 5, "clear", &n)) clear = n != 0;
  }
  // A mask and an alpha channel cannot both be asked for, and a negative frame count is refused.
  if (frames < 0 || (mask && alpha)) return ERR_WRONGUSAGE;
  if (frames > 0) return ERR_FINDANIM;  // anims come with the anim library
  // At most 2^28 pixels are allowed, and the product is taken in 64 bits so it cannot overflow.
  // 16384x16384 is allowed; 16385x16384 is refused.
  if (w < 1 || h < 1 || int64_t{w} * h > (int64_t{1} << 28)) return ERR_BADDIMENSIONS;
  gfx::Bitmap picture;
  if (ErrorCode e = gfx::CreatePixelBuffer(w, h, picture.pixels)) return e;
  // Only the low 24 bits of the colour are used; any top byte is dropped.
  gfx::FillRectangle(*picture.pixels, 0, 0, w, h, TruncToLow32(color) & 0xFFFFFF);
  if (mask) {
    if (ErrorCode e = gfx::CreateMaskPlane(w, h, true, picture.mask)) return e;
    // With clear, the plane stays as CreateMaskPlane made it. Otherwise every bit is set, so the
    // whole layer is visible.
    if (!clear)
      for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col) picture.mask->Set(col, row, true);
  }
  if (alpha) {
    if (ErrorCode e = gfx::CreateAlphaPlane(w, h, true, picture.alpha)) return e;
    // With clear, the alpha plane stays as created. Otherwise every value is 255.
    if (!clear)
      for (int32_t row = 0; row < h; ++row) std::fill_n(picture.alpha->Row(row), w, uint8_t{255});
  }
  // The anonymous brush belongs to the layer: the layer holds the picture itself.
  auto layer = std::make_unique<Layer>();
  // The layer has no source, so it is not tied to any brush id and Undo cannot match it by one.
  layer->type = layers::kLayerBrush;
  layer->contentImage = std::move(picture);
  layer->width = w;
  layer->height = h;
  if (ErrorCode e = layers::UpdateGeometry(*layer)) return e;
  MoveLayer(*layer, ctx, x, y, false);
  return AddLayer(state, ctx, std::move(layer), -1);
}

// SelectLayer(layer[, mode, frame, flag])
int CmdSelectLayer(VMState* state) {
  CheckArgCount(state, 1, 4);
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = LayerArgument(state, 1, ctx, &position)) return e;
  Layer& layer = *ctx.stack->At(position);
  if (layer.asyncDraw) return ERR_RENDERADLAYER;
  // Anim layers must name a frame in argument 3, and every other layer type must not.
  if (layer.type == layers::kLayerAnim) {
    if (!Given(state, 3)) return ERR_MISSINGPARAMTR;
  } else if (Given(state, 3)) {
    return ERR_NOANMLAYER;
  }
  const int32_t mode = OptInteger(state, 2, kSelModeNormal);
  // Only normal and combo selection modes are accepted.
  if (mode != kSelModeNormal && mode != kSelModeCombo) return ERR_WRONGUSAGE;
  // The layer's picture becomes a brush of the layer's own, which is then selected.
  BrushObject* brush = nullptr;
  if (ErrorCode e = MakeLayerBrush(state, ctx, layer, &brush)) return e;
  SelectTarget target;
  target.objectType = kTypeBrush;
  target.record = brush;
  target.kind = gfx::kOutputBrush;
  target.bitmap = &brush->bitmap;
  target.combo = mode == kSelModeCombo;
  target.alphaOnlySet = FlagArg(state, 4, false);
  return SelectOutput(state, target);
}

// SetLayerStyle(layer1, table1[, layer2, table2, ...])
int CmdSetLayerStyle(VMState* state) {
  CheckArgCount(state, 2, 0);
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  const int top = GetTop(state);
  // The arguments must come in layer and table pairs. An odd count fails before any layer is
  // touched.
  if (top % 2) return ERR_MISSINGPARAMTR;
  BeginBatch(state);
  ErrorCode error = ERR_NONE;
  // The loop stops at the first error. Layers changed before that keep their changes, because each
  // ChangeLayer commits on its own. The batch is still flushed.
  for (int i = 1; i + 1 <= top && !error; i += 2) {
    int32_t position = 0;
    if ((error = ReadLayerRef(state, i, ctx, &position))) break;
    CheckTable(state, i + 1);
    error = ChangeLayer(state, ctx, position, [&](Layer& layer, StyleResult& result) -> ErrorCode {
      return ReadLayerStyle(state, i + 1, ctx, layer, true, result);
    });
  }
  if (!AnyInTransition(ctx)) FlushBatch(state, ctx);
  return error;
}

// table = GetLayerStyle(layer)
int CmdGetLayerStyle(VMState* state) {
  CheckArgCount(state, 1, 1);
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = ReadableLayerArgument(state, 1, ctx, &position)) return e;
  PushLayerStyle(state, ctx, position);
  return 1;
}

// SetLayerTransparency(layer, level)
int CmdSetLayerTransparency(VMState* state) {
  CheckArgCount(state, 2, 2);
  // The level is clamped rather than refused, so 300 becomes 255 and -5 becomes 0.
  const int32_t level = std::clamp(CheckInteger(state, 2), 0, 255);
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    layer.style.transparency = level;
    return ERR_NONE;
  });
}

// SetLayerLight(layer, colour, level), SetLayerTint(layer, colour, level)
int CmdSetLayerTint(VMState* state) {
  CheckArgCount(state, 3, 3);
  const uint32_t color = TruncToLow32(CheckNumber(state, 2)) & 0xFFFFFF;
  const int32_t level = std::clamp(CheckInteger(state, 3), 0, 255);
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    layer.style.tintColor = color;
    layer.style.tint = level;
    // Dropping the filtered cache makes the tint apply at the next draw.
    layer.DropFiltered();
    return ERR_NONE;
  });
}

// Applies a new transform block to a layer copy; a matrix that cannot be applied fails.
static ErrorCode SetTransform(Layer& layer, const layers::LayerTransform& t) {
  // The matrix is tested together with the layer's size. An unusable result leaves the copy
  // untouched, and ChangeLayer then restores the layer.
  if (!layers::IsUsableMatrix(layers::EffectiveMatrix(t, layer.width, layer.height)))
    return ERR_WRONGUSAGE;
  layer.transform = t;
  layer.DropTransformed();
  return layers::UpdateGeometry(layer);
}

// A size argument: pixels, or a factor as a percentage string ("50%"); *factor is 0 for pixels.
static ErrorCode ReadSizeArg(VMState* state, int i, int32_t* pixels, double* factor) {
  const NumberOrPercent v = CheckNumberOrPercent(state, i, std::nullopt, true);
  // Non-finite values are refused.
  if (!std::isfinite(v.value)) return ERR_WRONGUSAGE;
  // A percentage gives a factor, which must be above 0. A pixel count must lie between 1 and
  // kMaxTransformSide and is truncated, so 10.7 becomes 10.
  if (v.relative) {
    if (v.value <= 0) return ERR_BADDIMENSIONS;
    *factor = v.value;
    *pixels = 0;
    return ERR_NONE;
  }
  if (v.value < 1 || v.value > gfx::kMaxTransformSide) return ERR_BADDIMENSIONS;
  *pixels = static_cast<int32_t>(v.value);
  *factor = 0;
  return ERR_NONE;
}

// ScaleLayer(layer, width, height[, smooth])
int CmdScaleLayer(VMState* state) {
  CheckArgCount(state, 3, 4);
  int32_t w = 0, h = 0;
  double fw = 0, fh = 0;
  if (ErrorCode e = ReadSizeArg(state, 2, &w, &fw)) return e;
  if (ErrorCode e = ReadSizeArg(state, 3, &h, &fh)) return e;
  const bool smoothGiven = Given(state, 4);
  const bool smooth = FlagArg(state, 4, false);
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    layers::LayerTransform t = layer.transform;
    // Clearing matrixSet makes a scale replace any matrix set by TransformLayer. A side given in
    // pixels keeps a factor of 1; a side given as a factor has width or height 0.
    t.matrixSet = false;
    t.width = w;
    t.height = h;
    t.scaleX = fw > 0 ? fw : 1;
    t.scaleY = fh > 0 ? fh : 1;
    // When the smoothing argument is left out, the previous transform's smoothing is kept.
    if (smoothGiven) t.smooth = smooth;
    return SetTransform(layer, t);
  });
}

// RotateLayer(layer, angle[, smooth])
int CmdRotateLayer(VMState* state) {
  CheckArgCount(state, 2, 3);
  double angle = CheckNumber(state, 2);
  if (!std::isfinite(angle)) return ERR_WRONGUSAGE;
  // The angle is normalised into 0 to 360, so -90 becomes 270 and 725 becomes 5.
  angle = std::fmod(angle, 360.0);
  if (angle < 0) angle += 360;
  const bool smoothGiven = Given(state, 3);
  const bool smooth = FlagArg(state, 3, false);
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    layers::LayerTransform t = layer.transform;
    t.matrixSet = false;
    t.rotate = angle;
    if (smoothGiven) t.smooth = smooth;
    return SetTransform(layer, t);
  });
}

// TransformLayer(layer, sx, rx, ry, sy[, smooth])
int CmdTransformLayer(VMState* state) {
  CheckArgCount(state, 5, 6);
  const gfx::Matrix2 m{CheckNumber(state, 2), CheckNumber(state, 3), CheckNumber(state, 4),
                       CheckNumber(state, 5)};
  // Zeros on the diagonal are refused along with any matrix that is not usable.
  if (m.m0 == 0 || m.m3 == 0 || !layers::IsUsableMatrix(m)) return ERR_WRONGUSAGE;
  const bool smoothGiven = Given(state, 6);
  const bool smooth = FlagArg(state, 6, false);
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    // A fresh transform drops any earlier scale or rotation; only the smoothing can carry over.
    layers::LayerTransform t;
    t.matrix = m;
    t.matrixSet = true;
    t.smooth = smoothGiven ? smooth : layer.transform.smooth;
    return SetTransform(layer, t);
  });
}

// SetLayerAnchor(layer, ax, ay)
int CmdSetLayerAnchor(VMState* state) {
  CheckArgCount(state, 3, 3);
  const double ax = CheckNumber(state, 2), ay = CheckNumber(state, 3);
  // The conditions are written as negations so that NaN fails both range tests.
  if (!(ax >= 0 && ax <= 1) || !(ay >= 0 && ay <= 1)) return ERR_WRONGUSAGE;
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    // The top-left corner stays fixed while the anchor point is recomputed. For example, Left()
    // 50, drawnWidth 200 and ax 0.25 give x 100.
    const int32_t left = layer.Left(), top = layer.Top();
    layer.anchorX = ax;
    layer.anchorY = ay;
    layer.x = left + static_cast<int32_t>(layer.drawnWidth * ax);
    layer.y = top + static_cast<int32_t>(layer.drawnHeight * ay);
    return ERR_NONE;
  });
}

// SetLayerFilter(layer, filters)
int CmdSetLayerFilter(VMState* state) {
  CheckArgCount(state, 2, 2);
  // Only a table or the number 0 is accepted; 0 restores the default filters.
  if (!IsTable(state, 2)) {
    if (Type(state, 2) != TagNumber || ToNumber(state, 2) != 0) return ERR_WRONGUSAGE;
  }
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    // A failing table read returns before the copied style is stored, so layer.style is untouched.
    layers::LayerStyle style = layer.style;
    if (IsTable(state, 2)) {
      if (ErrorCode e = ReadFilterTable(state, 2, style)) return e;
    } else {
      style.filters = layers::LayerStyle::DefaultFilters();
    }
    layer.style = style;
    layer.DropFiltered();
    return ERR_NONE;
  });
}

// TranslateLayer(layer, dx, dy)
int CmdTranslateLayer(VMState* state) {
  CheckArgCount(state, 3, 3);
  const int32_t dx = CheckInteger(state, 2), dy = CheckInteger(state, 3);
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    layer.x += dx;
    layer.y += dy;
    return ERR_NONE;
  });
}

// SetLayerShadow(layer, on[, colour, radius, size, dir, sigma])
int CmdSetLayerShadow(VMState* state) {
  CheckArgCount(state, 2, 7);
  layers::ShadowStyle s;
  s.on = FlagArg(state, 2, false);
  s.color = Given(state, 3) ? TruncToLow32(CheckNumber(state, 3)) : 0x80000000u;
  s.radius = OptNumber(state, 4, 5);
  s.size = OptInteger(state, 5, 4);
  s.dir = OptInteger(state, 6, 3);
  s.sigma = Given(state, 7) ? CheckNumber(state, 7) : s.radius / 3;
  // Values are checked only when the shadow is turned on. Turning it off accepts anything. The
  // direction must be 0 to 7, and the radius at least 1.
  if (s.on && (s.size < 0 || !(s.radius >= 1) || !(s.sigma > 0) || !std::isfinite(s.radius) ||
               !std::isfinite(s.sigma) || s.dir < 0 || s.dir > 7))
    return ERR_WRONGUSAGE;
  LayerContext ctx;
  int32_t position = 0;
  if (ErrorCode e = LayerArgument(state, 1, ctx, &position)) return e;
  // Turning off a shadow that is already off returns without changing or refreshing anything. The
  // layer argument has still been checked by then.
  if (!s.on && !ctx.stack->At(position)->style.shadow.on) return 0;
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    // Turning the shadow off stores a default ShadowStyle, so the values given are not kept.
    layer.style.shadow = s.on ? s : layers::ShadowStyle{};
    layer.DropDecorations();
    return ERR_NONE;
  });
}

// SetLayerBorder(layer, on[, colour = 0, size = 2])
int CmdSetLayerBorder(VMState* state) {
  CheckArgCount(state, 2, 4);
  layers::BorderStyle b;
  b.on = FlagArg(state, 2, false);
  b.color = Given(state, 3) ? TruncToLow32(CheckNumber(state, 3)) : 0;
  b.size = OptInteger(state, 4, 2);
  // When the border is on, its size must be positive.
  if (b.on && b.size <= 0) return ERR_WRONGUSAGE;
  return ChangeOne(state, 1, [&](Layer& layer, StyleResult&) -> ErrorCode {
    layer.style.border = b.on ? b : layers::BorderStyle{};
    layer.DropDecorations();
    return ERR_NONE;
  });
}

// hit = Collision(type, ...)
int CmdCollision(VMState* state) {
  // Only the type is checked first; each case then demands its own exact argument count.
  CheckArgCount(state, 1, 0);
  const int32_t type = CheckInteger(state, 1);
  layers::CollisionSide a, b;
  switch (type) {
    case 14:  // #BOX
      CheckArgCount(state, 9, 9);
      a.rect = BoxArgs(state, 2);
      b.rect = BoxArgs(state, 6);
      break;
    case 3:  // #BRUSH
      CheckArgCount(state, 7, 7);
      if (ErrorCode e = BrushSide(state, 2, 3, a)) return e;
      if (ErrorCode e = BrushSide(state, 5, 6, b)) return e;
      break;
    case 46:  // #BRUSH_VS_BOX
      CheckArgCount(state, 8, 8);
      if (ErrorCode e = BrushSide(state, 2, 3, a)) return e;
      b.rect = BoxArgs(state, 5);
      break;
    case 22:    // #LAYER
    case 47: {  // #LAYER_VS_BOX
      // #LAYER needs two layers. #LAYER_VS_BOX needs a layer and four box values.
      CheckArgCount(state, type == 22 ? 3 : 6, type == 22 ? 3 : 6);
      LayerContext ctx;
      if (ErrorCode e = CurrentLayers(state, ctx)) return e;
      if (ErrorCode e = LayerSide(state, ctx, 2, a)) return e;
      if (type == 22) {
        if (ErrorCode e = LayerSide(state, ctx, 3, b)) return e;
      } else {
        const Rect box = BoxArgs(state, 3);
        // When the display scales each layer, LayerSide works in output pixels, so the box is
        // scaled into them too. With factor 0.4, a box at (10, 10) of width 1 becomes (4, 4) of
        // width max(1, 0) = 1.
        const double fx = ctx.display->scaleMode() == gfx::ScaleMode::kLayer ? ctx.display->scaleFactorX : 1;
        const double fy = ctx.display->scaleMode() == gfx::ScaleMode::kLayer ? ctx.display->scaleFactorY : 1;
        // A box of some size keeps at least a pixel on a smaller output.
        auto side = [](int32_t v, double f) { return v < 1 ? v : std::max(1, static_cast<int>(v * f)); };
        b.rect = {static_cast<int>(box.x * fx), static_cast<int>(box.y * fy), side(box.width, fx),
                  side(box.height, fy)};
      }
      break;
    }
    case 32:    // #SPRITE
    case 48:    // #SPRITE_VS_BOX: sprites come with their own library
      // Sprite tests fail with ERR_FINDSPRITE, and argument 2 is set as the error number.
      SetErrorNumber(CheckInteger(state, 2));
      return ERR_FINDSPRITE;
    default:
      return ERR_WRONGUSAGE;
  }
  // Pushes 1 or 0 according to SidesCollide.
  PushNumber(state, layers::SidesCollide(a, b) ? 1 : 0);
  return 1;
}

// DumpLayers([view = 0])
int CmdDumpLayers(VMState* state) {
  CheckArgCount(state, 0, 1);
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  const int32_t view = OptInteger(state, 1, 0);
  // Views 0, 1 and 2 are accepted. Only view 2 reads the output view, so 0 and 1 print the same
  // thing.
  if (view < 0 || view > 2) return ERR_WRONGUSAGE;
  const BgPicObject* owner = FindShownBgPic(state, ctx.bgpic);
  if (ctx.layerWork) {
    // While layer work is selected, the BGPic reported is the selected record rather than the
    // shown one.
    if (OutputSelection* s = ActiveSelection(state)) owner = static_cast<const BgPicObject*>(s->record);
  }
  char line[640];
  std::snprintf(line, sizeof line, "LAYER SYSTEM INFO - BGPIC: %d (%s)\nsizeof(vxLayer): %d\nLayers: %d\n",
                owner ? owner->number : 0, PointerText(owner ? owner->handle : nullptr).c_str(),
                static_cast<int>(sizeof(Layer)), ctx.stack->Count());
  std::string text = line;
  // The output view differs from the script's only where each layer is scaled.
  layers::ScaledView* output = view == 2 ? OutputView(ctx) : nullptr;
  for (int32_t position = 1; position <= ctx.stack->Count(); ++position) {
    const Layer& origin = *ctx.stack->At(position);
    const Layer* scaled = output ? output->ViewOf(&origin) : nullptr;
    const Layer& l = scaled ? *scaled : origin;
    // Scaled sizes come from the original size times the view's factor and are truncated. For
    // example, width 101 at factor 0.5 gives 50.
    const int32_t width = scaled ? static_cast<int32_t>(origin.width * output->FactorX()) : l.width;
    const int32_t height =
        scaled ? static_cast<int32_t>(origin.height * output->FactorY()) : l.height;
    const std::string name(layers::ObjectTypeName(l.type));
    const int32_t number = l.source ? l.source->number : 0;
    const void* handle = l.source ? l.source->handle : nullptr;
    // snprintf cuts any line longer than the 640-byte buffer. The name is also limited to 255
    // characters first.
    std::snprintf(line, sizeof line,
                  "(%d) %s #%d (%s / \"%s\") - X: %d (%d) - Y: %d (%d) - Width: %d (%d) - Height: "
                  "%d (%d) - Visible: %d\n",
                  position, name.c_str(), number, PointerText(handle).c_str(),
                  origin.name.substr(0, 255).c_str(), l.x, l.Left(), l.y, l.Top(), width,
                  l.drawnWidth, height, l.drawnHeight, l.hidden ? 0 : 1);
    text += line;
  }
  // The whole report is written in one call after every layer line is built.
  DebugWriteText(text);
  return 0;
}

}  // namespace tembrovia
