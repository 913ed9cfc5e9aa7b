// Mouse pointer images: cursors made from 32-bit pictures or the host's standard shapes, shown
// over a window, and moving the pointer. A window system backend offers them by implementing
// this interface too (CursorsOf finds it); the headless backend records what was asked so
// that tests can read it back.
//
// Threads: as the window system's methods, callable from any thread (run on the window thread).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window_event.h"

namespace tembrovia {

class WindowSystem;

using CursorHandle = uint32_t;
constexpr CursorHandle kNoCursor = 0;

// A picture for a cursor: width * height words 0xAARRGGBB (alpha 255 opaque), rows packed,
// and the hot spot inside it.
struct CursorImage {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
};

enum class StandardCursor : uint8_t { kArrow, kBusy };

// What the headless backend records about a window's pointer.
struct CursorRecord {
  CursorHandle cursor = kNoCursor;  // kNoCursor: the host's default arrow
  int width = 0;                    // of the cursor's picture (0 for standard cursors)
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  bool standard = true;
  StandardCursor shape = StandardCursor::kArrow;
  int warpX = -1;  // where the pointer was last moved to, client pixels (-1: never)
  int warpY = -1;
};

class PointerCursors {
 public:
  virtual ~PointerCursors() = default;
  // kNoCursor when the host cannot make it (an empty or oversized picture).
  virtual CursorHandle CreateCursor(const CursorImage& image) = 0;
  virtual CursorHandle CreateStandardCursor(StandardCursor shape) = 0;
  // Windows showing it go back to the default arrow.
  virtual void FreeCursor(CursorHandle cursor) = 0;
  // The cursor shown while the pointer is over the window (kNoCursor: the default arrow).
  virtual bool SetWindowCursor(WindowHandle window, CursorHandle cursor) = 0;
  // Moves the pointer to client pixels of the window.
  virtual bool WarpPointer(WindowHandle window, int x, int y) = 0;
  // What was set for the window; false for an unknown window.
  virtual bool GetCursorRecord(WindowHandle window, CursorRecord& record) = 0;
};

// The cursor interface of a window system, null when the backend has none.
PointerCursors* CursorsOf(WindowSystem& windows);

// Cursor pictures are at most this many pixels on a side.
constexpr int kMaxCursorSide = 256;

}  // namespace tembrovia
