// Notices of the clipboard changing on X: the CLIPBOARD selection changes hands whenever a
// program copies something (or its owner goes away). The XFixes extension reports each
// change; the reports reach us as SDL's window-manager events, which are switched on only
// while we watch.
#pragma once

#include <SDL.h>

namespace tembrovia {

class X11ClipboardWatch {
 public:
  // Starts watching on the X connection of this window. False when the window is not on X or
  // the server has no XFixes: the caller then makes do with what SDL reports.
  bool Start(SDL_Window* window);
  void Stop();
  bool active() const { return display_ != nullptr; }
  // Whether this SDL event is a notice of a change.
  bool IsNotice(const SDL_Event& event) const;

 private:
  void* display_ = nullptr;  // the X display (Display*), while active
  unsigned long root_ = 0;
  unsigned long clipboard_ = 0;  // the CLIPBOARD atom
  int eventBase_ = 0;
};

}  // namespace tembrovia
