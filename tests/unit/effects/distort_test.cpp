/*
 * Tests DistortBitmap's perspective, barrel, arc and polar methods against mappings recomputed
 * inside the tests. ExpectNearest replays nearest sampling through a lambda that maps each
 * destination pixel centre to a source point, and checks every pixel's mask bit and colour. The
 * perspective test solves its own eight-coefficient system by elimination and compares, skipping
 * only samples that land on a pixel edge. Other tests check output sizes from the mapped bounds,
 * which transparency plane the result carries, refusal of bad number lists with the output left
 * untouched, and that smooth sampling averages a shrunk checkerboard.
 */
#include "gfx/effects/distort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "effects/picture.h"

namespace tembrovia::gfx::effects {
namespace {

using testing::RandomPicture;

constexpr double kPi = std::numbers::pi;

// Only the pixel plane is set, with no mask or alpha; the seed makes the picture the same on every
// run.
Bitmap RandomBitmap(int32_t w, int32_t h, uint32_t seed) {
  Bitmap b;
  b.pixels = RandomPicture(w, h, seed);
  return b;
}

// Thin wrapper that lets each test pass a braced list of numbers straight in.
ErrorCode Distort(DistortMethod m, std::vector<double> numbers, const Bitmap& src, bool smooth,
              Bitmap& out) {
  return DistortBitmap(m, numbers, src, smooth, out);
}

// Nearest sampling written out from the definition: the destination pixel (i, j) maps the
// point (x0 + i + 0.5, y0 + j + 0.5) and takes the source pixel (trunc(u - 0.5), trunc(v - 0.5)),
// transparent outside.
void ExpectNearest(const Bitmap& src, const Bitmap& out, double x0, double y0,
                   const std::function<bool(double, double, double&, double&)>& map) {
  ASSERT_TRUE(out.mask);
  for (int32_t j = 0; j < out.Height(); ++j)
    for (int32_t i = 0; i < out.Width(); ++i) {
      double u = 0, v = 0;
      // The mapping may return false to mark a destination point with no source.
      bool visible = map(x0 + i + 0.5, y0 + j + 0.5, u, v);
      int32_t sx = -1, sy = -1;
      const double fu = u - 0.5, fv = v - 0.5;
      // Bounds are checked on the fractional position before the cast: u = 0.3 gives u - 0.5 =
      // -0.2, which truncates toward zero to column 0 and is still visible.
      if (visible && fu > -1 && fv > -1 && fu < src.Width() && fv < src.Height()) {
        sx = static_cast<int32_t>(u - 0.5);
        sy = static_cast<int32_t>(v - 0.5);
      }
      // Visibility is decided again from the integer indices, so an unmapped point or a point
      // outside the source reads as transparent with colour 0.
      visible = sx >= 0 && sy >= 0 && sx < src.Width() && sy < src.Height();
      ASSERT_EQ(out.mask->Get(i, j), visible) << i << "," << j;
      ASSERT_EQ(out.pixels->At(i, j), visible ? src.pixels->At(sx, sy) : 0u) << i << "," << j;
    }
}

TEST(Distort, PerspectiveOntoItsOwnCornersAddsATransparentFrame) {
  const Bitmap src = RandomBitmap(9, 7, 1);
  for (bool smooth : {false, true}) {
    Bitmap out;
    // Mapping the 9 x 7 picture onto its own corners gives 11 x 9, a one-pixel transparent frame
    // around an exact copy shifted by one.
    ASSERT_EQ(Distort(DistortMethod::kPerspective, {0, 0, 9, 0, 9, 7, 0, 7}, src, smooth, out),
              ERR_NONE);
    ASSERT_EQ(out.Width(), 11);
    ASSERT_EQ(out.Height(), 9);
    // Nearest sampling yields a mask and smooth sampling an alpha plane, never both.
    ASSERT_EQ(bool(out.mask), !smooth);
    ASSERT_EQ(bool(out.alpha), smooth);
    for (int32_t j = 0; j < 9; ++j)
      for (int32_t i = 0; i < 11; ++i) {
        const bool inside = i >= 1 && j >= 1 && i <= 9 && j <= 7;
        const int32_t seen = smooth ? out.alpha->Row(j)[i] : out.mask->Get(i, j) * 255;
        ASSERT_EQ(seen, inside ? 255 : 0) << smooth << " " << i << "," << j;
        if (inside) {
          ASSERT_EQ(out.pixels->At(i, j), src.pixels->At(i - 1, j - 1)) << i << "," << j;
        }
      }
  }
}

TEST(Distort, PerspectiveFollowsItsMapping) {
  const Bitmap src = RandomBitmap(12, 10, 2);
  const std::vector<double> corners = {2, 1, 14, 3, 11, 12, 0, 9};
  Bitmap out;
  ASSERT_EQ(Distort(DistortMethod::kPerspective, corners, src, false, out), ERR_NONE);
  // The coefficients from the eight equations, solved here by plain elimination.
  const double sxy[8] = {0, 0, 12, 0, 12, 10, 0, 10};
  double m[8][9] = {};
  for (int32_t k = 0; k < 4; ++k) {
    const double x = corners[2 * k], y = corners[2 * k + 1], u = sxy[2 * k], v = sxy[2 * k + 1];
    // Each corner gives two linear equations from u (c6 x + c7 y + 1) = c0 x + c1 y + c2, and the
    // same with v and c3..c5.
    const double ru[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
    const double rv[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
    std::copy_n(ru, 9, m[2 * k]);
    std::copy_n(rv, 9, m[2 * k + 1]);
  }
  // Gauss-Jordan elimination with partial pivoting: the row with the largest entry in the column
  // is swapped up, then that column is cleared in every other row, leaving a diagonal system.
  for (int32_t c = 0; c < 8; ++c) {
    int32_t p = c;
    for (int32_t r = c; r < 8; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
    std::swap(m[p], m[c]);
    for (int32_t r = 0; r < 8; ++r)
      if (r != c) {
        const double f = m[r][c] / m[c][c];
        for (int32_t k = c; k < 9; ++k) m[r][k] -= f * m[c][k];
      }
  }
  double co[8];
  for (int32_t i = 0; i < 8; ++i) co[i] = m[i][8] / m[i][i];
  // Bounds of the given corners: x 0..14, y 1..12.
  EXPECT_EQ(out.Width(), static_cast<int32_t>(std::ceil(14 - std::floor(0 - 0.5) + 0.5)));
  EXPECT_EQ(out.Height(), static_cast<int32_t>(std::ceil(12 - std::floor(1 - 0.5) + 0.5)));
  // Pixels whose sample lands within a hair of a pixel edge may fall either way between two
  // solvers; the rest must match exactly.
  int32_t mismatches = 0;
  for (int32_t j = 0; j < out.Height(); ++j)
    for (int32_t i = 0; i < out.Width(); ++i) {
      // The output's origin is -1, 0, the floors of minX - 0.5 and minY - 0.5, and each pixel is
      // sampled at its centre.
      const double x = -1 + i + 0.5, y = 0 + j + 0.5, p = co[6] * x + co[7] * y + 1;
      const double u = (co[0] * x + co[1] * y + co[2]) / p - 0.5;
      const double v = (co[3] * x + co[4] * y + co[5]) / p - 0.5;
      if (std::fabs(u - std::round(u)) < 1e-9 || std::fabs(v - std::round(v)) < 1e-9) continue;
      // A u between -1 and 0 still casts to column 0, matching ExpectNearest.
      const bool inside = u > -1 && v > -1 && u < 12 && v < 10;
      const uint32_t want = inside ? src.pixels->At(int32_t(u), int32_t(v)) : 0;
      mismatches += out.mask->Get(i, j) != inside || out.pixels->At(i, j) != want;
    }
  EXPECT_EQ(mismatches, 0);
}

TEST(Distort, BarrelIdentityKeepsThePicture) {
  Bitmap src = RandomBitmap(8, 6, 3);
  // Both lists are the identity: with three numbers the fourth coefficient is 1 minus their sum,
  // as the first case of the next test shows with 0.2 giving 0.8.
  for (const std::vector<double>& numbers :
       {std::vector<double>{0, 0, 0, 1}, std::vector<double>{0, 0, 0}}) {
    for (bool smooth : {false, true}) {
      Bitmap out;
      ASSERT_EQ(Distort(DistortMethod::kBarrel, numbers, src, smooth, out), ERR_NONE);
      ASSERT_EQ(out.Width(), 8);
      ASSERT_EQ(out.Height(), 6);
      for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
          ASSERT_EQ(out.pixels->At(x, y), src.pixels->At(x, y)) << x << "," << y;
          const int32_t seen = smooth ? out.alpha->Row(y)[x] : out.mask->Get(x, y) * 255;
          ASSERT_EQ(seen, 255);
        }
    }
  }
}

TEST(Distort, BarrelFollowsItsPolynomial) {
  const Bitmap src = RandomBitmap(16, 12, 4);
  struct Case {
    std::vector<double> numbers;
    double ax[4], ay[4], cx, cy;  // unscaled coefficients and centre
  } cases[] = {
      {{0.2, 0, 0}, {0.2, 0, 0, 0.8}, {0.2, 0, 0, 0.8}, 7.5, 5.5},
      {{0, 0.1, -0.2, 1.1, 5, 4}, {0, 0.1, -0.2, 1.1}, {0, 0.1, -0.2, 1.1}, 5, 4},
      {{0.1, 0, 0, 0.9, -0.1, 0, 0, 1.1}, {0.1, 0, 0, 0.9}, {-0.1, 0, 0, 1.1}, 7.5, 5.5},
  };
  // The radius is scaled by 2 over the smaller side 12, so the polynomial sees it in units of half
  // that side.
  const double k = 2.0 / 12;
  for (const Case& c : cases) {
    Bitmap out;
    ASSERT_EQ(Distort(DistortMethod::kBarrel, c.numbers, src, false, out), ERR_NONE);
    auto poly = [k](const double* a, double r) {
      return ((a[0] * k * k * k * r + a[1] * k * k) * r + a[2] * k) * r + a[3];
    };
    ExpectNearest(src, out, 0, 0, [&](double x, double y, double& u, double& v) {
      const double dx = x - c.cx, dy = y - c.cy, r = std::sqrt(dx * dx + dy * dy);
      // At the centre the point maps to itself, which avoids relying on the polynomial at a zero
      // radius.
      u = r > 1e-6 ? dx * poly(c.ax, r) + c.cx : c.cx;
      v = r > 1e-6 ? dy * poly(c.ay, r) + c.cy : c.cy;
      return true;
    });
  }
}

TEST(Distort, ArcBoundsAndMapping) {
  const Bitmap src = RandomBitmap(20, 10, 5);
  Bitmap out;
  ASSERT_EQ(Distort(DistortMethod::kArc, {90}, src, false, out), ERR_NONE);
  // c1 = pi/2, c0 = -pi/2, c3 = 9, c2 = 20 / c1 + 4.5: the corners at radii c2 and c2 - 9 and
  // angles -3pi/4, -pi/4, and the top of the arc at (0, -c2).
  const double c2 = 20 / (kPi / 2) + 4.5;
  const double minX = c2 * std::cos(-3 * kPi / 4), maxX = c2 * std::cos(-kPi / 4);
  const double minY = -c2, maxY = (c2 - 9) * std::sin(-kPi / 4);
  const double x0 = std::floor(minX - 0.5), y0 = std::floor(minY - 0.5);
  ASSERT_EQ(out.Width(), static_cast<int32_t>(std::ceil(maxX - x0 + 0.5)));
  ASSERT_EQ(out.Height(), static_cast<int32_t>(std::ceil(maxY - y0 + 0.5)));
  // c1 turns a fraction of a full turn into columns, 80 here; c3 gives 10 rows over the 9 units of
  // radius; c4 = 9.5 is the middle column.
  const double c1 = 2 * kPi * 20 / (kPi / 2), c3 = 10.0 / 9, c4 = 9.5;
  ExpectNearest(src, out, x0, y0, [&](double x, double y, double& u, double& v) {
    double s = (std::atan2(y, x) + kPi / 2) / (2 * kPi);
    // Subtracting the rounded value keeps the fraction of a turn in -0.5..0.5, so angles either
    // side of the wrap meet at the middle column.
    s -= std::round(s);
    u = s * c1 + c4 + 0.5;
    v = (c2 - std::hypot(x, y)) * c3;
    return true;
  });
}

TEST(Distort, PolarWithoutNumbersCentresTheMappingAtTheOrigin) {
  const Bitmap src = RandomBitmap(12, 8, 6);
  Bitmap out;
  ASSERT_EQ(Distort(DistortMethod::kPolar, {}, src, false, out), ERR_NONE);
  // rmax: the nearest edge from (6, 4) is 4; the square of side 8 about the origin.
  ASSERT_EQ(out.Width(), 10);  // floor(-4.5) = -5 .. ceil(4 + 5 + 0.5)
  ASSERT_EQ(out.Height(), 10);
  // c6 gives 12 columns per full turn in radians and c7 gives 8 rows over the radius 4.
  const double c6 = 12 / (2 * kPi), c7 = 8.0 / 4;
  ExpectNearest(src, out, -5, -5, [&](double x, double y, double& u, double& v) {
    // Swapping the arguments of atan2 measures the angle from the y axis; the centre angle (-pi +
    // pi) / 2 is zero.
    double s = (std::atan2(x, y) - (-kPi + kPi) / 2) / (2 * kPi);
    s -= std::round(s);
    // Adding 6 puts angle zero at the middle column of the 12.
    u = 2 * kPi * s * c6 + 6;
    v = std::hypot(x, y) * c7;
    return true;
  });
}

TEST(Distort, RefusesBadNumbers) {
  const Bitmap src = RandomBitmap(6, 6, 7);
  struct Case {
    DistortMethod method;
    std::vector<double> numbers;
  } cases[] = {
      {DistortMethod::kArc, {0}},                          // angle 0
      {DistortMethod::kArc, {90, 0, 0}},                   // top radius 0
      {DistortMethod::kPolar, {10, 20}},                   // rmax below rmin
      {DistortMethod::kPolar, {10, 0, 3}},                 // three numbers
      {DistortMethod::kPolar, {10, -1}},                   // negative rmin
      {DistortMethod::kPolar, {1, 2, 3, 4, 5, 6, 7}},      // more than six
      {DistortMethod::kBarrel, {1, 2}},                    // too few
      {DistortMethod::kBarrel, {1, 2, 3, 4, 5, 6, 7}},     // seven
      {DistortMethod::kPerspective, {1, 1, 1, 1, 1, 1, 1, 1}},  // singular
      {DistortMethod::kPerspective, {0, 0, 6, 0, 6, 6}},   // six
  };
  for (const Case& c : cases) {
    Bitmap out;
    // The output is filled with a 2 x 2 picture first, so the check below shows a refused call
    // leaves it unchanged.
    out.pixels = RandomPicture(2, 2, 1);
    EXPECT_EQ(Distort(c.method, c.numbers, src, false, out), ERR_WRONGUSAGE) << int(c.method);
    EXPECT_EQ(out.Width(), 2);  // left as it was
  }
  Bitmap out;
  // Numbers that are valid but give an enormous output fail with ERR_MEM instead of wrong usage.
  EXPECT_EQ(Distort(DistortMethod::kArc, {90, 0, 1e9}, src, false, out), ERR_MEM);  // far too large
}

TEST(Distort, TransparencyOfTheResult) {
  struct Case {
    bool mask, alpha, smooth;
    bool wantMask;
  } cases[] = {
      {false, false, false, true}, {false, false, true, false}, {true, false, false, true},
      {true, false, true, true},   {false, true, false, false}, {false, true, true, false},
  };
  // A source with neither plane yields a mask when nearest and alpha when smooth; a source mask
  // always yields a mask and a source alpha always yields alpha.
  for (const Case& c : cases) {
    Bitmap src = RandomBitmap(6, 5, 8);
    if (c.mask) {
      ASSERT_EQ(CreateMaskPlane(6, 5, true, src.mask), ERR_NONE);
      src.mask->Set(2, 2, true);
    }
    if (c.alpha) {
      ASSERT_EQ(CreateAlphaPlane(6, 5, true, src.alpha), ERR_NONE);
      src.alpha->Row(2)[2] = 77;
    }
    Bitmap out;
    ASSERT_EQ(Distort(DistortMethod::kBarrel, {0, 0, 0, 1}, src, c.smooth, out), ERR_NONE);
    ASSERT_EQ(bool(out.mask), c.wantMask);
    ASSERT_EQ(bool(out.alpha), !c.wantMask);
    const int32_t at = c.wantMask ? out.mask->Get(2, 2) : out.alpha->Row(2)[2];
    const int32_t beside = c.wantMask ? out.mask->Get(3, 2) : out.alpha->Row(2)[3];
    // At 2, 2 the source plane was set: a mask reads 1, an alpha plane keeps 77, and a source with
    // neither plane is fully opaque.
    EXPECT_EQ(at, c.wantMask ? 1 : c.alpha ? 77 : 255);
    // Beside it a source plane was left clear and reads 0; a source with neither plane stays fully
    // visible.
    EXPECT_EQ(beside, c.mask || c.alpha ? 0 : c.wantMask ? 1 : 255);
  }
}

TEST(Distort, SmoothAveragesWhereThePictureShrinks) {
  // A one-pixel checkerboard pressed to a quarter of its size: nearest samples stay black or
  // white, the elliptical average comes out grey.
  Bitmap src;
  // A 64 x 64 checkerboard of single pixels, mapped onto a 16 x 16 square, a quarter of its side.
  ASSERT_EQ(CreatePixelBuffer(64, 64, src.pixels), ERR_NONE);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) src.pixels->At(x, y) = (x + y) % 2 ? 0xFFFFFF : 0;
  for (bool smooth : {false, true}) {
    Bitmap out;
    ASSERT_EQ(Distort(DistortMethod::kPerspective, {0, 0, 16, 0, 16, 16, 0, 16}, src, smooth, out),
              ERR_NONE);
    int32_t grey = 0;
    // Only the inner 9 x 9 block, 81 pixels, is counted, away from the edges where fewer samples
    // fall inside.
    for (int32_t y = 4; y < 13; ++y)
      for (int32_t x = 4; x < 13; ++x) {
        const int32_t g = out.pixels->At(x, y) & 0xFF;
        // A grey between 90 and 165 in the low channel can only come from averaging black and
        // white samples.
        grey += g > 90 && g < 165;
      }
    EXPECT_EQ(grey, smooth ? 81 : 0);
  }
}

}  // namespace
}  // namespace tembrovia::gfx::effects
