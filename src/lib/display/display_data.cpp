/*
 * Keeps the display library's state for a run: the script's display objects and a DisplaySystem
 * that is built only on the first call to Displays. That first call also moves in any hooks
 * installed earlier and, when a screen exists, routes the final error report to a message box.
 * CurrentDisplay, FindDisplay and SyncedCurrentDisplay read through the system, and the two that
 * hand out a display sync it with its window first. StartDisplays must run after the preload has
 * made the display objects: it starts the screen of object 1, opens each display that is neither
 * hidden nor open, and picks the current one.
 */
#include "lib/display/display_data.h"

#include "common/error_report.h"
#include "formats/picture_io.h"
#include "gfx/bitmap/blit.h"
#include "lib/core/engine_attributes.h"
#include "lib/display/display_commands.h"
#include "lib/core/object_registry.h"
#include "platform/platform_windows.h"

namespace tembrovia {

void DisplayObject::Release(VMState* state) {
  DisplayLibraryData& data = DisplayData(state);
  // Without a system the record goes without calling Displays, which would otherwise build the
  // window system just to remove a display.
  if (data.system) data.system->Remove(display);
}

DisplayLibraryData& DisplayData(VMState* state) {
  return Runtime(state).Data<DisplayLibraryData>();
}

namespace {

// With a window system on a screen, the final report is a real message box; without one
// it stays on standard error.
void InstallMessageBoxRequester(WindowSystem& windows) {
  if (!windows.HasScreen()) return;
  SetErrorRequester([&windows](std::string_view title, std::string_view text, int icon) {
    MessageBoxSpec spec;
    spec.title = std::string(title);
    spec.text = std::string(text);
    spec.icon = icon == kRequesterIconError ? MessageBoxIcon::kError : MessageBoxIcon::kNone;
    windows.ShowMessageBox(spec);
  });
}

}  // namespace

gfx::DisplaySystem& Displays(VMState* state) {
  DisplayLibraryData& data = DisplayData(state);
  // On first use the system is built on the process's window system, and the hooks gathered in
  // pendingHooks are moved into it, so later installs go to system->hooks().
  if (!data.system) {
    WindowSystem& windows = PlatformWindows();
    data.system = std::make_unique<gfx::DisplaySystem>(windows);
    data.system->hooks() = std::move(data.pendingHooks);
    InstallMessageBoxRequester(windows);
  }
  return *data.system;
}

gfx::DisplayHooks& DisplayHooksOf(VMState* state) {
  DisplayLibraryData& data = DisplayData(state);
  // Until the system exists this hands out pendingHooks, so installing hooks never creates the
  // system.
  return data.system ? data.system->hooks() : data.pendingHooks;
}

gfx::Display* CurrentDisplay(VMState* state) {
  DisplayLibraryData& data = DisplayData(state);
  // Null both when no system was made and when the system has no current display; neither case
  // creates the system.
  return data.system ? data.system->current() : nullptr;
}

ErrorCode SyncedCurrentDisplay(VMState* state, gfx::Display** display) {
  *display = CurrentDisplay(state);
  if (!*display) return ERR_FINDDISPLAY;
  Displays(state).Sync(**display);
  return ERR_NONE;
}

ErrorCode FindDisplay(VMState* state, ObjectId id, gfx::Display** display) {
  DisplayObject* object = nullptr;
  ErrorCode error = DisplayData(state).list.Find(id, Access::kRead, &object);
  *display = object ? &object->display : nullptr;
  // The list's error is returned as it is; only a found object is synced, through Displays, which
  // builds the system if needed.
  if (*display) Displays(state).Sync(**display);
  return error;
}

namespace {

// The back-fill's picture file, or a copy of its brush, loaded once so that every mode change
// can build the backdrop again. One that cannot be loaded leaves the back-fill's colour.
void LoadBackfillPicture(gfx::DisplaySystem& system, gfx::BackfillPicture& backfill) {
  // Nothing happens when the back-fill wants no picture or already has one, so later start-ups
  // reuse the loaded bitmap.
  if (!backfill.wanted() || backfill.picture) return;
  auto bitmap = std::make_shared<gfx::Bitmap>();
  if (!backfill.file.empty()) {
    formats::LoadedPicture loaded;
    // A load error or a picture without pixels returns before picture is set.
    if (formats::LoadPicture(backfill.file, formats::LoadOptions{}, loaded) || !loaded.pixels) return;
    bitmap->pixels = std::move(loaded.pixels);
    bitmap->alpha = std::move(loaded.alpha);
  } else {
    const gfx::PixelBuffer* brush =
        system.hooks().findBrushPixels ? system.hooks().findBrushPixels(backfill.brushId) : nullptr;
    // A missing brush hook, an unknown brush or a buffer that cannot be made likewise returns
    // early.
    if (!brush || gfx::CreatePixelBuffer(brush->width, brush->height, bitmap->pixels)) return;
    gfx::BltBitMap(*brush, 0, 0, bitmap->pixels.get(), 0, 0, brush->width, brush->height);
  }
  backfill.picture = std::move(bitmap);
}

}  // namespace

ErrorCode StartDisplays(VMState* state, const gfx::ScreenSettings& settings) {
  DisplayLibraryData& data = DisplayData(state);
  gfx::DisplaySystem& system = Displays(state);
  // Object number 1, without a handle, supplies the screen mode and backdrop; without it no screen
  // is started.
  DisplayObject* first = data.list.Find(ObjectId{1, nullptr});
  if (first) {
    // The settings are copied so the loaded picture goes into the copy, not the caller's settings.
    gfx::ScreenSettings loaded = settings;
    LoadBackfillPicture(system, loaded.backfillPicture);
    if (ErrorCode e = system.StartScreen(first->display, loaded)) return e;
  }
  gfx::Display* active = nullptr;
  ErrorCode error = ERR_NONE;
  data.list.ForEach([&](DisplayObject& object) {
    gfx::Display& display = object.display;
    // After a failed open the remaining displays are skipped, as are hidden ones and ones already
    // open.
    if (error || (display.flags & gfx::kFlagHidden) || display.IsOpen()) return;
    error = system.Open(display, false);
    // Only displays opened in this pass can become active; the first with kFlagActive wins.
    if (!active && (display.flags & gfx::kFlagActive)) active = &display;
  });
  if (error) return error;
  // With none active, display 1 becomes current even when it is hidden; it is raised only if open.
  if (!active && first) active = &first->display;
  if (active) {
    system.SetCurrent(active);
    if (active->IsOpen()) system.Raise(*active);
  }
  return ERR_NONE;
}

void WriteDisplaySnapshots(VMState* state) {
  DisplayLibraryData& data = DisplayData(state);
  // Nothing is written without a system or with an empty snapshot base name.
  if (!data.system || SnapshotBaseName().empty()) return;
  std::vector<std::unique_ptr<gfx::PixelBuffer>> scratch;
  // scratch is passed to SnapshotPictures and stays in scope until the pictures are written.
  const std::vector<SnapshotPicture> pictures = data.system->SnapshotPictures(scratch);
  WriteRunSnapshots(pictures);
}

ErrorCode InitDisplayLibrary(VMState* state, LibraryRuntime& runtime) {
  RegisterDisplayAttributeKind(state);
  // The attribute kind is registered first; the result is the list registration's error.
  return RegisterObjectList(state, runtime.Data<DisplayLibraryData>().list);
}

bool GetDisplayEngineAttribute(VMState* state, int id, intptr_t* value) {
  // Any other id returns false so another handler can answer it; asking for these two builds the
  // display system if it does not exist yet.
  if (id != kAttrHostDisplayWidth && id != kAttrHostDisplayHeight) return false;
  const PixelRect screen = Displays(state).windows().DesktopBounds();
  *value = id == kAttrHostDisplayWidth ? screen.width : screen.height;
  return true;
}

}  // namespace tembrovia
