// The blend rule, and the vector kernels against the plain one on every (s, d, a) triple.
#include "gfx/bitmap/blend.h"

#include <gtest/gtest.h>

#include <vector>

namespace tembrovia::gfx {
namespace {

TEST(BlendTest, Rule) {
  struct Case {
    uint32_t s, d, a, expected;
  };
  const Case cases[] = {
      {0xFFFFFF, 0x000000, 128, 0x7F7F7F},   // white over black
      {0x000000, 0xFFFFFF, 128, 0x7F7F7F},   // black over white: 255 - 128
      {0x12345678, 0x9ABCDEF0, 255, 0x12345678},  // 255 copies the word exactly
      {0x12345678, 0x9ABCDEF0, 0, 0x9ABCDEF0},    // 0 leaves the word
      {0xFF0000, 0x0000FF, 1, 0x0000FE},     // floor of negative products
      {0x0000FF, 0xFF0000, 254, 0x0100FD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlendPixel(c.s, c.d, c.a), c.expected) << std::hex << c.s << " " << c.d << " " << c.a;
  }
  EXPECT_EQ(BlendChannel(0, 255, 255), 0);
  EXPECT_EQ(BlendChannel(255, 0, 255), 254);
  EXPECT_EQ(BlendChannel(10, 20, 128), 15);
  EXPECT_EQ(BlendChannel(20, 10, 128), 15);
  EXPECT_EQ(BlendChannel(11, 20, 128), 15);  // 20 + (-9 * 128 >> 8) = 20 - 5
}

// Every (s, d) pair in every channel (s and d swap roles in the green channel) for every
// opacity, once with one opacity per row (the fast paths) and once with opacities that vary
// from pixel to pixel; a few extra pixels exercise the row tails.
void ExpectSameAsScalar(const BlendKernels& kernels) {
  constexpr int32_t kCount = 65536 + 7;
  std::vector<uint32_t> src(kCount), dst(kCount), want(kCount);
  std::vector<uint8_t> alpha(kCount);
  for (int varying = 0; varying < 2; ++varying) {
    for (uint32_t a = 0; a < 256; ++a) {
      for (int32_t i = 0; i < kCount; ++i) {
        const uint32_t s = uint32_t(i) & 0xFF, d = (uint32_t(i) >> 8) & 0xFF;
        src[i] = 0x5A000000u | (s << 16) | (d << 8) | s;
        dst[i] = 0xA5000000u | (d << 16) | (s << 8) | d;
        alpha[i] = static_cast<uint8_t>(varying ? (a + uint32_t(i) * 7u) : a);
      }
      want = dst;
      ScalarBlendKernels().blend_row(want.data(), src.data(), alpha.data(), kCount);
      kernels.blend_row(dst.data(), src.data(), alpha.data(), kCount);
      for (int32_t i = 0; i < kCount; ++i) {
        if (dst[i] != want[i]) {
          FAIL() << kernels.name << ": pixel " << i << " opacity " << int(alpha[i]) << std::hex
                 << " got " << dst[i] << " want " << want[i];
        }
      }
    }
  }
}

TEST(BlendTest, VectorKernelsAgreeWithThePlainOne) {
  int tested = 0;
  for (const BlendKernels* kernels : {Sse2BlendKernels(), Avx2BlendKernels()}) {
    if (!kernels) continue;
    SCOPED_TRACE(kernels->name);
    ExpectSameAsScalar(*kernels);
    ++tested;
  }
#if defined(__x86_64__)
  EXPECT_GE(tested, 1);
#endif
}

TEST(BlendTest, PlainKernelKeepsTheFastPaths) {
  uint32_t dst[3] = {0xAA123456, 0xBB123456, 0xCC000000};
  const uint32_t src[3] = {0x11FFFFFF, 0x22FFFFFF, 0x33FFFFFF};
  const uint8_t alpha[3] = {0, 255, 128};
  ScalarBlendKernels().blend_row(dst, src, alpha, 3);
  EXPECT_EQ(dst[0], 0xAA123456u);
  EXPECT_EQ(dst[1], 0x22FFFFFFu);
  EXPECT_EQ(dst[2], 0x007F7F7Fu);  // blended words have 0 on top
}

}  // namespace
}  // namespace tembrovia::gfx
