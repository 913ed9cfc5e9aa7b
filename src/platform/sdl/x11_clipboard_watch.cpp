/*
 * Subscribes through XFixes to changes of the CLIPBOARD selection's owner on the root window of
 * the X display behind an SDL window, and picks those notices out of SDL's window-manager events.
 * IsNotice can only return true between a successful Start and the next Stop. A non-null display
 * pointer is the one piece of state that marks the watch active, and Stop undoes both the
 * subscription and the SDL event switch.
 */
#include "platform/sdl/x11_clipboard_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace tembrovia {
namespace {

constexpr unsigned long kNoticeMask = XFixesSetSelectionOwnerNotifyMask |
                                      XFixesSelectionWindowDestroyNotifyMask |
                                      XFixesSelectionClientCloseNotifyMask;

}  // namespace

bool X11ClipboardWatch::Start(SDL_Window* window) {
  // A second Start while already active keeps the existing subscription and reports success.
  if (active()) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  ::Display* display = info.info.x11.display;
  int eventBase = 0;
  int errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return false;
  // The server speaks selection notices from version 1 on; the version must be asked first.
  int major = 1;
  int minor = 0;
  if (!XFixesQueryVersion(display, &major, &minor) || major < 1) return false;
  clipboard_ = XInternAtom(display, "CLIPBOARD", False);
  root_ = DefaultRootWindow(display);
  eventBase_ = eventBase;
  // SDL only passes raw X events on as SDL_SYSWMEVENT while that event type is enabled, and the
  // notices arrive that way.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  XFixesSelectSelectionInput(display, root_, clipboard_, kNoticeMask);
  XFlush(display);
  display_ = display;
  return true;
}

void X11ClipboardWatch::Stop() {
  if (!active()) return;
  auto* display = static_cast<::Display*>(display_);
  XFixesSelectSelectionInput(display, root_, clipboard_, 0);
  XFlush(display);
  // This switch is process-wide in SDL, so window-manager events stop for every window, not just
  // this one.
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  display_ = nullptr;
}

bool X11ClipboardWatch::IsNotice(const SDL_Event& event) const {
  if (!active() || event.type != SDL_SYSWMEVENT || !event.syswm.msg) return false;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = message.msg.x11.event;
  // XFixes event codes are offset by the extension's event base, which Start saved.
  if (x.type != eventBase_ + XFixesSelectionNotify) return false;
  return reinterpret_cast<const XFixesSelectionNotifyEvent&>(x).selection == clipboard_;
}

}  // namespace tembrovia
