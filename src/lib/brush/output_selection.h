// Selecting the pixels, the mask or the alpha channel of an object as the output device of
// the current display, and ending it. SelectBrush, SelectMask, SelectAlphaChannel and
// SelectBGPic build a SelectTarget and hand it here; EndSelect ends whichever is active.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "lib/core/object_record.h"
#include "vm/api.h"

namespace tembrovia {

enum SelectMode : int32_t { kSelModeNormal = 0, kSelModeCombo = 1, kSelModeLayers = 2 };

struct SelectTarget {
  int32_t objectType = 0;
  ObjectRecord* record = nullptr;
  int32_t kind = 0;   // gfx::OutputKind: kOutputBrush (pixels), kOutputMask, kOutputAlpha
  int32_t frame = 0;
  gfx::Bitmap* bitmap = nullptr;
  bool combo = false;       // #SELMODE_COMBO: the planes follow what is drawn
  bool alphaOnlySet = false;  // combo flag: copy source alpha only where it is not 0
};

// ERR_FINDDISPLAY without a current display; ERR_NOMASKBRUSH / ERR_NOALPHA when the plane to
// select is missing; ERR_MEM. Selecting what is selected already does nothing.
ErrorCode SelectOutput(VMState* state, const SelectTarget& target);

// The BGPic chosen for layer work (#SELMODE_LAYERS): the output becomes that BGPic (kind 1)
// with an emptied dirty list.
ErrorCode SelectLayerWork(VMState* state, ObjectRecord* record);

// What commands of layers, sprites, moves, anim playback and transitions test first, in this
// order: a selected brush or BGPic is ERR_SELECTBRUSH (ERR_SELECTANIM for an anim frame,
// ERR_ENDDOUBLEBUFFER while double buffering), a selected mask ERR_SELECTMASK, a selected
// alpha channel ERR_SELECTALPHACHANNEL; then, with needLayers, ERR_NOLAYERS unless the
// display has layers on. ERR_FINDDISPLAY without a current display.
ErrorCode CheckDisplayOutput(VMState* state, bool needLayers);

// EndSelect: the display (or the double buffer it was drawing into) is the output again; a
// layer-work selection shows what it collected. ERR_WRONGUSAGE while double buffering with
// nothing selected.
ErrorCode EndSelect(VMState* state);

}  // namespace tembrovia
