// The rule by which drawing reaches the planes of the output device, on plain planes: what a
// drawing covers, the alpha intensity against #VANILLACOPY, the combo selection's copies, and
// the mask modes.
#include "gfx/display/output_planes.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace tembrovia::gfx {
namespace {

enum class Source { kAlpha, kMask, kNone };

// A 4 x 1 drawing: alpha 0, 64, 255, 0, or mask bits 1, 0, 1, 0, or no plane.
struct Drawing {
  std::unique_ptr<AlphaPlane> alpha;
  std::unique_ptr<MaskPlane> mask;
  CoverageSource source;
  explicit Drawing(Source kind) {
    if (kind == Source::kAlpha) {
      EXPECT_EQ(CreateAlphaPlane(4, 1, true, alpha), ERR_NONE);
      alpha->Row(0)[1] = 64;
      alpha->Row(0)[2] = 255;
      source.alpha = alpha.get();
    } else if (kind == Source::kMask) {
      EXPECT_EQ(CreateMaskPlane(4, 1, true, mask), ERR_NONE);
      mask->Set(0, 0, true);
      mask->Set(2, 0, true);
      source.mask = mask.get();
    }
  }
};

TEST(OutputPlanesTest, AlphaOutputsTakeTheIntensityOrTheDrawingsOwnAlpha) {
  constexpr int32_t kVanilla = kVanillaCopy;
  const struct {
    Source source;
    AlphaWrite write;
    int32_t intensity;
    std::array<int, 4> expected;  // the output's bytes, all 9 before
  } cases[] = {
      {Source::kAlpha, AlphaWrite::kIntensity, 100, {9, 100, 100, 9}},
      {Source::kAlpha, AlphaWrite::kIntensity, kVanilla, {9, 64, 255, 9}},
      {Source::kMask, AlphaWrite::kIntensity, 100, {100, 9, 100, 9}},
      {Source::kMask, AlphaWrite::kIntensity, kVanilla, {255, 9, 255, 9}},
      {Source::kNone, AlphaWrite::kIntensity, 100, {100, 100, 100, 100}},
      {Source::kNone, AlphaWrite::kIntensity, kVanilla, {255, 255, 255, 255}},
      // Combo: the drawing's alpha is copied, over the whole rectangle or where it is not 0.
      {Source::kAlpha, AlphaWrite::kCopyAll, 100, {0, 64, 255, 0}},
      {Source::kAlpha, AlphaWrite::kCopyNonZero, 100, {9, 64, 255, 9}},
      {Source::kMask, AlphaWrite::kCopyAll, 100, {100, 9, 100, 9}},
      {Source::kNone, AlphaWrite::kCopyNonZero, kVanilla, {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.source) * 100 + static_cast<int>(c.write) * 10 + c.intensity);
    Drawing drawing(c.source);
    std::unique_ptr<AlphaPlane> out;
    ASSERT_EQ(CreateAlphaPlane(4, 1, false, out), ERR_NONE);
    FillAlphaRectangle(*out, 0, 0, 4, 1, 9);
    WriteOutputPlanes(drawing.source, {0, 0, 0, 0, 4, 1}, nullptr, MaskMode::kVisible,
                      out.get(), c.write, c.intensity);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out->Row(0)[x], c.expected[x]) << x;
  }
}

TEST(OutputPlanesTest, MasksTakeWhatIsCoveredAsOneBits) {
  const struct {
    Source source;
    MaskMode mode;
    bool before;  // every bit
    std::array<int, 4> expected;
  } cases[] = {
      {Source::kAlpha, MaskMode::kVisible, false, {0, 1, 1, 0}},
      {Source::kAlpha, MaskMode::kInvisible, true, {1, 0, 0, 1}},
      {Source::kAlpha, MaskMode::kVanillaCopy, true, {0, 1, 1, 0}},
      {Source::kAlpha, MaskMode::kXor, true, {1, 0, 0, 1}},
      {Source::kAlpha, MaskMode::kAnd, true, {0, 1, 1, 0}},
      {Source::kMask, MaskMode::kVanillaCopy, true, {1, 0, 1, 0}},
      {Source::kNone, MaskMode::kInvisible, true, {0, 0, 0, 0}},
      {Source::kNone, MaskMode::kAnd, true, {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.source) * 10 + static_cast<int>(c.mode));
    Drawing drawing(c.source);
    std::unique_ptr<MaskPlane> out;
    ASSERT_EQ(CreateMaskPlane(4, 1, true, out), ERR_NONE);
    for (int x = 0; x < 4; ++x) out->Set(x, 0, c.before);
    WriteOutputPlanes(drawing.source, {0, 0, 0, 0, 4, 1}, out.get(), c.mode, nullptr,
                      AlphaWrite::kIntensity, 128);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out->Get(x, 0), c.expected[x] != 0) << x;
  }
}

TEST(OutputPlanesTest, TheRectangleIsPlacedAndCutToThePlanes) {
  Drawing drawing(Source::kAlpha);
  std::unique_ptr<AlphaPlane> out;
  ASSERT_EQ(CreateAlphaPlane(3, 1, true, out), ERR_NONE);
  // Source pixels 1.. at output 1..: four asked, two fit the output, three the source.
  WriteOutputPlanes(drawing.source, {1, 0, 1, 0, 4, 1}, nullptr, MaskMode::kVisible, out.get(),
                    AlphaWrite::kCopyAll, 0);
  EXPECT_EQ(out->Row(0)[0], 0);
  EXPECT_EQ(out->Row(0)[1], 64);
  EXPECT_EQ(out->Row(0)[2], 255);
  WriteOutputPlanes(drawing.source, {-1, 0, 0, 0, 2, 1}, nullptr, MaskMode::kVisible, out.get(),
                    AlphaWrite::kCopyAll, 0);  // a corner outside: nothing
  EXPECT_EQ(out->Row(0)[0], 0);
}

}  // namespace
}  // namespace tembrovia::gfx
