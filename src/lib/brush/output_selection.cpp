/*
 * Redirects the current display's drawing into one plane of an object (pixels, mask or alpha
 * channel), or into layer work on a BGPic, and ends that redirection again. At most one
 * OutputSelection is active; it is kept in the brush library data and holds the output it
 * replaced. Before a new selection is stored, Begin ends any active one through Finish and carries
 * its saved output over, so a double buffer's back buffer survives a change of selection.
 * CheckDisplayOutput lets other commands refuse while a plane selection is active.
 */
#include "lib/brush/output_selection.h"

#include <string>

#include "common/error_state.h"
#include "gfx/display/display_flags.h"
#include "lib/brush/brush_data.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// Ends the active selection, giving the display back its own output (or the double buffer's).
// Returns the double buffer's output so that a following selection can keep it.
std::optional<gfx::OutputDevice> Finish(VMState* state, OutputSelection& s) {
  gfx::Display& display = *s.display;
  // restore is moved out before the selection is reset below, because s is the stored selection
  // itself and dies with it.
  std::optional<gfx::OutputDevice> restore = std::move(s.restore);
  display.output = restore ? *restore : gfx::OutputDevice{};
  // Layer work only recorded dirty rectangles, so the display is refreshed for each merged
  // rectangle, then the list is emptied for the next run.
  if (s.layerWork && display.dirty) {
    gfx::DisplaySystem& system = Displays(state);
    for (const PixelRect& r : display.dirty->Merged(display.width, display.height)) {
      system.Refresh(display, r);
    }
    display.dirty->Clear();
  }
  // Read before selection.reset() destroys s. Layer work reports nothing to the hook because its
  // drawing was shown by the refresh above.
  ObjectRecord* drawnInto = s.layerWork ? nullptr : s.record;
  BrushData(state).selection.reset();
  // A layer showing what was drawn into shows it now.
  if (auto ended = Runtime(state).layer_hooks().drawing_ended; ended && drawnInto) ended(state, drawnInto);
  return restore;
}

// What the display draws into now, kept while it double buffers.
std::optional<gfx::OutputDevice> Begin(VMState* state, gfx::Display& display) {
  // Switching from one selection straight to another returns the first one's saved output. Without
  // a selection, a double-buffering display's back-buffer output is kept; otherwise nullopt makes
  // Finish give the display an empty OutputDevice.
  if (OutputSelection* active = ActiveSelection(state)) return Finish(state, *active);
  if (display.doubleBuffer) return display.output;
  return std::nullopt;
}

}  // namespace

ErrorCode SelectOutput(VMState* state, const SelectTarget& target) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  // Re-selecting the same object, kind and frame is a no-op. A layer-work selection never matches,
  // so selecting the BGPic's pixels ends layer work.
  if (const OutputSelection* active = ActiveSelection(state);
      active && active->record == target.record && active->kind == target.kind &&
      active->frame == target.frame && !active->layerWork) {
    return ERR_NONE;
  }
  gfx::Bitmap& bitmap = *target.bitmap;
  if (!bitmap.pixels) return ERR_LOCKBMAP;
  if (target.kind == gfx::kOutputMask && !bitmap.mask) return ERR_NOMASKBRUSH;
  if (target.kind == gfx::kOutputAlpha && !bitmap.alpha) {
    SetErrorText(std::to_string(target.record->number));
    return ERR_NOALPHA;
  }
  OutputSelection s;
  // Each check that can fail, CreatePixelBuffer included, runs before Begin, so a failure leaves
  // the current selection and output as they were.
  if (target.kind != gfx::kOutputBrush) {
    // Drawing always writes pixels; with only a plane selected they land here unseen.
    if (ErrorCode e = gfx::CreatePixelBuffer(bitmap.Width(), bitmap.Height(), s.scratch)) return e;
  }
  s.display = display;
  s.objectType = target.objectType;
  s.record = target.record;
  s.kind = target.kind;
  s.frame = target.frame;
  s.restore = Begin(state, *display);

  gfx::OutputDevice out;
  out.kind = target.kind;
  out.objectId = target.record->number;
  switch (target.kind) {
    case gfx::kOutputMask:
      out.pixels = s.scratch.get();
      out.mask = bitmap.mask.get();
      break;
    case gfx::kOutputAlpha:
      out.pixels = s.scratch.get();
      out.alpha = bitmap.alpha.get();
      out.alphaWrite = gfx::AlphaWrite::kIntensity;
      break;
    default:
      out.pixels = bitmap.pixels.get();
      out.objectMask = bitmap.mask.get();
      out.objectAlpha = bitmap.alpha.get();
      // In combo mode drawing also updates the planes; alphaOnlySet copies only non-zero source
      // alpha instead of all of it.
      if (target.combo) {
        out.mask = bitmap.mask.get();
        out.alpha = bitmap.alpha.get();
        out.alphaWrite = target.alphaOnlySet ? gfx::AlphaWrite::kCopyNonZero
                                             : gfx::AlphaWrite::kCopyAll;
      }
      break;
  }
  display->output = out;
  BrushData(state).selection = std::move(s);
  return ERR_NONE;
}

ErrorCode SelectLayerWork(VMState* state, ObjectRecord* record) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  if (const OutputSelection* active = ActiveSelection(state);
      active && active->record == record && active->layerWork) {
    return ERR_NONE;
  }
  // Checked before Begin so that ERR_NOLAYERS keeps any current selection.
  if (!display->layersEnabled) return ERR_NOLAYERS;
  OutputSelection s;
  s.display = display;
  s.objectType = kTypeBgPic;
  s.record = record;
  s.kind = gfx::kOutputBgPic;
  s.layerWork = true;
  s.restore = Begin(state, *display);
  // The dirty list is created on first use and emptied, so Finish refreshes only what was drawn
  // during this selection.
  if (!display->dirty) display->dirty = std::make_unique<gfx::DirtyList>();
  display->dirty->Clear();
  display->output = gfx::OutputDevice{};
  display->output.kind = gfx::kOutputBgPic;
  display->output.objectId = record->number;
  BrushData(state).selection = std::move(s);
  return ERR_NONE;
}

ErrorCode CheckDisplayOutput(VMState* state, bool needLayers) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  // Layer work does not block these commands; only plane selections do.
  if (const OutputSelection* s = ActiveSelection(state); s && !s->layerWork) {
    switch (s->kind) {
      case gfx::kOutputMask: return ERR_SELECTMASK;
      case gfx::kOutputAlpha: return ERR_SELECTALPHACHANNEL;
      default:
        if (s->objectType == kTypeAnim) return ERR_SELECTANIM;
        return display->doubleBuffer ? ERR_ENDDOUBLEBUFFER : ERR_SELECTBRUSH;
    }
  }
  if (needLayers && !display->layersEnabled) return ERR_NOLAYERS;
  return ERR_NONE;
}

ErrorCode EndSelect(VMState* state) {
  if (OutputSelection* active = ActiveSelection(state)) {
    Finish(state, *active);
    return ERR_NONE;
  }
  gfx::Display* display = CurrentDisplay(state);
  // With nothing selected, EndSelect does nothing, except while double buffering, where it is a
  // usage error.
  if (display && display->doubleBuffer) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

}  // namespace tembrovia
