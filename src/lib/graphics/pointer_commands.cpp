// Pointer images: CreatePointer, SetPointer, MovePointer, ShowPointer, HidePointer,
// FreePointer. The platform's cursor interface shows them; without one (a window system that
// has none) they are kept as state only.
#include <algorithm>
#include <memory>

#include "gfx/display/position.h"
#include "lib/brush/picture_finder.h"
#include "lib/core/arguments.h"
#include "lib/display/display_data.h"
#include "lib/graphics/graphics_commands.h"
#include "lib/graphics/graphics_data.h"

namespace tembrovia {
namespace {

// These are the values CreatePointer accepts as argument 2. kSourcePointer has the same value as
// the library's #POINTER constant.
constexpr int32_t kSourceBrush = 3;
constexpr int32_t kSourceLayer = 22;
constexpr int32_t kSourceSprite = 32;
constexpr int32_t kSourcePointer = 36;

// Returns null when the window system offers no cursor interface. Every caller checks for null and
// then keeps pointer state only.
PointerCursors* Cursors(VMState* state) { return CursorsOf(Displays(state).windows()); }

// The picture with its mask or alpha as 0xAARRGGBB words (opaque where it has no plane).
CursorImage ImageOf(const gfx::Bitmap& picture) {
  // Builds a row-major image of width times height words. The alpha plane wins over the mask; a
  // set mask bit gives 255 and a clear bit gives 0. The pixel's own top byte is dropped, so pixel
  // 0x123456 under a clear mask bit becomes 0x00123456.
  CursorImage image;
  image.width = picture.Width();
  image.height = picture.Height();
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      uint32_t a = 255;
      if (picture.alpha) a = picture.alpha->Row(y)[x];
      else if (picture.mask) a = picture.mask->Get(x, y) ? 255 : 0;
      image.pixels[static_cast<size_t>(y) * image.width + x] =
          (a << 24) | (picture.pixels->At(x, y) & 0xFFFFFF);
    }
  }
  return image;
}

// Shows the display's pointer (image and visibility) on its window when it is open.
void ApplyPointer(VMState* state, gfx::Display& display) {
  // For a closed display only the display's fields change; nothing reaches a window.
  if (!display.IsOpen()) return;
  if (PointerCursors* cursors = Cursors(state))
    cursors->SetWindowCursor(display.window, display.pointerCursor);
  Displays(state).windows().SetPointerVisible(display.window, !display.pointerHidden);
}

gfx::Display* RequireDisplay(VMState* state) { return CurrentDisplay(state); }

}  // namespace

// CreatePointer(id, #BRUSH, brush[, hx, hy]), (id, #LAYER, layer[, hx, hy]),
// (id, #SPRITE, sprite[, frame[, hx, hy]]) or (id, #POINTER, #STDPTR_SYSTEM | #STDPTR_BUSY)
int CmdCreatePointer(VMState* state) {
  // The overall limit is 3 to 6 arguments. The #POINTER form narrows this to exactly 3 and the
  // brush and layer forms to 3 to 5 below.
  CheckArgCount(state, 3, 6);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const int32_t source = CheckInteger(state, 2);
  auto object = std::make_unique<PointerObject>();
  PointerCursors* cursors = Cursors(state);
  object->cursors = cursors;
  if (source == kSourcePointer) {
    CheckArgCount(state, 3, 3);
    const int32_t kind = CheckInteger(state, 3);
    // Only the system and busy kinds can be made here; kPointerCustom is refused.
    if (kind != kPointerSystem && kind != kPointerBusy) return ERR_WRONGUSAGE;
    object->kind = kind;
    if (cursors) {
      object->cursor = cursors->CreateStandardCursor(kind == kPointerBusy ? StandardCursor::kBusy
                                                                         : StandardCursor::kArrow);
      // With a backend, a failed cursor is ERR_POINTERIMG. Without one, cursor stays kNoCursor and
      // the pointer exists as state only.
      if (object->cursor == kNoCursor) return ERR_POINTERIMG;
    }
  } else if (source == kSourceBrush || source == kSourceLayer || source == kSourceSprite) {
    const bool sprite = source == kSourceSprite;
    if (!sprite) CheckArgCount(state, 3, 5);
    // A sprite takes a frame in argument 4 (default 1), which moves the hotspot arguments from 4
    // and 5 to 5 and 6.
    const int32_t frame = sprite ? OptInteger(state, 4, 1) : 0;
    const int hotArg = sprite ? 5 : 4;
    PictureKey key;
    if (ErrorCode e = ReadPictureKey(state, source, 3, key)) return e;
    PictureRef ref;
    if (ErrorCode e = FindPicture(state, source, key, frame, kReadPicture, ref)) return e;
    if (!ref.bitmap || !ref.bitmap->pixels) return ERR_POINTERIMG;
    CursorImage image = ImageOf(*ref.bitmap);
    // The hotspot defaults to the image centre and is clamped into it. For a 32x32 brush the
    // default is (16, 16), and hx = 40 becomes 31.
    image.hotX = std::clamp(OptInteger(state, hotArg, image.width / 2), 0, image.width - 1);
    image.hotY = std::clamp(OptInteger(state, hotArg + 1, image.height / 2), 0, image.height - 1);
    object->kind = kPointerCustom;
    object->width = image.width;
    object->height = image.height;
    if (cursors) {
      object->cursor = cursors->CreateCursor(image);
      if (object->cursor == kNoCursor) return ERR_POINTERIMG;
    }
    object->image = std::move(image);
  } else {
    return ERR_WRONGUSAGE;
  }
  GraphicsLibraryData& data = GraphicsData(state);
  // Pending releases run before the new id is prepared. If PrepareNew fails, the cursor just made
  // is given back through Release so the backend does not keep it.
  data.pointers.ReleasePending(state);
  if (ErrorCode e = data.pointers.PrepareNew(state, id)) {
    object->Release(state);
    return e;
  }
  return PushCreated(state, data.pointers.Add(id, std::move(object)), id);
}

// SetPointer(id)
int CmdSetPointer(VMState* state) {
  CheckArgCount(state, 1, 1);
  gfx::Display* display = RequireDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  PointerObject* pointer = nullptr;
  GraphicsLibraryData& data = GraphicsData(state);
  if (ErrorCode e = data.pointers.Find(ReadObjectId(state, 1), Access::kRead, &pointer)) return e;
  // The display keeps the pointer's id rather than the record, so MovePointer looks it up again
  // and finds nothing once the record is gone.
  display->pointerNumber = pointer->number;
  display->pointerHandle = pointer->handle;
  display->pointerCursor = pointer->cursor;
  // The new hold first: the old image may be the same one.
  display->pointerHold = std::make_shared<PointerUse>(pointer->displayUsers);
  display->pointerHidden = false;
  ApplyPointer(state, *display);
  data.pointers.ReleasePending(state);
  return 0;
}

// MovePointer(x, y)
int CmdMovePointer(VMState* state) {
  CheckArgCount(state, 2, 2);
  gfx::Display* display = RequireDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  // With no pointer shown, or one whose record is gone, a 1x1 size is used. System and busy
  // pointers have size 0 and are raised to 1.
  int32_t w = 1, h = 1;
  if (const PointerObject* shown =
          GraphicsData(state).pointers.Find({display->pointerNumber, display->pointerHandle})) {
    w = std::max(shown->width, 1);
    h = std::max(shown->height, 1);
  }
  // Position constants are resolved against the pointer's size and the display's size, the same
  // way as for other objects.
  const int32_t x = gfx::ResolvePosition(CheckInteger(state, 1), w, display->width, 0,
                                         gfx::Axis::kHorizontal);
  const int32_t y = gfx::ResolvePosition(CheckInteger(state, 2), h, display->height, 0,
                                         gfx::Axis::kVertical);
  Displays(state).Sync(*display);
  // A closed display or a missing cursor backend makes the move a silent no-op that still returns
  // 0.
  if (!display->IsOpen()) return 0;
  PointerCursors* cursors = Cursors(state);
  if (!cursors) return 0;
  // Script pixels become window pixels by scaling and then adding the letterbox offset. For
  // example, x = 100 with scaleFactorX 2 and letterbox.left 40 gives 240.
  const double wx = x * display->scaleFactorX + display->letterbox.left;
  const double wy = y * display->scaleFactorY + display->letterbox.top;
  // Clamping keeps the double-to-int conversion in range for extreme scale factors.
  cursors->WarpPointer(display->window, static_cast<int>(std::clamp(wx, -1e9, 1e9)),
                       static_cast<int>(std::clamp(wy, -1e9, 1e9)));
  return 0;
}

namespace {

int ShowOrHide(VMState* state, bool show) {
  CheckArgCount(state, 0, 0);
  gfx::Display* display = RequireDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  // The flag is stored even for a closed display. ApplyPointer reads it when SetPointer next shows
  // an image.
  display->pointerHidden = !show;
  if (display->IsOpen()) Displays(state).windows().SetPointerVisible(display->window, show);
  return 0;
}

}  // namespace

int CmdShowPointer(VMState* state) { return ShowOrHide(state, true); }
int CmdHidePointer(VMState* state) { return ShowOrHide(state, false); }

// FreePointer(id): an image a display shows goes when the display lets go of it.
int CmdFreePointer(VMState* state) {
  CheckArgCount(state, 1, 1);
  GraphicsLibraryData& data = GraphicsData(state);
  // After Free, ReleasePending runs at once, so a record no display holds does not wait for a
  // later pointer command.
  if (ErrorCode e = data.pointers.Free(state, ReadObjectId(state, 1))) return e;
  data.pointers.ReleasePending(state);
  return 0;
}

}  // namespace tembrovia
