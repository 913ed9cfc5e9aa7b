/*
 * Ties the layers library to the rest of the runtime: it finds the stack to work on
 * (CurrentLayers, ReadableLayers), resolves layer references, adds, removes and clones layers, and
 * redraws changed areas. Every operation takes a LayerContext naming the display, the BGPic whose
 * stack is used, and whether that BGPic is the one displayed; RefreshRect composes into the back
 * buffer only in that case, so other stacks are composed when their BGPic is shown, through
 * BgPicShown. Layers that show script objects hold them through ObjectSource, which counts as a
 * user of the record. Rectangles can be queued with BeginBatch and QueueRect and redrawn, merged,
 * by FlushBatch. InitLayersLibrary installs the hooks through which other code makes layers for
 * shown objects, text and direct draws.
 */
#include "lib/layers/layers_data.h"

#include <algorithm>
#include <cmath>

#include "common/error_state.h"
#include "gfx/bitmap/blit.h"
#include "gfx/brush/brush_shape.h"
#include "gfx/display/display_flags.h"
#include "gfx/display/position.h"
#include "layers/compose.h"
#include "layers/scaled_view.h"
#include "lib/bgpic/bgpic_data.h"
#include "lib/brush/brush_data.h"
#include "lib/brush/output_selection.h"
#include "lib/core/arguments.h"
#include "lib/core/data_items.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"
#include "lib/layers/layer_buttons.h"
#include "lib/layers/layer_pictures.h"
#include "lib/layers/shape_layers.h"
#include "lib/text/text_data.h"
#include "lib/text/text_output.h"

namespace tembrovia {
namespace {

using layers::Layer;
using layers::LayerStack;
using layers::Rect;

// An object of the script shown by layers: counts as a user of the object while it lives.
class ObjectSource : public layers::LayerSource {
 public:
  // Each instance adds one to the record's users and copies its number and handle, the pair by
  // which layers are matched to objects.
  ObjectSource(VMState* state, ObjectRecord* record)
      : state_(state), record_(record), type_(record->type) {
    ++record->users;
    number = record->number;
    handle = record->handle;
  }
  ~ObjectSource() override {
    // The count is taken back only while the record is still in a list of its type.
    if (Alive()) --record_->users;
  }
  const gfx::Bitmap* Picture(int32_t /*frame*/) const override {
    // While a layer shows it the object cannot be freed (its in-use count), so the record
    // is there whenever composition asks.
    switch (type_) {
      case kTypeBrush: return &static_cast<BrushObject*>(record_)->bitmap;
      case kTypeBgPic: return &static_cast<BgPicObject*>(record_)->Picture();
      // Types other than brush and BGPic give no picture.
      default: return nullptr;
    }
  }

 private:
  // At the end of the run the lists are freed in turn, in-use objects too: a source freed
  // after its object's list leaves the record alone.
  bool Alive() const {
    // A linear search over every record of the type, run on each destruction.
    for (const ObjectListBase* list : Runtime(state_).objects().lists()) {
      if (list->type() != type_) continue;
      for (const auto& r : list->records()) {
        if (r.get() == record_) return true;
      }
    }
    return false;
  }

  VMState* state_;
  ObjectRecord* record_;
  int32_t type_;
};

// The script's object data of a layer.
class LayerObjectData : public layers::LayerAttachment {
 public:
  explicit LayerObjectData(VMState* state) : state_(state) {}
  // The items are cleared with the state the attachment was made with.
  ~LayerObjectData() override { items.ClearAll(state_); }
  DataItems items;

 private:
  VMState* state_;
};

PixelRect DisplayArea(const gfx::Display& d) { return {0, 0, d.width, d.height}; }

// --- Hooks ---

ErrorCode FindLayerData(VMState* state, int arg, DataItems** items) {
  // Accepts a name or a number. ERR_FINDDISPLAY from CurrentLayers is reported as ERR_NOLAYERS.
  if (Type(state, arg) != TagString && Type(state, arg) != TagNumber) return ERR_STRORNUM;
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e == ERR_FINDDISPLAY ? ERR_NOLAYERS : e;
  int32_t position = 0;
  if (ErrorCode e = ReadLayerRef(state, arg, ctx, &position)) return e;
  Layer& layer = *ctx.stack->At(position);
  // Made on first use and kept with the layer; an attachment of any other kind is replaced.
  auto* data = dynamic_cast<LayerObjectData*>(layer.attachment.get());
  if (!data) {
    layer.attachment = std::make_unique<LayerObjectData>(state);
    data = static_cast<LayerObjectData*>(layer.attachment.get());
  }
  *items = &data->items;
  return ERR_NONE;
}

bool FindLayerByName(VMState* state, std::string_view name, int* number) {
  LayerContext ctx;
  if (CurrentLayers(state, ctx)) return false;
  const int32_t position = ctx.stack->FindNamePosition(name);
  // Positions start at 1, so 0 means not found.
  if (position == 0) return false;
  *number = position;
  return true;
}

int ShowObject(VMState* state, int32_t type, ObjectRecord* object, int32_t srcX, int32_t srcY,
               int32_t width, int32_t height, int32_t x, int32_t y, int tags) {
  gfx::Display* display = CurrentDisplay(state);
  // -1 tells the caller that no layer was made: layers are off, there is no display, or the
  // display has an output picture.
  if (!display || !display->layersEnabled || display->output.pixels) return -1;
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  auto layer = std::make_unique<Layer>();
  layer->type = type;
  layer->source = MakeObjectSource(state, object);
  layer->undoNumber = object->number;
  layer->undoHandle = object->handle;
  layer->width = width;
  layer->height = height;
  layer->partX = srcX;
  layer->partY = srcY;
  int32_t position = -1;
  // Tags come before geometry and position because the transform they set decides the drawn size
  // used for placing.
  if (ErrorCode e = ReadNewLayerTags(state, tags, ctx, *layer, &position, true)) return e;
  if (ErrorCode e = layers::UpdateGeometry(*layer)) return e;
  const int32_t dw = layer->drawnWidth, dh = layer->drawnHeight;
  // Whether each coordinate is a constant is noted before it is resolved into pixels.
  const bool cx = gfx::IsPositionConstant(x), cy = gfx::IsPositionConstant(y);
  layer->x = gfx::ResolvePosition(x, dw, ctx.bgpic->Width(), 0, gfx::Axis::kHorizontal);
  layer->y = gfx::ResolvePosition(y, dh, ctx.bgpic->Height(), 0, gfx::Axis::kVertical);
  // A constant places the box; the layer keeps its anchor point.
  if (cx) layer->x += static_cast<int32_t>(dw * layer->anchorX);
  // Example: a box placed at 100 with drawn width 40 and anchorX 0.5 gives x = 120.
  if (cy) layer->y += static_cast<int32_t>(dh * layer->anchorY);
  return AddLayer(state, ctx, std::move(layer), position);
}

void BgPicShown(VMState* state) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display || !display->layersEnabled || !display->bgpic || !display->back) return;
  LayerStack* stack = LayerStack::Of(*display->bgpic, false);
  if (!stack) return;
  // The display's picture is the BGPic's own again: that is what lies under its layers.
  stack->background.reset();
  LayerContext ctx;
  ctx.display = display;
  ctx.bgpic = display->bgpic;
  ctx.stack = stack;
  ctx.onDisplay = true;
  // The stack is composed only when it holds layers.
  if (stack->Count() > 0) RefreshAllLayers(state, ctx);
}

// The end of drawing into an object: layers of the displayed BGPic that show it are composed
// again (their pictures made from the object are stale).
void DrawingEnded(VMState* state, ObjectRecord* object) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display || !display->layersEnabled || !display->bgpic) return;
  LayerStack* stack = LayerStack::Of(*display->bgpic, false);
  if (!stack) return;
  LayerContext ctx{display, display->bgpic, stack, false, true};
  BeginBatch(state);
  // Matches by both handle and number, the pair ObjectSource copied from the record.
  for (const auto& layer : stack->layers()) {
    if (!layer->source || layer->source->handle != object->handle ||
        layer->source->number != object->number)
      continue;
    const Rect before = layer->Region();
    // The cached transformed picture is rebuilt from the object's new pixels on the next
    // composition.
    layer->DropTransformed();
    layers::UpdateGeometry(*layer);
    // Old and new regions are queued; FlushBatch merges overlapping ones before redrawing.
    QueueRect(state, layers::UnionRect(before, layer->Region()));
  }
  FlushBatch(state, ctx);
}

// SafeBlt into a display with layers on: pictures that reach it without a layer kind of
// their own become a layer holding a copy of what was drawn.
bool DrawIntoLayers(VMState* state, gfx::Display& display, const gfx::BlitSource& src,
                    int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h) {
  LayerContext ctx;
  // false when no layers are in use or they belong to another display.
  if (CurrentLayers(state, ctx) || ctx.display != &display) return false;
  auto layer = std::make_unique<Layer>();
  layer->type = layers::kLayerBrush;
  gfx::Bitmap& copy = layer->contentImage;
  // A failed allocation still returns true: nothing is drawn and no layer is added.
  if (gfx::CreatePixelBuffer(w, h, copy.pixels)) return true;
  gfx::BltBitMap(*src.pixels, sx, sy, copy.pixels.get(), 0, 0, w, h);
  if (src.alpha) {
    if (gfx::CreateAlphaPlane(w, h, false, copy.alpha)) return true;
    // Rows are copied from (sx, sy) of the source; an alpha plane takes priority over a mask.
    for (int32_t row = 0; row < h; ++row)
      std::copy_n(src.alpha->Row(sy + row) + sx, w, copy.alpha->Row(row));
  } else if (src.mask) {
    if (gfx::CreateMaskPlane(w, h, true, copy.mask)) return true;
    for (int32_t row = 0; row < h; ++row)
      for (int32_t col = 0; col < w; ++col) copy.mask->Set(col, row, src.mask->Get(sx + col, sy + row));
  }
  layer->width = w;
  layer->height = h;
  layer->x = dx;
  layer->y = dy;
  // Inserted at position -1, and the result is not checked.
  AddLayer(state, ctx, std::move(layer), -1);
  return true;
}

ErrorCode MakeTextLayer(VMState* state, int32_t layerType, const text::TextRequest& request,
                        const gfx::Bitmap& picture, int32_t x, int32_t y, int tags) {
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  auto layer = std::make_unique<Layer>();
  layer->type = layerType;
  layer->content =
      std::make_unique<TextContent>(request, ScriptConstants(state), ctx.display->cursorY);
  if (ErrorCode e = gfx::CopyBitmap(picture, layer->contentImage)) return e;
  layer->width = picture.Width();
  layer->height = picture.Height();
  int32_t position = -1;
  if (ErrorCode e = ReadNewLayerTags(state, tags, ctx, *layer, &position, true)) return e;
  if (ErrorCode e = layers::UpdateGeometry(*layer)) return e;
  // Positions resolve against the drawn size that the tags' transform gave.
  layer->x = gfx::ResolvePosition(x, layer->drawnWidth, ctx.bgpic->Width(), 0, gfx::Axis::kHorizontal);
  layer->y = gfx::ResolvePosition(y, layer->drawnHeight, ctx.bgpic->Height(), 0, gfx::Axis::kVertical);
  return AddLayer(state, ctx, std::move(layer), position);
}

}  // namespace

LayersLibraryData& LayersData(VMState* state) { return Runtime(state).Data<LayersLibraryData>(); }

ErrorCode CurrentLayers(VMState* state, LayerContext& ctx) {
  // CheckDisplayOutput's error is passed on unchanged.
  if (ErrorCode e = CheckDisplayOutput(state, true)) return e;
  gfx::Display* display = CurrentDisplay(state);
  ctx.display = display;
  ctx.layerWork = false;
  ctx.bgpic = display->bgpic;
  // While an output selection is doing layer work on a BGPic record, that BGPic's stack is used
  // instead of the displayed one.
  if (OutputSelection* s = ActiveSelection(state); s && s->layerWork && s->record) {
    ctx.layerWork = true;
    ctx.bgpic = static_cast<BgPicObject*>(s->record)->bgpic.get();
  }
  if (!ctx.bgpic) return ERR_NOLAYERS;
  ctx.onDisplay = ctx.bgpic == display->bgpic;
  // Unlike BgPicShown and DrawingEnded, which pass false and stop on null, this call passes true
  // and the result is used without a check.
  ctx.stack = LayerStack::Of(*ctx.bgpic, true);
  return ERR_NONE;
}

ErrorCode LayerByName(const LayerContext& ctx, std::string_view name, int32_t* position) {
  *position = ctx.stack->FindNamePosition(name);
  if (*position != 0) return ERR_NONE;
  SetErrorText(std::string(name));
  return ERR_FINDLAYER;
}

ErrorCode LayerByNumber(const LayerContext& ctx, double number, int32_t* position) {
  // NaN fails the range test, and fractions are truncated: 2.7 gives position 2.
  if (!(number >= 1 && number <= ctx.stack->Count())) return ERR_LAYERRANGE;
  *position = static_cast<int32_t>(number);
  return ERR_NONE;
}

ErrorCode ReadLayerRef(VMState* state, int i, const LayerContext& ctx, int32_t* position) {
  const int type = Type(state, i);
  if (type == TagString) {
    size_t length = 0;
    const char* text = ToLString(state, i, &length);
    return LayerByName(ctx, std::string_view(text, length), position);
  }
  if (type != TagNumber) return ERR_STRORNUM;
  return LayerByNumber(ctx, ToNumber(state, i), position);
}

ErrorCode LayerArgument(VMState* state, int i, LayerContext& ctx, int32_t* position) {
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  return ReadLayerRef(state, i, ctx, position);
}

ErrorCode ReadableLayers(VMState* state, LayerContext& ctx) {
  ErrorCode e = CurrentLayers(state, ctx);
  // For these five errors, reading falls back to the displayed BGPic's stack, provided layers are
  // on.
  if (e == ERR_SELECTBRUSH || e == ERR_SELECTMASK || e == ERR_SELECTALPHACHANNEL ||
      e == ERR_SELECTANIM || e == ERR_ENDDOUBLEBUFFER) {
    gfx::Display* display = CurrentDisplay(state);
    if (!display || !display->layersEnabled || !display->bgpic) return ERR_NOLAYERS;
    ctx = {display, display->bgpic, LayerStack::Of(*display->bgpic, true), false, true};
    e = ERR_NONE;
  }
  return e;
}

ErrorCode ReadableLayerArgument(VMState* state, int i, LayerContext& ctx, int32_t* position) {
  if (ErrorCode e = ReadableLayers(state, ctx)) return e;
  return ReadLayerRef(state, i, ctx, position);
}

void EnsureBackground(const LayerContext& ctx) {
  // Made once per stack and only on display: the back buffer as it is then becomes what lies under
  // the layers, until BgPicShown resets it. An allocation failure leaves none.
  if (!ctx.onDisplay || ctx.stack->background || !ctx.display->back) return;
  const gfx::PixelBuffer& shown = *ctx.display->back;
  std::unique_ptr<gfx::PixelBuffer> copy;
  if (gfx::CreatePixelBuffer(shown.width, shown.height, copy)) return;
  gfx::BltBitMap(shown, 0, 0, copy.get(), 0, 0, shown.width, shown.height);
  ctx.stack->background = std::move(copy);
}

layers::ScaledView* OutputView(const LayerContext& ctx) {
  // A view exists only on display in kLayer scale mode; it is created once and brought up to date
  // on each call.
  if (!ctx.onDisplay || ctx.display->scaleMode() != gfx::ScaleMode::kLayer) return nullptr;
  if (!ctx.stack->output) ctx.stack->output = std::make_unique<layers::ScaledView>();
  layers::ScaledView* view = ctx.stack->output.get();
  view->SetFactors(ctx.display->scaleFactorX, ctx.display->scaleFactorY);
  view->Sync(*ctx.stack);
  return view;
}

void RefreshRect(VMState* state, const LayerContext& ctx, const Rect& rect) {
  if (!ctx.onDisplay || !ctx.display->back) return;  // composed when the BGPic is shown
  gfx::Display& display = *ctx.display;
  // Clipped to the display; an empty result does nothing.
  const Rect r = Intersect(rect, DisplayArea(display));
  if (r.Empty()) return;
  // The background must exist before the first composition overwrites the back buffer.
  EnsureBackground(ctx);
  layers::ComposeRegion(*ctx.stack, ctx.stack->background.get(), display.width, display.height,
                        display.back.get(), r);
  bool whole = false;
  if (display.scaleMode() == gfx::ScaleMode::kLayer && display.scaled) {
    // The window shows every layer drawn anew at its size, not the picture above stretched.
    if (!ctx.stack->output) ctx.stack->output = std::make_unique<layers::ScaledView>();
    layers::ScaledView& view = *ctx.stack->output;
    view.SetFactors(display.scaleFactorX, display.scaleFactorY);
    Rect done;
    // Something else drew the scaled picture last: all of it is composed again.
    const bool taken = display.scaledBy != ctx.stack;
    view.Compose(*ctx.stack, ctx.stack->background.get(), display.width, display.height,
                 display.scaled.get(), taken ? DisplayArea(display) : r, &done);
    display.scaledBy = ctx.stack;
    const Rect asked = Intersect(view.ToOutput(r), {0, 0, display.scaled->width,
                                                    display.scaled->height});
    // When the scaled composition covered more than was asked, for example all of it after another
    // stack drew last, the whole window is refreshed.
    whole = !(done.x == asked.x && done.y == asked.y && done.width == asked.width &&
              done.height == asked.height);
  }
  if (ctx.layerWork) {
    // Shown when the layer work ends.
    if (!display.dirty) display.dirty = std::make_unique<gfx::DirtyList>();
    // Collected in the display's dirty list instead of being shown now.
    display.dirty->Add(whole ? DisplayArea(display) : r);
  } else if (whole) {
    Displays(state).RefreshAll(display);
  } else {
    Displays(state).Refresh(display, r);
  }
}

void RefreshAllLayers(VMState* state, const LayerContext& ctx) {
  RefreshRect(state, ctx, DisplayArea(*ctx.display));
}

void BeginBatch(VMState* state) { LayersData(state).batch.Clear(); }

void QueueRect(VMState* state, const Rect& rect) { LayersData(state).batch.Add(rect); }

void FlushBatch(VMState* state, const LayerContext& ctx) {
  layers::RegionList& batch = LayersData(state).batch;
  // Overlapping rectangles are merged first so that each area is composed once.
  batch.Merge();
  for (const Rect& r : batch.Entries()) RefreshRect(state, ctx, r);
  batch.Clear();
}

std::shared_ptr<layers::LayerSource> MakeObjectSource(VMState* state, ObjectRecord* record) {
  // Shared, so CloneLayer's copies hold one source and add only one user.
  return std::make_shared<ObjectSource>(state, record);
}

ErrorCode AddLayer(VMState* state, const LayerContext& ctx, std::unique_ptr<Layer> layer,
                   int32_t position) {
  // Geometry comes first so that Region() is valid for the refresh.
  if (ErrorCode e = layers::UpdateGeometry(*layer)) return e;
  // Names are unique within a stack, and this is checked before insertion.
  if (!layer->name.empty() && ctx.stack->FindName(layer->name)) return ERR_NAMEUSED;
  // The active clip applies only to layers without a clip region of their own.
  if (auto clip = ctx.display->ActiveClip(); clip && layer->clipRegion < 0) {
    // New layers take over the active clip region.
    layer->clipRegion = clip->number;
    layer->clipRect = clip->rect;
    layer->clipMask = clip->shape;
  }
  // Region and hidden are read before ownership moves into the stack.
  const Rect region = layer->Region();
  const bool hidden = layer->hidden;
  if (ErrorCode e = ctx.stack->Insert(std::move(layer), position)) return e;
  if (!hidden) RefreshRect(state, ctx, region);
  return ERR_NONE;
}

void RemoveLayerAt(VMState* state, const LayerContext& ctx, int32_t position, bool quiet) {
  std::unique_ptr<Layer> layer = ctx.stack->Take(position);
  // Take gives null for a position it does not hold.
  if (!layer) return;
  const Rect region = layer->Region();
  const bool shown = !layer->hidden;
  // Buttons are detached before the layer is destroyed.
  DetachLayerButtons(state, *ctx.bgpic, layer.get());
  layer.reset();
  // A quiet removal queues nothing; otherwise the area is only queued, for the caller's
  // FlushBatch.
  if (!quiet && shown) QueueRect(state, region);
  // Destroying the layer dropped its source's user count, so its object may now be releasable.
  ReleaseFreedObjects(state);
}

void ReleaseFreedObjects(VMState* state) { ReleasePass(state); }

std::unique_ptr<Layer> CloneLayer(const Layer& from) {
  auto layer = std::make_unique<Layer>();
  layer->type = from.type;
  // The source is shared, not copied, so the clone shows the same object.
  layer->source = from.source;
  // Content is cloned, since each layer changes its own.
  if (from.content) layer->content = from.content->Clone();
  layer->undoNumber = from.undoNumber;
  layer->undoHandle = from.undoHandle;
  layer->hidden = from.hidden;
  layer->pending = from.pending;
  layer->inTransition = from.inTransition;
  layer->name = from.name;
  layer->transform = from.transform;
  layer->anchorX = from.anchorX;
  layer->anchorY = from.anchorY;
  layer->style = from.style;
  layer->asyncDraw = from.asyncDraw;
  layer->x = from.x;
  layer->y = from.y;
  layer->width = from.width;
  layer->height = from.height;
  layer->partX = from.partX;
  layer->partY = from.partY;
  layer->frame = from.frame;
  layer->clipRegion = from.clipRegion;
  layer->clipRect = from.clipRect;
  layer->clipMask = from.clipMask;
  layer->noClipTransform = from.noClipTransform;
  layer->drawnWidth = from.drawnWidth;
  layer->drawnHeight = from.drawnHeight;
  // Pictures: the content of a content layer is its own and must come along; the others are
  // made again on need.
  if (from.contentImage.pixels) gfx::CopyBitmap(from.contentImage, layer->contentImage);
  return layer;
}

void InstallLayerHooks(VMState* state) {
  LayerHooks& hooks = Runtime(state).layer_hooks();
  hooks.find_layer_data = FindLayerData;
  hooks.find_layer_by_name = FindLayerByName;
  hooks.show_object = ShowObject;
  hooks.bgpic_shown = BgPicShown;
  hooks.drawing_ended = DrawingEnded;
  gfx::DisplayHooks& display = DisplayHooksOf(state);
  // The lambda captures state, because the display hook has no VM parameter.
  display.drawIntoLayers = [state](gfx::Display& d, const gfx::BlitSource& src, int32_t sx,
                                   int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h) {
    return DrawIntoLayers(state, d, src, sx, sy, dx, dy, w, h);
  };
  Runtime(state).Data<TextData>().makeLayer = MakeTextLayer;
}

ErrorCode InitLayersLibrary(VMState* state, LibraryRuntime& /*runtime*/) {
  // The batch is cleared before any hook can queue into it.
  LayersData(state).batch.Clear();
  InstallLayerHooks(state);
  InstallLayerButtonHooks(state);
  RegisterLayerAttributes(state);
  RegisterLayerPictures(state);
  return ERR_NONE;
}

}  // namespace tembrovia
