/*
 * Serves layers as pictures to the commands that take an object type, through LayerFinder, which
 * RegisterLayerPictures installs for kTypeLayer. A read request (kReadPicture) gets a copy of the
 * layer as composition shows it, bound to no object record. Any other request first makes the
 * layer show a brush held by it alone, via MakeLayerBrush, and then hands out that brush's record
 * and bitmap, so drawing into it changes that layer only. MakeLayerBrush reuses such a brush when
 * OwnBrush finds one; otherwise it copies the layer's base picture into a new brush, turns the
 * layer into a #BRUSH layer and redraws both its old and its new area.
 */
#include "lib/layers/layer_pictures.h"

#include <string>

#include "common/error_state.h"
#include "gfx/brush/brush_shape.h"
#include "gfx/display/display_flags.h"
#include "layers/compose.h"
#include "lib/brush/picture_finder.h"

namespace tembrovia {
namespace {

using layers::Layer;

// The brush the layer alone holds: made by MakeLayerBrush, freed by the script's side at once
// and kept by the layer's use of it.
BrushObject* OwnBrush(BrushLibraryData& brushes, const Layer& layer) {
  // Only a #BRUSH layer whose source has number 0 can qualify; MakeLayerBrush adds its brushes
  // with an id number of 0.
  if (layer.type != layers::kLayerBrush || !layer.source || layer.source->number != 0) {
    return nullptr;
  }
  for (const auto& record : brushes.list.records()) {
    // The record must match by handle, have its release pending (FreeOrDefer in MakeLayerBrush
    // leaves it so) and have exactly one user, the count that the layer's ObjectSource adds.
    if (record->handle == layer.source->handle && record->release_pending && record->users == 1)
      return static_cast<BrushObject*>(record.get());
  }
  return nullptr;
}

ErrorCode LayerFinder(VMState* state, const PictureKey& key, int32_t frame, int32_t output,
                      PictureRef& out) {
  LayerContext ctx;
  if (ErrorCode e = ReadableLayers(state, ctx)) return e;
  int32_t position = 0;
  // A name that is not found gives ERR_FINDLAYER; a number outside 1..Count gives ERR_LAYERRANGE.
  if (ErrorCode e = key.named ? LayerByName(ctx, key.name, &position)
                              : LayerByNumber(ctx, key.id.number, &position))
    return e;
  Layer& layer = *ctx.stack->At(position);
  if (layer.type == layers::kLayerNoObject) return ERR_WRONGUSAGE;
  if (output == kReadPicture) {
    gfx::Bitmap scratch;
    const gfx::Bitmap* shown = layers::ShownImage(layer, scratch);
    if (!shown) return ERR_LOCKBMAP;
    // ShownImage either built the picture in scratch, which is moved out, or points at a picture
    // kept elsewhere, which is copied so that the caller owns the result.
    if (shown == &scratch) {
      out.made = std::move(scratch);
    } else if (ErrorCode e = gfx::CopyBitmap(*shown, out.made)) {
      return e;
    }
    out.record = nullptr;
    out.bitmap = &out.made;
    return ERR_NONE;
  }
  // From here on the request is for drawing; these checks all come before the layer is changed.
  if (layer.asyncDraw) return ERR_RENDERADLAYER;
  // Frames belong to anim layers; which frame is drawn into comes with the anims.
  if (layer.type == layers::kLayerAnim && frame == 0) return ERR_MISSINGPARAMTR;
  if (layer.type != layers::kLayerAnim && frame != 0) return ERR_NOANMLAYER;
  // The plane asked for must be there before the layer is changed.
  int32_t sx = 0, sy = 0;
  // The checks use the untransformed base picture, the same one MakeLayerBrush copies.
  const gfx::Bitmap* base = layers::BaseImage(layer, &sx, &sy);
  if (!base || !base->pixels) return ERR_LOCKBMAP;
  if (output == gfx::kOutputMask && !base->mask) return ERR_NOMASKBRUSH;
  if (output == gfx::kOutputAlpha && !base->alpha) {
    // The error text names the layer as it was asked for: by its name, or else by its position
    // number.
    SetErrorText(key.named ? key.name : std::to_string(position));
    return ERR_NOALPHA;
  }
  BrushObject* brush = nullptr;
  // Only at this point is the layer changed; the caller draws into the bitmap of the brush it now
  // shows.
  if (ErrorCode e = MakeLayerBrush(state, ctx, layer, &brush)) return e;
  out.record = brush;
  out.bitmap = &brush->bitmap;
  return ERR_NONE;
}

}  // namespace

ErrorCode MakeLayerBrush(VMState* state, const LayerContext& ctx, Layer& layer,
                         BrushObject** out) {
  BrushLibraryData& brushes = BrushData(state);
  if (BrushObject* own = OwnBrush(brushes, layer)) {
    *out = own;
    return ERR_NONE;
  }
  gfx::Bitmap copy;
  int32_t sx = 0, sy = 0;
  const gfx::Bitmap* base = layers::BaseImage(layer, &sx, &sy);
  if (!base) return ERR_LOCKBMAP;
  // Only the rectangle at the (sx, sy) reported by BaseImage is copied, at the layer's width and
  // height.
  if (ErrorCode e = gfx::CopyBitmapRect(*base, sx, sy, layer.width, layer.height, copy)) return e;
  const NewObjectId id{0, true};
  if (ErrorCode e = brushes.list.PrepareNew(state, id)) return e;
  auto object = std::make_unique<BrushObject>();
  object->bitmap = std::move(copy);
  BrushObject& brush = brushes.list.Add(id, std::move(object));
  // The old region is kept so that the refresh below covers both where the layer was and where it
  // is now.
  const layers::Rect before = layer.Region();
  layer.type = layers::kLayerBrush;
  // Content, its picture and the part offset are dropped, so the new brush alone holds the
  // picture, starting from its top-left corner.
  layer.content.reset();
  layer.contentImage = {};
  layer.partX = layer.partY = 0;
  // The source is made before FreeOrDefer, so the brush already has a user when it is freed and is
  // left pending rather than destroyed; OwnBrush looks for exactly that state.
  layer.source = MakeObjectSource(state, &brush);
  layer.DropTransformed();
  // The brush lives while the layer shows it.
  brushes.list.FreeOrDefer(state, &brush);
  // Recomputes the drawn size, since the picture now comes from the brush and the transformed
  // cache was dropped.
  layers::UpdateGeometry(layer);
  RefreshRect(state, ctx, layers::UnionRect(before, layer.Region()));
  ReleaseFreedObjects(state);
  *out = &brush;
  return ERR_NONE;
}

void RegisterLayerPictures(VMState* state) {
  RegisterPictureFinder(state, kTypeLayer, LayerFinder);
}

}  // namespace tembrovia
