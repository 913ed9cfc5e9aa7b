// Pointer images in memory: the headless backend records every cursor and what each window
// shows and where the pointer was moved, so that tests and GetAttribute can read it back.
#pragma once

#include <map>
#include <mutex>

#include "platform/pointer_cursors.h"

namespace tembrovia {

class HeadlessCursors : public PointerCursors {
 public:
  CursorHandle CreateCursor(const CursorImage& image) override;
  CursorHandle CreateStandardCursor(StandardCursor shape) override;
  void FreeCursor(CursorHandle cursor) override;
  bool SetWindowCursor(WindowHandle window, CursorHandle cursor) override;
  bool WarpPointer(WindowHandle window, int x, int y) override;
  bool GetCursorRecord(WindowHandle window, CursorRecord& record) override;
  // How many cursors exist (tests: nothing leaks).
  size_t CursorCount();

 protected:
  // Whether the window exists (the window system answers).
  virtual bool CursorWindowExists(WindowHandle window) = 0;

 private:
  std::mutex cursorMutex_;
  std::map<CursorHandle, CursorRecord> cursors_;
  std::map<WindowHandle, CursorRecord> windows_;
  CursorHandle nextCursor_ = 1;
};

}  // namespace tembrovia
