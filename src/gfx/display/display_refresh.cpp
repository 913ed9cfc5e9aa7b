// The refresh: the display's picture to its window, 1:1 or scaled into the letterbox, and
// the same pictures for snapshots.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/scale.h"
#include "gfx/display/display_system.h"

namespace tembrovia::gfx {
namespace {

// The row length is given as PixelsPerRow rather than width, so a buffer whose rows are longer
// than its width is read the way it is laid out.
PresentPicture PictureOf(const PixelBuffer& buffer) {
  return {buffer.pixels, buffer.width, buffer.height, buffer.PixelsPerRow()};
}

// Every output pixel a rectangle of the picture touches when each layer is scaled.
PixelRect ScaleRectOut(const PixelRect& r, const Display& display) {
  // Start edges round down and end edges round up, so every partly covered output pixel is
  // included. Example: with factor 1.5, x 3 and width 3 give floor(4.5) = 4 to ceil(9) = 9, which
  // is x 4, width 5.
  const double x0 = std::floor(r.x * display.scaleFactorX);
  const double y0 = std::floor(r.y * display.scaleFactorY);
  const double x1 = std::ceil((static_cast<double>(r.x) + r.width) * display.scaleFactorX);
  const double y1 = std::ceil((static_cast<double>(r.y) + r.height) * display.scaleFactorY);
  const PixelRect out{static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                      static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0)};
  // Rounding up can pass the scaled buffer's edge, hence the cut.
  return Intersect(out, {0, 0, display.scaled->width, display.scaled->height});
}

}  // namespace

// Picks the buffer the window shows. In order of preference, that is the double buffer's present
// picture, then the layer composition at the scale size (with the dirty rectangles mapped onto
// it), then a freshly rescaled copy of back under auto scaling, and otherwise back itself.
// Whenever the picture is rescaled or stretched, request.dirty stays empty.
void DisplaySystem::Present(Display& display, std::span<const PixelRect> dirty) {
  if (!display.IsOpen()) return;
  const Letterbox& box = display.letterbox;
  const PixelBuffer* shown = nullptr;
  bool whole = false;
  std::vector<PixelRect> mapped;
  if (display.doubleBuffer) {
    shown = display.doubleBuffer->present.get();
  } else if (display.scaled && display.scaleMode() == ScaleMode::kLayer &&
             display.layersEnabled && display.scaledBy && display.bgpic &&
             display.scaledBy == display.bgpic->layers.get()) {
    // The layers were drawn at the scale size already: map the rectangles there.
    shown = display.scaled.get();
    mapped.reserve(dirty.size());
    for (const PixelRect& r : dirty) mapped.push_back(ScaleRectOut(r, display));
    // `dirty` now views `mapped`, which lives until Present returns.
    dirty = mapped;
  } else if (display.scaled) {
    // Auto scaling to another size: the whole picture is scaled again.
    ScaleSource source{display.back.get(), nullptr, nullptr, 0, 0, display.width,
                       display.height};
    ScaleBitmapInto(source, box.width, box.height, (display.flags & kFlagSmoothScale) != 0,
                    *display.scaled);
    // `scaled` now holds the stretched picture rather than a layer composition, so the layer
    // branch above is not taken until scaledBy is set again.
    display.scaledBy = nullptr;
    shown = display.scaled.get();
    whole = true;
  } else {
    shown = display.back.get();
  }
  if (!shown) return;
  PresentRequest request;
  request.picture = PictureOf(*shown);
  request.destination = {box.left, box.top, shown->width, shown->height};
  // A size difference stretches the picture, as with a 640x480 back in a 960x720 letterbox. The
  // dirty rectangles would then be in the wrong coordinates, so they are dropped.
  if (shown->width != box.width || shown->height != box.height) {
    request.destination.width = box.width;
    request.destination.height = box.height;
    whole = true;
  }
  if (!whole) request.dirty = dirty;
  windows_.Present(display.window, request);
}

void DisplaySystem::Refresh(Display& display, const PixelRect& rect) {
  if (!display.IsOpen()) return;
  // The rectangle is cut to the logical picture; a rectangle wholly outside it shows nothing.
  const PixelRect cut = Intersect(rect, {0, 0, display.width, display.height});
  if (cut.Empty()) return;
  Present(display, std::span<const PixelRect>(&cut, 1));
}

void DisplaySystem::RefreshAll(Display& display) {
  // An empty span: Present passes on no dirty rectangles.
  Present(display, {});
}

std::vector<SnapshotPicture> DisplaySystem::SnapshotPictures(
    std::vector<std::unique_ptr<PixelBuffer>>& scratch) {
  std::vector<SnapshotPicture> pictures;
  // List returns a copy, so no lock is held while pictures are composed.
  for (Display* display : List()) {
    // Snapshot files are named by display numbers; automatic displays have none.
    if (!display->IsOpen() || display->backdrop || display->number <= 0) continue;
    const PixelBuffer* shown = display->doubleBuffer ? display->doubleBuffer->present.get()
                               : display->scaled     ? display->scaled.get()
                                                     : display->back.get();
    if (!shown) continue;
    const Letterbox& box = display->letterbox;
    // The client size is rebuilt from the letterbox and its margins. For example, a picture 640
    // wide with a right margin of 160 gives a client 800 wide.
    const int32_t clientW = box.left + box.width + box.right;
    const int32_t clientH = box.top + box.height + box.bottom;
    const PixelBuffer* picture = shown;
    if (clientW != shown->width || clientH != shown->height) {
      // The window shows margins: compose the client area as it looks.
      std::unique_ptr<PixelBuffer> client;
      // A display whose client buffer cannot be made is left out of the snapshots, and the others
      // still go ahead.
      if (CreatePixelBuffer(clientW, clientH, client)) continue;
      FillRectangle(*client, 0, 0, clientW, clientH, 0);
      BltBitMap(*shown, 0, 0, client.get(), box.left, box.top,
                std::min(shown->width, box.width), std::min(shown->height, box.height));
      picture = client.get();
      // The composed picture must outlive this call because the returned SnapshotPicture points at
      // its pixels; `scratch` keeps it alive.
      scratch.push_back(std::move(client));
    }
    pictures.push_back({display->number, PictureOf(*picture)});
  }
  return pictures;
}

}  // namespace tembrovia::gfx
