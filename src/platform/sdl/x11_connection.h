// The X connection under SDL's windows. By default Xlib ends the process from inside whatever
// call meets a broken connection (and the exit then runs destructors that talk to the dead
// server), and so does its default handler of a failed request. Here a broken connection only
// raises a flag, and failed requests are ignored; the window system then stops calling SDL
// and lets the run end by itself.
#pragma once

#include <SDL.h>

#include <atomic>

namespace tembrovia {

// Watches the connection of this window's X display (nothing for other video drivers):
// *lost becomes true when the server goes away. The flag must outlive the connection.
void WatchX11Connection(SDL_Window* window, std::atomic<bool>* lost);

}  // namespace tembrovia
