// Making, loading, copying, freeing, showing, drawing, scaling and selecting BGPics.
#include "lib/bgpic/bgpic_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/error_state.h"
#include "common/numeric_conversion.h"
#include "gfx/bitmap/blit.h"
#include "gfx/brush/brush_shape.h"
#include "lib/bgpic/bgpic_data.h"
#include "lib/brush/brush_data.h"
#include "lib/brush/brush_draw.h"
#include "lib/brush/output_selection.h"
#include "lib/brush/picture_args.h"
#include "lib/core/arguments.h"
#include "lib/core/option_fields.h"
#include "lib/display/display_attributes.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// Displays find BGPics by id for their "bgpic" key.
void InstallBgPicHook(VMState* state) {
  // The hook is installed once per display system; later calls return at once, so the first lambda
  // and the state it captured stay in place. It looks a BGPic up by number alone and gives null
  // when no record has that number.
  gfx::DisplayHooks& hooks = Displays(state).hooks();
  if (hooks.findBgPic) return;
  hooks.findBgPic = [state](int32_t id) -> gfx::BGPic* {
    BgPicObject* object = BgPicData(state).list.Find(ObjectId{id, nullptr});
    return object ? object->bgpic.get() : nullptr;
  };
}

// Only texture fills have a tile. The tile is the pixels of the brush whose number the fill names,
// or null when no such brush exists. BackFill turns that null into ERR_FINDBRUSH.
const gfx::PixelBuffer* TilePixels(VMState* state, const gfx::FillDescription& fill) {
  if (fill.style != gfx::kFillTexture) return nullptr;
  const BrushObject* brush = BrushData(state).list.Find(ObjectId{fill.textureBrush, nullptr});
  return brush ? brush->bitmap.pixels.get() : nullptr;
}

// Stores a finished BGPic under the id. An old BGPic of that number that a display shows is
// detached and freed once it is no longer shown; the selected one cannot be replaced.
int AddBgPic(VMState* state, NewObjectId id, std::unique_ptr<gfx::BGPic> bgpic,
             std::vector<uint32_t> palette = {}, const DataItems* items = nullptr) {
  BgPicLibraryData& data = BgPicData(state);
  // An automatic id never names an existing record, so only an explicit number can collide with
  // the BGPic that drawing is selected into.
  if (!id.automatic) {
    if (BgPicObject* old = data.list.Find(ObjectId{id.number, nullptr});
        old && IsSelectedOutput(state, old)) {
      return ERR_MODIFYABGPIC;
    }
  }
  if (ErrorCode e = data.list.PrepareNew(state, id)) return e;
  auto object = std::make_unique<BgPicObject>();
  object->bgpic = std::move(bgpic);
  object->palette = std::move(palette);
  // Kept so that Shown can scan the displays, which is what lets FreeOrDefer hold back a BGPic
  // that is still on screen.
  object->displays = &Displays(state);
  InstallBrushHooks(state);
  InstallBgPicHook(state);
  BgPicObject& added = data.list.Add(id, std::move(object));
  // Data items are copied only after the new record exists, because the copy goes into the
  // record's own store.
  if (items) added.data.CopyFrom(state, *items, true);
  return PushCreated(state, added, id);
}

ErrorCode FindBgPic(VMState* state, int i, Access access, BgPicObject** object) {
  if (ErrorCode e = BgPicData(state).list.Find(ReadObjectId(state, i), access, object)) return e;
  // Modify access is refused for the selected output even when the list itself would allow it;
  // read access skips this check.
  if (access == Access::kModify && IsSelectedOutput(state, *object)) return ERR_MODIFYABGPIC;
  return ERR_NONE;
}

std::unique_ptr<gfx::BGPic> RasterBgPic(gfx::Bitmap bitmap, int32_t transparentColor) {
  auto bgpic = std::make_unique<gfx::BGPic>();
  bgpic->source = std::move(bitmap);
  bgpic->transparentColor = transparentColor;
  return bgpic;
}

// The fill keys of LoadBGPic: "fillstyle" with "fillcolor", the gradient keys, or the
// texture keys.
ErrorCode ReadLoadFill(VMState* state, int table, gfx::FillDescription& fill) {
  // Style stays none when there is no table or no "fillstyle" key, and nothing else is read in
  // that case. A style outside none..texture is an error.
  fill.style = gfx::kFillNone;
  if (table == 0) return ERR_NONE;
  int32_t style = 0;
  if (!OptFieldInteger(state, table, "fillstyle", &style)) return ERR_NONE;
  if (style < gfx::kFillNone || style > gfx::kFillTexture) return ERR_WRONGUSAGE;
  fill.style = style;
  double number = 0;
  // Colours keep only the low 24 bits, so 0x1FF8000 becomes 0xFF8000.
  if (OptFieldNumber(state, table, "fillcolor", &number)) fill.color = TruncToLow32(number) & 0xFFFFFF;
  if (style == gfx::kFillGradient) {
    if (ErrorCode e = ReadGradientKeys(state, table, fill.gradient)) return e;
  }
  // Texture keys are read whatever the style is; only a texture fill uses them.
  OptFieldInteger(state, table, "texturebrush", &fill.textureBrush);
  OptFieldInteger(state, table, "texturex", &fill.textureX);
  OptFieldInteger(state, table, "texturey", &fill.textureY);
  return ERR_NONE;
}

// A transparent picture on a fill becomes an opaque picture of the fill with it drawn over.
ErrorCode BackFill(VMState* state, const gfx::FillDescription& fill, gfx::Bitmap& picture) {
  // An opaque picture (no mask, no alpha) or a missing fill leaves the picture unchanged.
  if (fill.style == gfx::kFillNone || (!picture.mask && !picture.alpha)) return ERR_NONE;
  const int32_t w = picture.Width(), h = picture.Height();
  std::unique_ptr<gfx::PixelBuffer> back;
  if (ErrorCode e = gfx::CreatePixelBuffer(w, h, back)) return e;
  gfx::ClearPixelBuffer(*back, false);
  const gfx::PixelBuffer* tile = TilePixels(state, fill);
  // A texture fill whose brush is gone fails here, with the brush number as the error number.
  if (fill.style == gfx::kFillTexture && !tile) {
    SetErrorNumber(fill.textureBrush);
    return ERR_FINDBRUSH;
  }
  if (ErrorCode e = gfx::RenderFill(*back, fill, tile)) return e;
  // The mask is used when there is one, otherwise the alpha channel; the picture is drawn over the
  // already rendered fill.
  if (picture.mask) {
    gfx::BltMask(*picture.pixels, 0, 0, back.get(), 0, 0, w, h, *picture.mask);
  } else {
    gfx::BltAlphaBitmap(*picture.pixels, 0, 0, back.get(), 0, 0, w, h, *picture.alpha);
  }
  picture.pixels = std::move(back);
  // Mask and alpha are dropped because the composed pixels are now fully opaque.
  picture.mask.reset();
  picture.alpha.reset();
  return ERR_NONE;
}


}  // namespace

// LoadBGPic(id, file[, table or transparent colour[, palette]])
int CmdLoadBGPic(VMState* state) {
  CheckArgCount(state, 2, 4);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const std::string file(CheckString(state, 2));
  PictureRequest request;
  if (ErrorCode e = ReadPictureRequest(state, 3, false, request)) return e;
  gfx::FillDescription fill;
  // Argument 3 may be a table or a transparent colour; fill keys are read only from a table.
  if (ErrorCode e = ReadLoadFill(state, IsTable(state, 3) ? 3 : 0, fill)) return e;
  // Tells the loader whether a back fill will follow.
  request.fileTransparency = fill.style != gfx::kFillNone;
  std::vector<uint32_t> pens;
  if (!IsNone(state, 4) && !IsNil(state, 4)) {
    CheckTable(state, 4);
    // Pens are read from indices 0 to 255 with raw access and stop at the first nil or -1, so
    // there are at most 256. For example, {0xFF0000, 0x00FF00, -1} gives two pens.
    for (int i = 0; i < 256; ++i) {
      RawGetI(state, 4, i);
      const bool end = IsNil(state, -1) || ToNumber(state, -1) == -1;
      const uint32_t colour = TruncToLow32(ToNumber(state, -1)) & 0xFFFFFF;
      Pop(state, 1);
      if (end) break;
      pens.push_back(colour);
    }
  }
  gfx::Bitmap picture;
  // Stays -1 unless LoadBitmap reports a key; it becomes the BGPic's transparent colour.
  int64_t key = -1;
  if (ErrorCode e = LoadBitmap(state, file, request, picture, &key)) return e;
  if (ErrorCode e = BackFill(state, fill, picture)) return e;
  auto bgpic = RasterBgPic(std::move(picture), static_cast<int32_t>(key));
  // The fill is kept on the BGPic along with the composed picture.
  bgpic->fill = fill;
  return AddBgPic(state, id, std::move(bgpic), std::move(pens));
}

// CreateBGPic(id, width, height[, colour])
int CmdCreateBGPic(VMState* state) {
  CheckArgCount(state, 3, 4);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const int32_t w = CheckInteger(state, 2), h = CheckInteger(state, 3);
  gfx::FillDescription fill;
  fill.style = gfx::kFillColor;
  // The colour is read and masked before the size check; a width or height below 1 is reported as
  // wrong usage rather than as bad dimensions.
  fill.color = TruncToLow32(OptNumber(state, 4, 0)) & 0xFFFFFF;
  if (w < 1 || h < 1) return ERR_WRONGUSAGE;
  std::unique_ptr<gfx::BGPic> bgpic;
  if (ErrorCode e = gfx::CreateFilledBGPic(w, h, fill, nullptr, bgpic)) return e;
  bgpic->kind = gfx::kBgPicRaster;  // a blank picture to draw into, resampled like a loaded one
  return AddBgPic(state, id, std::move(bgpic));
}

// CreateGradientBGPic / CreateRainbowBGPic(id, style, start, end[, width, height[, angle[, table]]])
int CmdCreateGradientBGPic(VMState* state) {
  CheckArgCount(state, 4, 8);
  const NewObjectId id = ReadNewObjectId(state, 1);
  int32_t dw = 0, dh = 0, w = 0, h = 0;
  // The current picture's size is the default that ReadGradientArgs falls back to when no width
  // and height are given. This function serves both CreateGradientBGPic and CreateRainbowBGPic.
  CurrentPictureSize(state, dw, dh);
  gfx::FillDescription fill;
  fill.style = gfx::kFillGradient;
  if (ErrorCode e = ReadGradientArgs(state, 2, dw, dh, fill.gradient, w, h)) return e;
  std::unique_ptr<gfx::BGPic> bgpic;
  if (ErrorCode e = gfx::CreateFilledBGPic(w, h, fill, nullptr, bgpic)) return e;
  return AddBgPic(state, id, std::move(bgpic));
}

// CreateTexturedBGPic(id, brush[, width, height[, x, y]])
int CmdCreateTexturedBGPic(VMState* state) {
  CheckArgCount(state, 2, 6);
  const NewObjectId id = ReadNewObjectId(state, 1);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 2), Access::kRead, &brush)) return e;
  int32_t w = 0, h = 0;
  CurrentPictureSize(state, w, h);
  // Width and height default to the current picture's size and are replaced only by non-nil
  // arguments. The tile offsets default to 0.
  if (!IsNone(state, 3) && !IsNil(state, 3)) w = CheckInteger(state, 3);
  if (!IsNone(state, 4) && !IsNil(state, 4)) h = CheckInteger(state, 4);
  gfx::FillDescription fill;
  fill.style = gfx::kFillTexture;
  fill.textureBrush = brush->number;
  fill.textureX = OptInteger(state, 5, 0);
  fill.textureY = OptInteger(state, 6, 0);
  std::unique_ptr<gfx::BGPic> bgpic;
  if (ErrorCode e = gfx::CreateFilledBGPic(w, h, fill, brush->bitmap.pixels.get(), bgpic)) return e;
  if (brush->number == 0) bgpic->kind = gfx::kBgPicRaster;  // an automatic tile has no number to find again
  return AddBgPic(state, id, std::move(bgpic));
}

// BrushToBGPic(brush, bgpic)
int CmdBrushToBGPic(VMState* state) {
  CheckArgCount(state, 2, 2);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 1), Access::kRead, &brush, false)) return e;
  // Vector brushes cannot become BGPics; the check comes before the destination id is read.
  if (brush->imageType == kImageVector) return ERR_TFVBRUSHBGPIC;
  const NewObjectId id = ReadNewObjectId(state, 2);
  gfx::Bitmap copy;
  // The BGPic gets its own bitmap, filled from the brush's, and takes over the brush's transparent
  // colour.
  if (ErrorCode e = gfx::CopyBitmap(brush->bitmap, copy)) return e;
  return AddBgPic(state, id, RasterBgPic(std::move(copy), brush->transparentColor));
}

// BGPicToBrush(bgpic, brush)
int CmdBGPicToBrush(VMState* state) {
  CheckArgCount(state, 2, 2);
  BgPicObject* object = nullptr;
  if (ErrorCode e = FindBgPic(state, 1, Access::kRead, &object)) return e;
  const NewObjectId id = ReadNewObjectId(state, 2);
  gfx::Bitmap copy;
  // Picture() is the resized picture when one exists, otherwise the source.
  if (ErrorCode e = gfx::CopyBitmap(object->Picture(), copy)) return e;
  return AddBrush(state, id, std::move(copy), object->bgpic->transparentColor);
}

// CopyBGPic(source, destination)
int CmdCopyBGPic(VMState* state) {
  CheckArgCount(state, 2, 2);
  BgPicObject* object = nullptr;
  if (ErrorCode e = FindBgPic(state, 1, Access::kRead, &object)) return e;
  const NewObjectId id = ReadNewObjectId(state, 2);
  const gfx::BGPic& from = *object->bgpic;
  auto copy = std::make_unique<gfx::BGPic>();
  // The source is always copied and the resized picture only when it has pixels. Kind, transparent
  // colour, fill and palette are copied too.
  if (ErrorCode e = gfx::CopyBitmap(from.source, copy->source)) return e;
  if (from.current.pixels) {
    if (ErrorCode e = gfx::CopyBitmap(from.current, copy->current)) return e;
  }
  copy->kind = from.kind;
  copy->transparentColor = from.transparentColor;
  copy->fill = from.fill;
  std::vector<uint32_t> palette = object->palette;
  // The source may be the object the new id replaces: keep its items until they are copied.
  DataItems items;
  items.CopyFrom(state, object->data, true);
  const int result = AddBgPic(state, id, std::move(copy), std::move(palette), &items);
  // The temporary items are cleared whether or not AddBgPic succeeded.
  items.ClearAll(state);
  return result;
}

// FreeBGPic(id)
int CmdFreeBGPic(VMState* state) {
  CheckArgCount(state, 1, 1);
  BgPicObject* object = nullptr;
  // Modify access rejects the selected output. A BGPic still on a display is only deferred,
  // through InUse.
  if (ErrorCode e = FindBgPic(state, 1, Access::kModify, &object)) return e;
  BgPicData(state).list.FreeOrDefer(state, object);
  return 0;
}

// DisplayBGPic(id[, table {"x", "y", ...}])
int CmdDisplayBGPic(VMState* state) {
  CheckArgCount(state, 1, 2);
  BgPicObject* object = nullptr;
  if (ErrorCode e = FindBgPic(state, 1, Access::kRead, &object)) return e;
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  gfx::DisplaySystem& system = Displays(state);
  int table = 0;
  if (!IsNone(state, 2) && !IsNil(state, 2)) {
    CheckTable(state, 2);
    table = 2;
  }
  gfx::BGPic* bgpic = object->bgpic.get();
  // A BGPic may be on one display only; showing it again on the same display is allowed.
  for (const gfx::Display* other : system.List()) {
    if (other != display && other->bgpic == bgpic) return ERR_MULTIBGPIC;
  }
  if (table) {
    int32_t value = 0;
    // The new position is stored before the change so that a transition or ShowBgPic sees it; the
    // move itself follows only after success.
    if (OptFieldInteger(state, table, "x", &value)) display->x = value;
    if (OptFieldInteger(state, table, "y", &value)) display->y = value;
  }
  BgPicLibraryData& data = BgPicData(state);
  ErrorCode error = ERR_NONE;
  // A transition hook, when set, gets the first chance. If it is empty or returns false, the
  // picture is shown directly.
  if (!(data.transition && data.transition(state, *display, bgpic, object->number, table, &error))) {
    error = system.ShowBgPic(*display, bgpic, object->number);
  }
  if (error) return error;
  if (auto shown = Runtime(state).layer_hooks().bgpic_shown) shown(state);
  if (table) system.Move(*display, display->x, display->y);
  data.list.ReleasePending(state);  // a freed BGPic that was shown until now
  return 0;
}

// DisplayBGPicPart(id, x, y, width, height[, dx, dy[, table]])
int CmdDisplayBGPicPart(VMState* state) {
  CheckArgCount(state, 5, 8);
  BgPicObject* object = nullptr;
  if (ErrorCode e = FindBgPic(state, 1, Access::kRead, &object)) return e;
  const int32_t sx = CheckInteger(state, 2), sy = CheckInteger(state, 3);
  const int32_t w = CheckInteger(state, 4), h = CheckInteger(state, 5);
  // The target defaults to the source position, so DisplayBGPicPart(id, 10, 10, 50, 50) draws at
  // (10, 10).
  const int32_t dx = OptInteger(state, 6, sx), dy = OptInteger(state, 7, sy);
  const gfx::Bitmap& picture = object->Picture();
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  if (sx < 0 || sy < 0) return ERR_NEGCOORDS;
  // Checks run in order: size, then sign, then range. Only the start has to lie inside the
  // picture; the width and height are then clipped to fit. For example, a picture 100 wide with x
  // 80 and width 50 draws 20 columns.
  if (sx >= picture.Width() || sy >= picture.Height()) return ERR_COORDSRANGE;
  const int tags = IsTable(state, 8) ? 8 : 0;
  // A layers hook may take the drawing over. A result of 0 or more is returned as it is; a
  // negative result falls back to DrawPicture.
  if (auto show = Runtime(state).layer_hooks().show_object) {
    constexpr int32_t kTypeBgPicPart = 13;
    if (int r = show(state, kTypeBgPicPart, object, sx, sy, std::min(w, picture.Width() - sx),
                     std::min(h, picture.Height() - sy), dx, dy, tags);
        r >= 0)
      return r;
  }
  return DrawPicture(state, picture, sx, sy, std::min(w, picture.Width() - sx),
                     std::min(h, picture.Height() - sy), dx, dy, tags);
}

// ScaleBGPic(id, width, height[, smooth])
int CmdScaleBGPic(VMState* state) {
  CheckArgCount(state, 3, 4);
  BgPicObject* object = nullptr;
  if (ErrorCode e = FindBgPic(state, 1, Access::kModify, &object)) return e;
  // A shown BGPic cannot be resized, in addition to the modify check.
  if (object->Shown()) return ERR_SCALEBGPIC;
  gfx::BGPic& bgpic = *object->bgpic;
  const int32_t sw = bgpic.source.Width(), sh = bgpic.source.Height();
  int32_t w = ReadScaleSide(state, 2, bgpic.Width()), h = ReadScaleSide(state, 3, bgpic.Height());
  // The smooth flag accepts a boolean, or a number where nonzero means on.
  const bool smooth = Type(state, 4) == TagBoolean ? ToBoolean(state, 4) : OptNumber(state, 4, 0) != 0;
  // One negative side is derived from the other through the source picture's aspect. Two negative
  // sides are wrong usage.
  if (w < 0 && h < 0) return ERR_WRONGUSAGE;
  if (w < 0) w = FollowAspect(h, sh, sw);
  if (h < 0) h = FollowAspect(w, sw, sh);
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  // The tile is passed so that a texture fill can be redrawn at the new size.
  return gfx::ResizeBGPic(bgpic, w, h, smooth, TilePixels(state, bgpic.fill));
}

// SelectBGPic(id[, mode = #SELMODE_LAYERS[, flag]])
int CmdSelectBGPic(VMState* state) {
  CheckArgCount(state, 1, 3);
  BgPicObject* object = nullptr;
  // Found directly with read access, so the selected-output check of FindBgPic does not apply
  // here.
  if (ErrorCode e = BgPicData(state).list.Find(ReadObjectId(state, 1), Access::kRead, &object)) {
    return e;
  }
  const int32_t mode = OptInteger(state, 2, kSelModeLayers);
  const bool flag = Type(state, 3) == TagBoolean ? ToBoolean(state, 3) : OptNumber(state, 3, 0) != 0;
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  if (mode == kSelModeLayers) {
    // In layers mode the BGPic must be unshown or be the current display's own picture.
    const bool ownDisplay = display->bgpic == object->bgpic.get();
    if (!ownDisplay && object->Shown()) {
      return ERR_SELECTBGPIC;
    }
    // When it is the display's own picture and output already goes to the display with no separate
    // pixels, there is nothing to change.
    if (ownDisplay && display->output.kind == gfx::kOutputDisplay && !display->output.pixels) {
      return 0;  // already the display's BGPic and output
    }
    return SelectLayerWork(state, object);
  }
  // The other modes accept only normal and combo, and never a shown BGPic.
  if (mode != kSelModeNormal && mode != kSelModeCombo) return ERR_WRONGUSAGE;
  if (object->Shown()) return ERR_SELECTBGPIC2;
  SelectTarget target;
  target.objectType = kTypeBgPic;
  target.record = object;
  // Drawing goes into Picture() as a brush-type output; the flag becomes alphaOnlySet.
  target.kind = gfx::kOutputBrush;
  target.bitmap = &object->Picture();
  target.combo = mode == kSelModeCombo;
  target.alphaOnlySet = flag;
  return SelectOutput(state, target);
}

// EndSelect()
int CmdEndSelect(VMState* state) {
  CheckArgCount(state, 0, 0);
  return EndSelect(state);
}

// GetPen(pen)
int CmdGetPen(VMState* state) {
  CheckArgCount(state, 1, 1);
  // The pen is clamped to 0..255, so 300 reads pen 255. The answer is -1 when there is no current
  // display, no record for the display's picture, or no pen at that index (for example, pen 20 in
  // a 16-pen palette).
  const int32_t pen = std::clamp(CheckInteger(state, 1), 0, 255);
  double colour = -1;
  if (const gfx::Display* display = CurrentDisplay(state)) {
    if (const BgPicObject* object = FindShownBgPic(state, display->bgpic);
        object && static_cast<size_t>(pen) < object->palette.size()) {
      colour = object->palette[pen];
    }
  }
  PushNumber(state, colour);
  return 1;
}

}  // namespace tembrovia
