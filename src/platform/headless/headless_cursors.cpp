/*
 * Keeps cursors and per-window cursor state in memory under one mutex. Cursors get handles
 * counting up from 1, and a handle is never given out twice. Each window's record is a copy of the
 * cursor it shows plus the last warp position, which survives cursor changes and frees. Window
 * existence is asked of the subclass before cursorMutex_ is taken, so the two locks are never held
 * together.
 */
#include "platform/headless/headless_cursors.h"

namespace tembrovia {

CursorHandle HeadlessCursors::CreateCursor(const CursorImage& image) {
  // Only the size is checked against the pixels. The record keeps the dimensions and hot spot but
  // not the pixels themselves.
  if (image.width < 1 || image.height < 1 || image.width > kMaxCursorSide ||
      image.height > kMaxCursorSide ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height)
    return kNoCursor;
  std::lock_guard lock(cursorMutex_);
  CursorRecord r;
  r.width = image.width;
  r.height = image.height;
  r.hotX = image.hotX;
  r.hotY = image.hotY;
  r.standard = false;
  const CursorHandle handle = nextCursor_++;
  r.cursor = handle;
  cursors_[handle] = r;
  return handle;
}

CursorHandle HeadlessCursors::CreateStandardCursor(StandardCursor shape) {
  std::lock_guard lock(cursorMutex_);
  CursorRecord r;
  r.shape = shape;
  const CursorHandle handle = nextCursor_++;
  r.cursor = handle;
  cursors_[handle] = r;
  return handle;
}

void HeadlessCursors::FreeCursor(CursorHandle cursor) {
  std::lock_guard lock(cursorMutex_);
  // An unknown or already freed handle does nothing. Any window still showing the freed cursor
  // goes back to the default record but keeps its pointer position.
  if (!cursors_.erase(cursor)) return;
  for (auto& [window, shown] : windows_) {
    if (shown.cursor != cursor) continue;
    const int x = shown.warpX, y = shown.warpY;
    shown = CursorRecord{};
    shown.warpX = x;
    shown.warpY = y;
  }
}

bool HeadlessCursors::SetWindowCursor(WindowHandle window, CursorHandle cursor) {
  if (!CursorWindowExists(window)) return false;
  std::lock_guard lock(cursorMutex_);
  // Creates the window's record on first use. A failed lookup of an unknown cursor returns false
  // and leaves the record as it was.
  CursorRecord& shown = windows_[window];
  const int x = shown.warpX, y = shown.warpY;
  if (cursor == kNoCursor) {
    shown = CursorRecord{};
  } else {
    auto found = cursors_.find(cursor);
    if (found == cursors_.end()) return false;
    shown = found->second;
  }
  shown.warpX = x;
  shown.warpY = y;
  return true;
}

bool HeadlessCursors::WarpPointer(WindowHandle window, int x, int y) {
  if (!CursorWindowExists(window)) return false;
  std::lock_guard lock(cursorMutex_);
  CursorRecord& shown = windows_[window];
  shown.warpX = x;
  shown.warpY = y;
  return true;
}

bool HeadlessCursors::GetCursorRecord(WindowHandle window, CursorRecord& record) {
  if (!CursorWindowExists(window)) return false;
  std::lock_guard lock(cursorMutex_);
  auto found = windows_.find(window);
  // A window that never had a cursor or warp set reads as the default record.
  record = found == windows_.end() ? CursorRecord{} : found->second;
  return true;
}

size_t HeadlessCursors::CursorCount() {
  std::lock_guard lock(cursorMutex_);
  return cursors_.size();
}

}  // namespace tembrovia
