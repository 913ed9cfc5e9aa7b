/*
 * Opens a separate X connection on each call and reads a rectangle of the default screen's root
 * window with XGetImage. Each pixel is converted to 0x00RRGGBB through the image's channel masks.
 * The unique_ptr deleters close the image and the connection on every return path.
 */
#include "platform/sdl/x11_desktop_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace tembrovia {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// The lowest set bit of a channel mask, and the channel's top 8 bits from a pixel value.
int MaskShift(unsigned long mask) {
  int shift = 0;
  // Counts the trailing zero bits of the mask; a zero mask gives 0.
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const int shift = MaskShift(mask);
  // Scales the channel to 0..255. A red mask of 0xF800 gives shift 11 and max 31, so a raw 31 maps
  // to 255 and a raw 16 to 131.
  const unsigned long max = mask >> shift;
  return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

bool GrabX11Desktop(const PixelRect& area, std::vector<uint32_t>& pixels) {
  if (area.Empty()) return false;
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return false;
  const int screen = DefaultScreen(display.get());
  const int64_t screenWidth = DisplayWidth(display.get(), screen);
  const int64_t screenHeight = DisplayHeight(display.get(), screen);
  // The sums are 64-bit so a huge width cannot overflow past the check. An area that reaches off
  // the screen anywhere refuses the whole grab.
  if (area.x < 0 || area.y < 0 || area.x + int64_t{area.width} > screenWidth ||
      area.y + int64_t{area.height} > screenHeight) {
    return false;
  }
  std::unique_ptr<XImage, ImageDestroyer> image(
      XGetImage(display.get(), RootWindow(display.get(), screen), area.x, area.y,
                static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes,
                ZPixmap));
  // Without all three masks there is no channel layout to decode.
  if (!image || !image->red_mask || !image->green_mask || !image->blue_mask) return false;
  pixels.resize(size_t(area.width) * size_t(area.height));
  size_t i = 0;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const unsigned long value = XGetPixel(image.get(), x, y);
      pixels[i++] = Channel(value, image->red_mask) << 16 |
                    Channel(value, image->green_mask) << 8 | Channel(value, image->blue_mask);
    }
  }
  return true;
}

}  // namespace tembrovia
