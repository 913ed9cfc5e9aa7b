// The brush library's image effects: filters, colour operations, geometry effects, shadow and
// border brushes and distortions. Each rewrites the brush in place (the shadow and border
// commands make a new brush) through the engines of src/gfx/effects.
#pragma once

#include "gfx/bitmap/pixel_buffer.h"
#include "lib/brush/brush_data.h"
#include "vm/api.h"

namespace tembrovia {

int CmdBlurBrush(VMState* state);
int CmdEmbossBrush(VMState* state);
int CmdEdgeBrush(VMState* state);
int CmdSharpenBrush(VMState* state);
int CmdSolarizeBrush(VMState* state);
int CmdGammaBrush(VMState* state);
int CmdContrastBrush(VMState* state);
int CmdModulateBrush(VMState* state);
int CmdSepiaToneBrush(VMState* state);
int CmdCharcoalBrush(VMState* state);
int CmdSwirlBrush(VMState* state);
int CmdPixelateBrush(VMState* state);
int CmdBrushToMonochrome(VMState* state);
int CmdWaterRippleBrush(VMState* state);
int CmdOilPaintBrush(VMState* state);
int CmdCreateShadowBrush(VMState* state);
int CmdCreateBorderBrush(VMState* state);
int CmdPerspectiveDistortBrush(VMState* state);
int CmdArcDistortBrush(VMState* state);
int CmdPolarDistortBrush(VMState* state);
int CmdBarrelDistortBrush(VMState* state);

// The brush of argument i for an effect: found for modification (ERR_FINDBRUSH,
// ERR_LOCKEDOBJ, ERR_MODIFYABR, ERR_BRUSHTYPE) with pixels an effect can work on
// (ERR_LOCKBMAP otherwise).
ErrorCode FindEffectBrush(VMState* state, int i, BrushObject** brush);

// Argument i as a switch: absent or Nil gives the fallback, a boolean itself, a number != 0.
bool OptEffectFlag(VMState* state, int i, bool fallback);

}  // namespace tembrovia
