// Which windows offer themselves to drag sources on X: a window with the XdndAware property
// is one a file manager may drop files on; without it the pointer shows the refusal and
// nothing is dropped.
#pragma once

#include <SDL.h>

namespace tembrovia {

// Sets or removes the window's XdndAware property (nothing for other video drivers). SDL
// sets it on every window while any takes drops; this puts each window right again.
void SetX11DropTarget(SDL_Window* window, bool accept);

}  // namespace tembrovia
