// The one blend rule of the engine. For a source channel s, a destination channel d and an
// opacity a in 1..254: d + (((s - d) * a) >> 8) with an arithmetic shift (rounding towards
// minus infinity). Opacity 0 leaves the destination word untouched, 255 copies the source
// word exactly; a blended word has 0 in its top byte.
//
// The row kernels come in a vector form (SSE2, or AVX2 where the processor has it) and a
// plain form; both give the same words for every input. The vector form is picked once at
// start-up; tests reach each form through BlendKernels.
#pragma once

#include <cstdint>

namespace tembrovia::gfx {

// One channel, a in 0..255 (the formula alone; no special case for 255).
constexpr int32_t BlendChannel(int32_t s, int32_t d, int32_t a) {
  return d + (((s - d) * a) >> 8);
}

// One word with the fast paths.
constexpr uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t a) {
  if (a == 0) return d;
  if (a >= 255) return s;
  const int32_t ia = static_cast<int32_t>(a);
  const uint32_t r = static_cast<uint32_t>(BlendChannel((s >> 16) & 0xFF, (d >> 16) & 0xFF, ia));
  const uint32_t g = static_cast<uint32_t>(BlendChannel((s >> 8) & 0xFF, (d >> 8) & 0xFF, ia));
  const uint32_t b = static_cast<uint32_t>(BlendChannel(s & 0xFF, d & 0xFF, ia));
  return (r << 16) | (g << 8) | b;
}

// dst[i] = BlendPixel(src[i], dst[i], alpha[i]) for i < count.
using BlendRowFn = void (*)(uint32_t* dst, const uint32_t* src, const uint8_t* alpha,
                            int32_t count);

struct BlendKernels {
  const char* name;
  BlendRowFn blend_row;
};

// The kernels in use (the fastest this processor runs).
const BlendKernels& ActiveBlendKernels();
// The plain kernels, and the vector ones this build and processor can run (null otherwise).
const BlendKernels& ScalarBlendKernels();
const BlendKernels* Sse2BlendKernels();
const BlendKernels* Avx2BlendKernels();

// Blends one row through a per-pixel opacity with the active kernels.
inline void BlendRow(uint32_t* dst, const uint32_t* src, const uint8_t* alpha, int32_t count) {
  ActiveBlendKernels().blend_row(dst, src, alpha, count);
}

}  // namespace tembrovia::gfx
