// Making, loading, saving, copying, freeing and drawing brushes; brushes from gradients,
// textures, other objects and number tables.
#include "lib/brush/brush_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/numeric_conversion.h"
#include "formats/picture_io.h"
#include "gfx/bgpic/fill.h"
#include "gfx/bitmap/argb.h"
#include "gfx/bitmap/blit.h"
#include "gfx/brush/brush_pixels.h"
#include "gfx/brush/brush_shape.h"
#include "gfx/display/desktop_picture.h"
#include "lib/brush/brush_data.h"
#include "lib/brush/brush_draw.h"
#include "lib/brush/picture_args.h"
#include "lib/brush/picture_finder.h"
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/core/option_fields.h"
#include "platform/platform_windows.h"

namespace tembrovia {
namespace {

// Reads field `key` of the table at stack index `table` and pops it again, so the stack is left as
// it was. A number counts as on only when it is nonzero, and any other value counts by its
// truthiness. Nil is off. For example, {mask=0} is off and {mask=true} is on.
bool OptTableFlag(VMState* state, int table, const char* key) {
  GetField(state, table, key);
  const bool on = !IsNil(state, -1) && (Type(state, -1) == TagNumber ? ToNumber(state, -1) != 0
                                                                      : ToBoolean(state, -1));
  Pop(state, 1);
  return on;
}

}  // namespace

// For an explicit number, the existing brush of that number is refused while it is the selected
// output. This check runs before PrepareNew, so on ERR_MODIFYABR this function has not touched the
// list. The result of PushCreated is the command's result, which for an automatic id includes the
// pushed handle.
int AddBrush(VMState* state, NewObjectId id, gfx::Bitmap bitmap, int32_t transparentColor) {
  BrushLibraryData& data = BrushData(state);
  if (!id.automatic) {
    if (BrushObject* old = data.list.Find(ObjectId{id.number, nullptr});
        old && IsSelectedOutput(state, old)) {
      return ERR_MODIFYABR;
    }
  }
  if (ErrorCode e = data.list.PrepareNew(state, id)) return e;
  // Runs on every new brush, but InstallBrushHooks returns at once after the first call because
  // its hook is already set.
  InstallBrushHooks(state);
  auto brush = std::make_unique<BrushObject>();
  brush->bitmap = std::move(bitmap);
  brush->transparentColor = transparentColor;
  return PushCreated(state, data.list.Add(id, std::move(brush)), id);
}

namespace {

// Returns 0 for a missing or nil argument, and otherwise the argument's own stack index after
// checking that it is a table. Callers therefore use 0 to mean "no table", as in `table &&
// OptTableFlag(...)` and as the `tags` index of DrawPicture.
int TableArg(VMState* state, int i) {
  if (IsNone(state, i) || IsNil(state, i)) return 0;
  CheckTable(state, i);
  return i;
}

// Serves as the picture finder for brushes. Any output mode other than kReadPicture asks for
// modify access. FindBrush fills `brush` before it checks for the selected output, so when only
// ERR_MODIFYABR is tolerated the pointer is already valid and the selected brush can be picked
// again.
ErrorCode BrushFinder(VMState* state, const PictureKey& key, int32_t, int32_t output,
                      PictureRef& out) {
  BrushObject* brush = nullptr;
  const Access access = output != kReadPicture ? Access::kModify : Access::kRead;
  if (ErrorCode e = FindBrush(state, key.id, access, &brush)) {
    // The selected brush may be selected again (or its planes).
    if (e != ERR_MODIFYABR) return e;
  }
  out.record = brush;
  out.bitmap = &brush->bitmap;
  return ERR_NONE;
}

}  // namespace

// CreateBrush(id, width, height[, colour[, table]])
int CmdCreateBrush(VMState* state) {
  CheckArgCount(state, 3, 5);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const int32_t w = CheckInteger(state, 2), h = CheckInteger(state, 3);
  // Only the low 24 bits are kept, so 0xFF123456 becomes 0x123456.
  const uint32_t colour = TruncToLow32(OptNumber(state, 4, 0)) & 0xFFFFFF;
  const int table = TableArg(state, 5);
  const bool wantMask = table && OptTableFlag(state, table, "mask");
  const bool wantAlpha = table && OptTableFlag(state, table, "alphachannel");
  const bool clear = table && OptTableFlag(state, table, "clear");
  // The mask and the alpha channel exclude each other, and asking for both is refused before any
  // pixels are made.
  if (wantMask && wantAlpha) return ERR_WRONGUSAGE;
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  gfx::Bitmap bitmap;
  if (ErrorCode e = gfx::CreatePixelBuffer(w, h, bitmap.pixels)) return e;
  gfx::ClearPixelBuffer(*bitmap.pixels, true);
  gfx::FillRectangle(*bitmap.pixels, 0, 0, w, h, colour);
  if (wantMask) {
    if (ErrorCode e = gfx::AddMask(bitmap, clear)) return e;
  }
  if (wantAlpha) {
    if (ErrorCode e = gfx::AddAlpha(bitmap, clear)) return e;
  }
  // -1 marks a brush without a colour key, the same value SetBrushTransparency(-1) and DeleteMask
  // store.
  return AddBrush(state, id, std::move(bitmap), -1);
}

// LoadBrush(id, file[, table or transparent colour])
int CmdLoadBrush(VMState* state) {
  CheckArgCount(state, 2, 3);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const std::string file(CheckString(state, 2));
  PictureRequest request;
  // Argument 3 may be a table or a transparent colour. The request carries it into LoadBitmap.
  if (ErrorCode e = ReadPictureRequest(state, 3, true, request)) return e;
  gfx::Bitmap bitmap;
  // Stays -1 unless LoadBitmap reports a colour key. It is narrowed to 32 bits when stored on the
  // brush.
  int64_t key = -1;
  if (ErrorCode e = LoadBitmap(state, file, request, bitmap, &key)) return e;
  return AddBrush(state, id, std::move(bitmap), static_cast<int32_t>(key));
}

// SaveBrush(id, file[, colour[, format[, table or quality]]])
int CmdSaveBrush(VMState* state) {
  CheckArgCount(state, 2, 5);
  BrushObject* brush = nullptr;
  // Saving needs only read access, so the selected output brush can still be saved.
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 1), Access::kRead, &brush)) return e;
  const std::string file(CheckString(state, 2));
  // The colour is masked to 24 bits like CreateBrush's. It travels to SavePicture inside
  // SaveSource together with the pixel, mask and alpha planes.
  const uint32_t colour = TruncToLow32(OptNumber(state, 3, 0)) & 0xFFFFFF;
  const int32_t format = OptInteger(state, 4, 0);
  formats::SaveSettings settings;
  if (ErrorCode e = ReadSaveSettings(state, 5, settings)) return e;
  const gfx::Bitmap& b = brush->bitmap;
  formats::SaveSource source{b.pixels.get(), b.mask.get(), b.alpha.get(), colour};
  return formats::SavePicture(format, source, file, settings);
}

// CopyBrush(source, destination[, table])
int CmdCopyBrush(VMState* state) {
  CheckArgCount(state, 2, 3);
  const ObjectId from = ReadObjectId(state, 1);
  const NewObjectId to = ReadNewObjectId(state, 2);
  TableArg(state, 3);  // "hardware": no hardware brushes on this platform
  // Copying a brush onto its own number is refused, for example CopyBrush(1, 1). The test applies
  // only when both sides are plain numbers, so a handle source or an automatic destination is
  // never compared.
  if (!to.automatic && !from.is_handle() && from.number == to.number) return ERR_WRONGUSAGE;
  BrushObject* brush = nullptr;
  // needPixels is false, so the lookup does not refuse a vector brush here.
  if (ErrorCode e = FindBrush(state, from, Access::kRead, &brush, false)) return e;
  gfx::Bitmap copy;
  if (ErrorCode e = gfx::CopyBitmap(brush->bitmap, copy)) return e;
  // The copy keeps the source's colour key along with its planes.
  return AddBrush(state, to, std::move(copy), brush->transparentColor);
}

// FreeBrush(id)
int CmdFreeBrush(VMState* state) {
  CheckArgCount(state, 1, 1);
  BrushObject* brush = nullptr;
  // Modify access means the selected output brush cannot be freed; the lookup reports
  // ERR_MODIFYABR instead.
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 1), Access::kModify, &brush, false)) {
    return e;
  }
  BrushData(state).list.FreeOrDefer(state, brush);
  return 0;
}

// DisplayBrush(id, x, y[, table])
int CmdDisplayBrush(VMState* state) {
  CheckArgCount(state, 3, 4);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 1), Access::kRead, &brush)) return e;
  const int32_t x = CheckInteger(state, 2), y = CheckInteger(state, 3);
  const gfx::Bitmap& b = brush->bitmap;
  // When the layers install a show_object hook, a non-negative result from it ends the command
  // with that result. A negative result falls through to drawing directly.
  if (auto show = Runtime(state).layer_hooks().show_object) {
    if (int r = show(state, kTypeBrush, brush, 0, 0, b.Width(), b.Height(), x, y, TableArg(state, 4)); r >= 0) return r;
  }
  return DrawPicture(state, b, 0, 0, b.Width(), b.Height(), x, y, TableArg(state, 4));
}

// DisplayBrushPart(id, srcx, srcy, width, height, x, y[, table])
int CmdDisplayBrushPart(VMState* state) {
  CheckArgCount(state, 7, 8);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 1), Access::kRead, &brush)) return e;
  const int32_t sx = CheckInteger(state, 2), sy = CheckInteger(state, 3);
  const int32_t w = CheckInteger(state, 4), h = CheckInteger(state, 5);
  const int32_t x = CheckInteger(state, 6), y = CheckInteger(state, 7);
  const gfx::Bitmap& b = brush->bitmap;
  // Size is checked first, then negative source coordinates, then a start past the edge, so each
  // bad input gets its own error code.
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  if (sx < 0 || sy < 0) return ERR_NEGCOORDS;
  if (sx >= b.Width() || sy >= b.Height()) return ERR_COORDSRANGE;
  // Clips the part to the brush. For example, with a brush 100 wide, sx 80 and w 50, cw becomes
  // min(50, 20) = 20.
  const int32_t cw = std::min(w, b.Width() - sx), ch = std::min(h, b.Height() - sy);
  if (auto show = Runtime(state).layer_hooks().show_object) {
    constexpr int32_t kTypeBrushPart = 12;
    if (int r = show(state, kTypeBrushPart, brush, sx, sy, cw, ch, x, y, TableArg(state, 8)); r >= 0) return r;
  }
  return DrawPicture(state, b, sx, sy, cw, ch, x, y, TableArg(state, 8));
}

// GrabDesktop(id[, table]): a brush of what the screen shows (where the host lets us read it).
int CmdGrabDesktop(VMState* state) {
  CheckArgCount(state, 1, 2);
  const NewObjectId id = ReadNewObjectId(state, 1);
  WindowSystem& windows = PlatformWindows();
  const PixelRect desktop = windows.DesktopBounds();
  PixelRect area = desktop;
  // The table's x and y are offsets from the desktop origin, and negative offsets are refused.
  if (const int table = TableArg(state, 2)) {
    int32_t value = 0;
    if (OptFieldInteger(state, table, "x", &value)) area.x = desktop.x + value;
    if (OptFieldInteger(state, table, "y", &value)) area.y = desktop.y + value;
    if (area.x < desktop.x || area.y < desktop.y) return ERR_WRONGUSAGE;
    // By default the area runs to the desktop's right and bottom edges. For a desktop at 0,0 of
    // 1920x1080 with x = 100, the width is 1820. An explicit width or height replaces these
    // values.
    area.width = desktop.x + desktop.width - area.x;
    area.height = desktop.y + desktop.height - area.y;
    if (OptFieldInteger(state, table, "width", &value)) area.width = value;
    if (OptFieldInteger(state, table, "height", &value)) area.height = value;
    if (area.width < 1 || area.height < 1) return ERR_WRONGUSAGE;
  }
  gfx::Bitmap bitmap;
  if (ErrorCode e = gfx::GrabDesktopPicture(windows, area, bitmap.pixels)) return e;
  return AddBrush(state, id, std::move(bitmap), -1);
}

// GetBrushLink / ConvertToBrush(id, type, object[, flag])
int CmdGetBrushLink(VMState* state) {
  CheckArgCount(state, 3, 4);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const int32_t type = CheckInteger(state, 2);
  PictureKey object;
  // `type` selects which kind of object argument 3 names. FindPicture then looks it up for reading
  // only.
  if (ErrorCode e = ReadPictureKey(state, type, 3, object)) return e;
  PictureRef ref;
  if (ErrorCode e = FindPicture(state, type, object, 1, kReadPicture, ref)) return e;
  gfx::Bitmap copy;
  // The pixels are copied, so the new brush does not depend on the source object afterwards. No
  // colour key is carried over.
  if (ErrorCode e = gfx::CopyBitmap(*ref.bitmap, copy)) return e;
  return AddBrush(state, id, std::move(copy), -1);
}

// RasterizeBrush(id): every brush of this player is a raster brush.
int CmdRasterizeBrush(VMState* state) {
  CheckArgCount(state, 1, 1);
  BrushObject* brush = nullptr;
  // Only looks the brush up, with modify access and without requiring pixels. The lookup's error
  // code is returned, and the brush is never changed.
  return FindBrush(state, ReadObjectId(state, 1), Access::kModify, &brush, false);
}

// BrushToRGBArray(id) -> table of 0xAARRGGBB numbers, row by row
int CmdBrushToRGBArray(VMState* state) {
  CheckArgCount(state, 1, 1);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 1), Access::kRead, &brush)) return e;
  const gfx::Bitmap& b = brush->bitmap;
  std::vector<uint32_t> words;
  if (ErrorCode e = gfx::ExportARGB(*b.pixels, b.mask.get(), b.alpha.get(), 0, true, words)) {
    return e;
  }
  NewTable(state);
  // Keys start at 0, the same numbering RGBArrayToBrush reads back. The single table left on the
  // stack is the one result, hence the return value of 1.
  for (size_t i = 0; i < words.size(); ++i) {
    PushNumber(state, words[i]);
    RawSetI(state, -2, static_cast<int>(i));
  }
  return 1;
}

// RGBArrayToBrush(id, table, width, height)
int CmdRGBArrayToBrush(VMState* state) {
  CheckArgCount(state, 4, 4);
  const NewObjectId id = ReadNewObjectId(state, 1);
  CheckTable(state, 2);
  const int64_t w = CheckInt64(state, 3), h = CheckInt64(state, 4);
  // The table's length: its keys 0, 1, 2 ... as far as they go, never past what is needed.
  int64_t entries = 0;
  // The product is formed only when both sides lie in 1..65536, so it stays far inside int64. For
  // any other size `needed` is 0 and the scan below does not run. For example, w = 3 and h = 2
  // give needed 6, and keys 0..5 give entries 6.
  const int64_t needed = (w > 0 && h > 0 && w <= (1 << 16) && h <= (1 << 16)) ? w * h : 0;
  while (entries < needed) {
    RawGetI(state, 2, static_cast<int>(entries));
    const bool present = !IsNil(state, -1);
    Pop(state, 1);
    if (!present) break;
    ++entries;
  }
  // Receives the requested sizes and the counted entries. If it reports an error, nothing has been
  // allocated yet.
  if (ErrorCode e = gfx::CheckArraySize(w, h, entries)) return e;
  std::vector<uint32_t> words(static_cast<size_t>(needed));
  std::vector<uint8_t> alpha(words.size());
  bool anyAlpha = false;
  for (size_t i = 0; i < words.size(); ++i) {
    RawGetI(state, 2, static_cast<int>(i));
    // Any non-number entry ends the command with ERR_NUMTABLEARG. The value is popped first so the
    // stack stays balanced.
    if (Type(state, -1) != TagNumber) {
      Pop(state, 1);
      return ERR_NUMTABLEARG;
    }
    words[i] = TruncToLow32(ToNumber(state, -1));
    Pop(state, 1);
    // The top byte becomes the alpha value. An alpha plane is made only when at least one entry is
    // not fully opaque: 0x80FF0000 gives alpha 0x80 and a plane, while an array of all 0xFF..
    // entries gets none.
    alpha[i] = static_cast<uint8_t>(words[i] >> 24);
    anyAlpha = anyAlpha || alpha[i] != 255;
  }
  gfx::Bitmap bitmap;
  const auto width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);
  if (ErrorCode e = gfx::ImportARGB(words, width, height, width, -1, bitmap)) return e;
  if (anyAlpha) {
    if (ErrorCode e = gfx::CreateAlphaPlane(width, height, true, bitmap.alpha)) return e;
    for (int32_t y = 0; y < height; ++y) {
      // Copies row by row through Row(y) rather than as one block, so the plane's own row layout
      // is respected.
      std::copy_n(alpha.data() + static_cast<size_t>(y) * width, width, bitmap.alpha->Row(y));
    }
  }
  return AddBrush(state, id, std::move(bitmap), -1);
}

// CreateGradientBrush(id, style, start, end[, width, height[, angle[, table]]])
int CmdCreateGradientBrush(VMState* state) {
  CheckArgCount(state, 4, 8);
  const NewObjectId id = ReadNewObjectId(state, 1);
  int32_t dw = 0, dh = 0, w = 0, h = 0;
  // The current output's size serves as the default width and height. ReadGradientArgs reads from
  // argument 2 onward and sets the gradient and the final w and h.
  CurrentPictureSize(state, dw, dh);
  gfx::Gradient g;
  if (ErrorCode e = ReadGradientArgs(state, 2, dw, dh, g, w, h)) return e;
  gfx::Bitmap bitmap;
  if (ErrorCode e = gfx::CreatePixelBuffer(w, h, bitmap.pixels)) return e;
  gfx::ClearPixelBuffer(*bitmap.pixels, true);
  if (ErrorCode e = gfx::DrawGradient(bitmap.pixels.get(), 0, 0, w, h, g)) return e;
  return AddBrush(state, id, std::move(bitmap), -1);
}

// CreateTexturedBrush(id, brush[, width, height[, x, y]])
int CmdCreateTexturedBrush(VMState* state) {
  CheckArgCount(state, 2, 6);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const ObjectId texture = ReadObjectId(state, 2);
  // Builds a texture on its own number, as CopyBrush does. Handles and automatic ids are not
  // compared.
  if (!id.automatic && !texture.is_handle() && id.number == texture.number) return ERR_WRONGUSAGE;
  int32_t w = 0, h = 0;
  CurrentPictureSize(state, w, h);
  // A missing or nil width or height keeps the current output's size.
  if (!IsNone(state, 3) && !IsNil(state, 3)) w = CheckInteger(state, 3);
  if (!IsNone(state, 4) && !IsNil(state, 4)) h = CheckInteger(state, 4);
  const int32_t ox = OptInteger(state, 5, 0), oy = OptInteger(state, 6, 0);
  BrushObject* tile = nullptr;
  // The texture is looked up before the size check, so a missing texture is reported ahead of a
  // bad size.
  if (ErrorCode e = FindBrush(state, texture, Access::kRead, &tile)) return e;
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  gfx::Bitmap bitmap;
  if (ErrorCode e = gfx::CreatePixelBuffer(w, h, bitmap.pixels)) return e;
  gfx::ClearPixelBuffer(*bitmap.pixels, true);
  // Only the tile's pixels are repeated. The new brush gets neither a mask nor an alpha channel.
  gfx::TileTexture(*bitmap.pixels, *tile->bitmap.pixels, ox, oy);
  return AddBrush(state, id, std::move(bitmap), -1);
}

// InitBrushLibrary calls this at start-up, so brushes can serve as picture sources under
// kTypeBrush.
void RegisterBrushPictures(VMState* state) { RegisterPictureFinder(state, kTypeBrush, BrushFinder); }

}  // namespace tembrovia
