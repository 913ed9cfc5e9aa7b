// One script display: a window (or full screen), the BGPic it shows, the picture drawn into
// it, its scale state and its double buffers. The records live in the display library's
// object list; the DisplaySystem (display_system.h) keeps them in window order and runs
// everything that touches their windows.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/bgpic/bgpic.h"
#include "gfx/bitmap/clip_region.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/display/dirty_list.h"
#include "gfx/display/display_flags.h"
#include "gfx/display/output_planes.h"
#include "gfx/display/position.h"
#include "gfx/display/scale_geometry.h"
#include "platform/pointer_cursors.h"
#include "platform/window_system.h"

namespace tembrovia::gfx {

// Drag and size regions hold this many entries each; a table with more is refused.
constexpr size_t kMaxDisplayRegions = 64;

// The only region type (#BOX).
constexpr int32_t kRegionBox = 14;

constexpr int32_t kMaxTitleLength = 255;

// What the window thread learns about a display's window, handed to the script thread under
// the display's own lock.
struct WindowReport {
  bool moved = false;
  int32_t x = 0;
  int32_t y = 0;
  bool resized = false;
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  bool minimised = false;
  bool focused = false;
  bool stateChanged = false;
};

// What drawing commands draw into.
struct OutputDevice {
  int32_t kind = kOutputDisplay;  // OutputKind
  int32_t objectId = 0;           // the selected object's id number
  PixelBuffer* pixels = nullptr;  // null: the display's own picture
  MaskPlane* mask = nullptr;
  AlphaPlane* alpha = nullptr;
  AlphaWrite alphaWrite = AlphaWrite::kIntensity;  // how drawing reaches `alpha`
  // The selected picture's own planes, also when drawing leaves them alone (a brush selected
  // plainly): Plot and Cls keep them in step with the pixels they write.
  MaskPlane* objectMask = nullptr;
  AlphaPlane* objectAlpha = nullptr;
  // The clip region made active while this object is the output; it ends with the output,
  // and with the region when the script frees it.
  std::weak_ptr<const ClipRegion> clip;
};

struct DoubleBuffer {
  std::unique_ptr<PixelBuffer> back;     // drawn into, the display's size
  std::unique_ptr<PixelBuffer> present;  // shown: the scale size under auto scaling
};

struct Display {
  int32_t number = 0;  // the script id number (0 for an automatic id); names snapshots
  bool layersEnabled = false;
  OutputDevice output;

  // The BGPic shown. A BGPic the display made itself is owned here; bgpicId is 0 for it.
  BGPic* bgpic = nullptr;
  std::unique_ptr<BGPic> ownBgpic;
  int32_t bgpicId = 0;

  int32_t x = kPosCenter;  // window position (position constants allowed)
  int32_t y = kPosCenter;
  int32_t width = 640;     // logical size = the BGPic's size
  int32_t height = 480;
  FillDescription fill;    // how the own BGPic is made
  std::string title = "Tembrovia";
  int32_t state = kStateClosed;
  uint32_t flags = 0;
  FrameExtents border;
  std::vector<PixelRect> dragRegions;  // empty: the default, set when the window opens
  std::vector<PixelRect> sizeRegions;

  // Scale state: the stored settings (0 none, -n percent, n pixels), the factors and the
  // letterbox of the picture in the client area.
  int32_t scaleWidthSetting = 0;
  int32_t scaleHeightSetting = 0;
  double scaleFactorX = 1.0;
  double scaleFactorY = 1.0;
  int32_t clientWidth = 0;  // the window's client size while open
  int32_t clientHeight = 0;
  Letterbox letterbox;

  std::unique_ptr<PixelBuffer> back;    // the picture as drawn, logical size
  std::unique_ptr<PixelBuffer> scaled;  // the picture at the scale size (auto scaling)
  // Layer-scaled displays: the layer stack whose scaled composition `scaled` holds; null
  // when it holds the picture stretched instead.
  const BGPicAttachment* scaledBy = nullptr;
  std::unique_ptr<DoubleBuffer> doubleBuffer;
  std::unique_ptr<DirtyList> dirty;     // made on first use

  int32_t cursorX = 0;  // text cursor and margins
  int32_t cursorY = 0;
  int32_t marginLeft = 0;
  int32_t marginRight = 639;

  bool backdrop = false;  // the full-screen backdrop ("private1")
  bool onTop = false;     // "private2"
  bool active = false;    // the window has the focus
  int32_t orientation = 0;
  int32_t keyboard = 0;
  int32_t videosAttached = 0;  // kept by the video library
  int32_t asyncDrawUsers = 0;  // kept by asynchronous drawing
  int32_t satellites = 0;
  // The clip region active while the display's picture is the output (also while double
  // buffering): the shown BGPic's; the display's own only while it shows none.
  std::weak_ptr<const ClipRegion>& PictureClip() { return bgpic ? bgpic->clip : ownClip; }
  const std::weak_ptr<const ClipRegion>& PictureClip() const { return bgpic ? bgpic->clip : ownClip; }
  std::weak_ptr<const ClipRegion> ownClip;
  // The pointer image shown over the window: its script identity (number -1 and no handle:
  // the system arrow), the platform cursor, and the hold that keeps the image while shown.
  int32_t pointerNumber = -1;
  const void* pointerHandle = nullptr;
  CursorHandle pointerCursor = kNoCursor;
  std::shared_ptr<void> pointerHold;
  bool pointerHidden = false;  // HidePointer

  // The window part, shared with the window thread.
  WindowHandle window = kNoWindow;
  std::mutex windowLock;
  WindowReport report;

  ScaleMode scaleMode() const {
    if (flags & kFlagLayerScale) return ScaleMode::kLayer;
    if (flags & kFlagAutoScale) return ScaleMode::kAuto;
    return ScaleMode::kNone;
  }
  bool IsOpen() const { return state != kStateClosed && window != kNoWindow; }
  // The scale size: the stored settings resolved against the logical size.
  int32_t ScaleWidth() const {
    return scaleMode() == ScaleMode::kNone ? width : ResolveScaleSide(scaleWidthSetting, width);
  }
  int32_t ScaleHeight() const {
    return scaleMode() == ScaleMode::kNone ? height
                                           : ResolveScaleSide(scaleHeightSetting, height);
  }
  // The buffer drawing goes to when the output is the display.
  PixelBuffer* Picture() { return doubleBuffer ? doubleBuffer->back.get() : back.get(); }
  // The clip region of the current output, null when none is active.
  std::shared_ptr<const ClipRegion> ActiveClip() const {
    return output.pixels ? output.clip.lock() : PictureClip().lock();
  }
};

}  // namespace tembrovia::gfx
