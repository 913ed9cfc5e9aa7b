// Asynchronous draw objects (#ASYNCDRAW): an effect that a command started with the "async"
// option and that the script advances frame by frame with AsyncDrawFrame. The library that
// started the effect (transitions, anims, moves) implements the owner; the graphics library
// keeps the objects and runs the commands.
#pragma once

#include <cstdint>
#include <memory>

#include "common/error_codes.h"
#include "lib/core/object_id.h"
#include "vm/api.h"

namespace tembrovia {

// The kinds of owner (#ADF_...).
enum AsyncDrawKind : int32_t { kAsyncDrawAnim = 0, kAsyncDrawFx = 1, kAsyncDrawMoveObject = 2 };

class AsyncDrawOwner {
 public:
  virtual ~AsyncDrawOwner() = default;
  virtual int32_t Kind() const = 0;
  // The number of frames, and the last frame drawn (0 before the first).
  virtual int32_t FrameCount() const = 0;
  virtual int32_t CurrentFrame() const = 0;
  // Draws the next frame; done is set when it was the last one.
  virtual ErrorCode DrawNext(bool& done) = 0;
  // Draws the given frame (1..FrameCount) at once.
  virtual ErrorCode DrawFrame(int32_t frame) = 0;
  // Brackets a run of frames, and shows what they drew.
  virtual void BeginBatch() {}
  virtual void EndBatch() {}
  virtual void Refresh() {}
  // Completes the effect: the final state, as at the end of a synchronous run.
  virtual ErrorCode Finish() = 0;
  // Drops the effect where it stands (the object is freed next).
  virtual void Cancel() {}
};

// Makes the object for an owner on `display` (the gfx::Display it draws into) and pushes its
// id as a creating command does (the handle for an automatic id). Without the graphics
// library: ERR_UNIMPLCMD.
int PushNewAsyncDraw(VMState* state, NewObjectId id, const void* display,
                     std::unique_ptr<AsyncDrawOwner> owner);

// Set by the graphics library at its start-up.
using AsyncDrawAdder = int (*)(VMState* state, NewObjectId id, const void* display,
                               std::unique_ptr<AsyncDrawOwner> owner);
void SetAsyncDrawAdder(VMState* state, AsyncDrawAdder adder);

}  // namespace tembrovia
