// Asynchronous draw objects: AsyncDrawFrame, CancelAsyncDraw, FinishAsyncDraw.
#include "gfx/display/display_flags.h"
#include "lib/core/arguments.h"
#include "lib/display/display_data.h"
#include "lib/graphics/graphics_commands.h"
#include "lib/graphics/graphics_data.h"

namespace tembrovia {
namespace {

// The output must be the display itself: a selected brush, anim, mask or alpha channel
// refuses, in that order.
ErrorCode CheckOutput(const gfx::Display& display) {
  // A brush output while double buffering reports that double buffering must end, not that a brush
  // is selected.
  switch (display.output.kind) {
    case gfx::kOutputBrush:
      return display.doubleBuffer ? ERR_ENDDOUBLEBUFFER : ERR_SELECTBRUSH;
    case gfx::kOutputAnim: return ERR_SELECTANIM;
    case gfx::kOutputMask: return ERR_SELECTMASK;
    case gfx::kOutputAlpha: return ERR_SELECTALPHACHANNEL;
    default: return ERR_NONE;
  }
}

// Lets the owner complete the effect and frees the object.
ErrorCode Complete(VMState* state, AsyncDrawObject& object) {
  // The object is marked finished and freed even when Finish fails, and the error is returned only
  // afterwards. A caller must not use the object after this returns.
  ErrorCode e = object.owner->Finish();
  object.finished = true;
  GraphicsData(state).asyncDraws.FreeNow(state, &object);
  return e;
}

// Draws the next frame; past the last one the effect is finished: true then.
ErrorCode DrawNext(VMState* state, AsyncDrawObject& object, bool& over) {
  AsyncDrawOwner& owner = *object.owner;
  over = false;
  // For example, with 10 frames and the current frame at 10, nothing is drawn: over becomes true
  // and the object is completed and freed.
  if (owner.CurrentFrame() >= owner.FrameCount()) {
    over = true;
    return Complete(state, object);
  }
  bool done = false;
  owner.BeginBatch();
  ErrorCode e = owner.DrawNext(done);
  owner.EndBatch();
  // Refresh follows EndBatch so the frame just drawn appears on the display.
  owner.Refresh();
  return e;
}

}  // namespace

// done = AsyncDrawFrame(id[, frame])
int CmdAsyncDrawFrame(VMState* state) {
  CheckArgCount(state, 1, 2);
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  if (ErrorCode e = CheckOutput(*display)) return e;
  AsyncDrawObject* object = nullptr;
  if (ErrorCode e = GraphicsData(state).asyncDraws.Find(ReadObjectId(state, 1), Access::kRead,
                                                        &object))
    return e;
  // An object that is bound to a display draws only there, while an object with no display may
  // draw on the current one.
  if (object->display && object->display != display) return ERR_ADFWRONGDISP;
  AsyncDrawOwner& owner = *object->owner;
  bool over = false;
  // With no frame argument, the next frame is drawn. Drawing past the last frame completes and
  // frees the object.
  if (IsNone(state, 2) || IsNil(state, 2)) {
    if (ErrorCode e = DrawNext(state, *object, over)) return e;
    PushBoolean(state, over);
    return 1;
  }
  // Choosing a frame needs layers on the display; only the plain "next frame" call works without
  // them.
  if (!display->layersEnabled) return ERR_NOLAYERS;
  // Negative frames count as 0. With 10 frames, frame 10 is allowed but frame 11 is an error.
  const int32_t frame = std::max(CheckInteger(state, 2), 0);
  if (frame > owner.FrameCount()) return ERR_ANIMFRAME;
  const int32_t current = owner.CurrentFrame();
  // Asking again for the frame already shown draws nothing and reports that the effect is not
  // over.
  if (frame == current && frame != 0) {
    PushBoolean(state, false);
    return 1;
  }
  // Frame 0 and the frame right after the current one take the same path as a call without a
  // frame. For example, current 3 and frame 4 draws the next frame.
  if (frame == 0 || frame == current + 1) {
    if (ErrorCode e = DrawNext(state, *object, over)) return e;
    PushBoolean(state, over);
    return 1;
  }
  // Any other frame is drawn directly. Reaching the last frame returns true but leaves the object
  // alive, unlike the DrawNext path.
  owner.BeginBatch();
  ErrorCode e = owner.DrawFrame(frame);
  owner.EndBatch();
  owner.Refresh();
  if (e) return e;
  PushBoolean(state, frame == owner.FrameCount());
  return 1;
}

// CancelAsyncDraw(id)
int CmdCancelAsyncDraw(VMState* state) {
  CheckArgCount(state, 1, 1);
  AsyncDrawObject* object = nullptr;
  GraphicsLibraryData& data = GraphicsData(state);
  if (ErrorCode e = data.asyncDraws.Find(ReadObjectId(state, 1), Access::kRead, &object)) return e;
  // The object is freed without the owner's Finish step, unlike FinishAsyncDraw.
  data.asyncDraws.FreeNow(state, object);  // Release cancels it
  return 0;
}

// FinishAsyncDraw(id)
int CmdFinishAsyncDraw(VMState* state) {
  CheckArgCount(state, 1, 1);
  AsyncDrawObject* object = nullptr;
  if (ErrorCode e = GraphicsData(state).asyncDraws.Find(ReadObjectId(state, 1), Access::kRead,
                                                        &object))
    return e;
  return Complete(state, *object);
}

}  // namespace tembrovia
