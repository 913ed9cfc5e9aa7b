/*
 * Adds or removes the XdndAware property of the X window under an SDL window. It then flushes, so
 * drag sources querying the window see the change. Other video drivers are left untouched.
 */
#include "platform/sdl/x11_drop_target.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tembrovia {

void SetX11DropTarget(SDL_Window* window, bool accept) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  ::Display* display = info.info.x11.display;
  const ::Window x11Window = info.info.x11.window;
  const Atom aware = XInternAtom(display, "XdndAware", False);
  if (accept) {
    // The newest protocol version we understand (SDL's own handling speaks version 5).
    const Atom version = 5;
    // Format 32 with one item stores the single atom-typed version value.
    XChangeProperty(display, x11Window, aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
  } else {
    XDeleteProperty(display, x11Window, aware);
  }
  XFlush(display);
}

}  // namespace tembrovia
