// How drawing changes the transparency planes of the output device: the mask or alpha channel
// selected alone (SelectMask, SelectAlphaChannel), or the planes of a brush selected in combo
// mode. Every drawing command reaches them through here (SafeBlt for pictures, shapes, text
// and pixels; Cls for the whole plane), so they all follow one rule:
//
// - What a drawing covers: where its mask bit is set, where its alpha is not 0, and all of its
//   rectangle when it has neither plane.
// - A mask takes the covered pixels as 1 bits and the others of the rectangle as 0 bits,
//   combined by the mask mode.
// - A selected alpha channel: each covered pixel takes the alpha intensity, or with
//   #VANILLACOPY the drawing's own alpha (255 where it has none, 255 - T for a colour with the
//   transparency byte T). Pixels it does not cover keep theirs.
// - The alpha channel of a combo selection: a drawing's own alpha is copied over the whole
//   rectangle, or only where it is not 0 (the selection's flag); a drawing without alpha
//   writes the intensity (255 for #VANILLACOPY) where it covers.
#pragma once

#include <cstdint>

#include "gfx/bitmap/clip.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/bitmap/planes.h"

namespace tembrovia::gfx {

// SetAlphaIntensity: -1 (#VANILLACOPY) takes the drawing's own alpha; the default is 128.
constexpr int32_t kVanillaCopy = -1;
constexpr int32_t kDefaultAlphaIntensity = 128;

enum class AlphaWrite : int32_t {
  kIntensity,    // a selected alpha channel
  kCopyAll,      // combo: the drawing's alpha over its whole rectangle
  kCopyNonZero,  // combo with its flag: where the drawing's alpha is not 0
};

// What a drawing brings: at most one plane (neither: it covers its whole rectangle).
struct CoverageSource {
  const MaskPlane* mask = nullptr;
  const AlphaPlane* alpha = nullptr;
};

// Writes the drawing's coverage at r (source and destination corners, size; already clipped)
// into the output's planes, either of which may be null.
void WriteOutputPlanes(const CoverageSource& src, const CopyRect& r, MaskPlane* mask,
                       MaskMode maskMode, AlphaPlane* alpha, AlphaWrite write,
                       int32_t intensity);

}  // namespace tembrovia::gfx
