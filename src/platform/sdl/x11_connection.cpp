#include "platform/sdl/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace tembrovia {
namespace {

std::atomic<std::atomic<bool>*> g_lost{nullptr};

// The I/O error handler is process-wide: it must not end the process, only tell.
int MarkLost(Display*) {
  if (std::atomic<bool>* lost = g_lost.load()) lost->store(true);
  return 0;
}

// Called after the handler; returning (instead of exiting) leaves the display marked dead, so
// later Xlib calls on it fail at once.
void StayAlive(Display*, void* lost) { static_cast<std::atomic<bool>*>(lost)->store(true); }

// A failed request (a drawable that has just gone with a dying server, say) is no reason to
// end the process, which Xlib's default handler does.
int IgnoreRequestError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void WatchX11Connection(SDL_Window* window, std::atomic<bool>* lost) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  g_lost.store(lost);
  XSetErrorHandler(IgnoreRequestError);
  XSetIOErrorHandler(MarkLost);
  XSetIOErrorExitHandler(info.info.x11.display, StayAlive, lost);
}

}  // namespace tembrovia
