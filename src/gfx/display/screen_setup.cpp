// Screen modes: windowed, full screen (the screen switched to the smallest mode that holds
// the display) and fake full screen (no switch). Full screen puts a backdrop display behind
// the displays, filled from the back-fill settings: a colour, a gradient, a tiled texture, or
// a picture over the colour.
#include "gfx/display/display_system.h"
#include "gfx/display/screen_modes.h"

namespace tembrovia::gfx {
namespace {

constexpr int32_t kDefaultFps = 60;
// The start-up mode that asks the user.
constexpr int32_t kModeAsk = 3;
// Added to every display shown full screen; StartScreen and ChangeMode clear kFlagSizeable
// together with it.
constexpr uint32_t kFullScreenStyle = kFlagBorderless | kFlagFixed;

}  // namespace

// Makes a borderless display the size of the desktop and paints its background from the back-fill
// settings. It is registered with Add and then opened. If opening fails it is removed and
// backdrop_ is cleared again, so after an error backdrop_ is not left pointing at an unopened
// backdrop.
ErrorCode DisplaySystem::MakeBackdrop(const ScreenSettings& settings) {
  auto backdrop = std::make_unique<Display>();
  const PixelRect screen = windows_.DesktopBounds();
  backdrop->backdrop = true;
  backdrop->flags = kFlagBorderless | kFlagFixed | kFlagHidePointer;
  backdrop->width = screen.width;
  backdrop->height = screen.height;
  backdrop->title = "Tembrovia";
  backdrop->fill = settings.backfill;
  const BackfillPicture& picture = settings.backfillPicture;
  const PixelBuffer* tile = nullptr;
  if (backdrop->fill.style == kFillTexture) {
    // The tile comes from the back-fill picture when there is one, otherwise from the brush lookup
    // hook; with neither it stays null.
    tile = picture.picture ? picture.picture->pixels.get()
           : hooks_.findBrushPixels ? hooks_.findBrushPixels(backdrop->fill.textureBrush)
                                    : nullptr;
    // A texture that is not there leaves the screen black rather than failing.
    if (!tile) backdrop->fill = FillDescription{};
  }
  std::unique_ptr<BGPic> own;
  if (ErrorCode e = CreateFilledBGPic(backdrop->width, backdrop->height, backdrop->fill, tile, own)) {
    return e;
  }
  if (picture.single && picture.picture) {
    // A single picture is drawn over the background that has already been filled.
    if (ErrorCode e = DrawBackfillPicture(*own->source.pixels, picture)) return e;
    own->kind = kBgPicRaster;  // no longer what its fill alone would make
  }
  // A failure up to here returns before Add, and the display and its BGPic are freed when they go
  // out of scope.
  if (ErrorCode e = ShowBgPic(*backdrop, own.get(), 0)) return e;
  backdrop->ownBgpic = std::move(own);
  Add(*backdrop);
  // Moving the unique_ptr keeps the same Display object, so the one passed to Add is the one
  // stored in backdrop_.
  backdrop_ = std::move(backdrop);
  if (ErrorCode e = Open(*backdrop_, false)) {
    Remove(*backdrop_);
    backdrop_.reset();
    return e;
  }
  return ERR_NONE;
}

// Uses the platform refresh rate when it reports a positive value, otherwise 60.
int32_t DisplaySystem::DefaultFps() {
  const int rate = windows_.RefreshRate();
  return rate > 0 ? rate : kDefaultFps;
}

int32_t DisplaySystem::AskScreenMode() {
  MessageBoxSpec box;
  box.title = "TembroviaPlayer";
  box.text = "Please select desired display mode!";
  box.buttons = {"Full screen", "Windowed"};
  box.icon = MessageBoxIcon::kQuestion;
  return ScreenModeForAnswer(windows_.ShowMessageBox(box));
}

// Modes 2 and 5 switch the screen and mode 6 is fake full screen with no switch. Any other mode
// returns at once and stays windowed. For full screen the first display becomes borderless, fixed
// and centred, and a backdrop is made.
ErrorCode DisplaySystem::StartScreen(Display& first, const ScreenSettings& settings) {
  settings_ = settings;
  if (settings.mode == kModeAsk) settings_.mode = AskScreenMode();
  const bool fake = settings_.mode == 6;
  const bool full = settings_.mode == 2 || settings_.mode == 5;
  if (!fake && !full) return ERR_NONE;
  if (full) {
    int32_t w = first.ScaleWidth(), h = first.ScaleHeight();
    // These tests read the caller's settings, not settings_, so a mode picked through the question
    // (mode 3) never uses the explicit screen sizes.
    if (settings.mode == 5 && settings.screenWidth > 0) w = settings.screenWidth;
    if (settings.mode == 5 && settings.screenHeight > 0) h = settings.screenHeight;
    const std::vector<ScreenMode> modes = windows_.ScreenModes();
    const std::optional<ScreenMode> mode =
        ChooseScreenMode(modes, w, h, windows_.DesktopMode().depth);
    // If no mode fits or the switch is refused, the call returns ERR_SCREEN before any display
    // flag is changed.
    if (!mode || !windows_.SetScreenMode(mode->width, mode->height)) return ERR_SCREEN;
  }
  screenMode_ = kModeFullScreen;
  fakeFullScreen_ = fake;
  first.flags |= kFullScreenStyle;
  first.flags &= ~uint32_t{kFlagSizeable};
  if (fake) first.flags |= kFlagFakeFullScreen;
  first.x = first.y = kPosCenter;
  // With fit-scale and automatic scaling, the scale size becomes the desktop work area.
  if ((first.flags & kFlagFitScale) && first.scaleMode() == ScaleMode::kAuto) {
    const PixelRect area = windows_.DesktopWorkArea();
    first.scaleWidthSetting = area.width;
    first.scaleHeightSetting = area.height;
  }
  return MakeBackdrop(settings);
}

// Returns early when nothing would change: already windowed, or already full screen at the
// requested desktop size. Otherwise it closes every open display except the backdrop and drops the
// backdrop. It then switches or restores the screen and reopens the closed displays with the new
// style.
ErrorCode DisplaySystem::ChangeMode(int32_t mode, int32_t width, int32_t height) {
  if (mode == screenMode_) {
    if (mode == kModeWindowed) return ERR_NONE;
    const PixelRect screen = windows_.DesktopBounds();
    if (screen.width == width && screen.height == height) return ERR_NONE;
  }
  std::vector<Display*> reopen;
  for (Display* display : List()) {
    if (display->backdrop || !display->IsOpen()) continue;
    reopen.push_back(display);
    const int32_t state = display->state;
    Close(*display);
    // The state read before Close is put back so that the reopen loop can tell which displays were
    // minimised.
    display->state = state;  // the state survives the change
  }
  if (backdrop_) {
    Remove(*backdrop_);
    backdrop_.reset();
  }
  ErrorCode result = ERR_NONE;
  if (mode == kModeFullScreen) {
    const std::optional<ScreenMode> chosen =
        ChooseScreenMode(windows_.ScreenModes(), width, height, windows_.DesktopMode().depth);
    if (!chosen || !windows_.SetScreenMode(chosen->width, chosen->height)) {
      result = ERR_SCREEN;
    } else {
      screenMode_ = kModeFullScreen;
      fakeFullScreen_ = false;
      result = MakeBackdrop(settings_);
    }
  } else {
    // Only a real full screen switched the screen mode, so a fake one has nothing to restore.
    if (!fakeFullScreen_) windows_.RestoreScreenMode();
    screenMode_ = kModeWindowed;
    fakeFullScreen_ = false;
  }
  for (Display* display : reopen) {
    // If the switch failed, screenMode_ still holds the old mode, so the displays are reopened in
    // the old style.
    if (screenMode_ == kModeFullScreen) {
      display->flags = (display->flags | kFullScreenStyle) & ~uint32_t{kFlagSizeable};
    } else {
      display->flags &= ~(kFullScreenStyle | kFlagFakeFullScreen);
    }
    display->x = display->y = kPosCenter;
    const int32_t state = display->state;
    // The display is marked closed for Open; the saved state decides afterwards whether it is
    // minimised again.
    display->state = kStateClosed;
    ErrorCode e = Open(*display, display == current_);
    // The first error is kept, but every display is still reopened.
    if (e && !result) result = e;
    if (!e && state == kStateMinimized) Minimise(*display);
  }
  return result;
}

}  // namespace tembrovia::gfx
