/*
 * Colour effects applied in place, one pixel at a time. Each public routine either maps every
 * pixel through a lambda with ForEach or first builds a lookup table (Gamma, NormalizeLevels) and
 * then maps through it. Contrast and Modulate convert a pixel to a hue model, change brightness,
 * saturation or hue, and convert back. Sepia reuses NormalizeLevels and Contrast, and Monochrome
 * with dither hands the picture to the colour quantizer for two colours, then forces each chosen
 * colour to pure black or white. Every routine writes colours with the top byte cleared.
 */
#include "gfx/effects/point_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "common/numeric_conversion.h"
#include "gfx/quantize/quantize_colors.h"

namespace tembrovia::gfx::effects {
namespace {

inline int32_t R(uint32_t p) { return (p >> 16) & 0xFF; }
inline int32_t G(uint32_t p) { return (p >> 8) & 0xFF; }
inline int32_t B(uint32_t p) { return p & 0xFF; }
inline uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}
// Clamps to 0..255 and truncates; NaN fails v > 0 and becomes 0.
inline int32_t Byte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<int32_t>(v);
}

template <typename F>
void ForEach(PixelBuffer& px, F&& f) {
  // Only the first width pixels of each row are visited.
  for (int32_t y = 0; y < px.height; ++y) {
    uint32_t* row = px.Row(y);
    for (int32_t x = 0; x < px.width; ++x) row[x] = f(row[x]);
  }
}

// Converts to hue, saturation and brightness (brightness = max / 255, hue in 0..1), moves
// brightness halfway towards the sigmoid (sin(pi(b - 0.5)) + 1) / 2, or away from it when sign is
// -1, and converts back. Example, increase: b = 0.25 has sigmoid 0.146 and becomes 0.198, while b
// = 0.75 becomes 0.802, spreading tones apart.
uint32_t ContrastPixel(uint32_t p, double sign) {
  const int32_t r = R(p), g = G(p), b = B(p);
  const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double bright = mx / 255.0;
  const double sat = mx == 0 ? 0.0 : static_cast<double>(mx - mn) / mx;
  double hue = 0;
  if (mx != mn) {
    const double d = mx - mn;
    if (mx == r) hue = (g - b) / d;
    else if (mx == g) hue = (b - r) / d + 2;
    else hue = (r - g) / d + 4;
    hue /= 6;
    if (hue < 0) hue += 1;
  }
  bright += ((std::sin(std::numbers::pi * (bright - 0.5)) + 1) / 2 - bright) * (sign * 0.5);
  bright = std::clamp(bright, 0.0, 1.0);
  // Grey pixels, black included (mx = 0 gives sat 0), skip the sector formula.
  if (sat == 0) {
    const int32_t v = Byte(255 * bright);
    return Rgb(v, v, v);
  }
  // Sector k of six with fraction f; the default branch covers sector 0 and any k outside 1..5.
  const double f6 = (hue - std::floor(hue)) * 6;
  const int32_t k = static_cast<int32_t>(f6);
  const double f = f6 - k;
  const double pp = bright * (1 - sat), q = bright * (1 - sat * f), t = bright * (1 - sat * (1 - f));
  double rr, gg, bb;
  switch (k) {
    case 1: rr = q; gg = bright; bb = pp; break;
    case 2: rr = pp; gg = bright; bb = t; break;
    case 3: rr = pp; gg = q; bb = bright; break;
    case 4: rr = t; gg = pp; bb = bright; break;
    case 5: rr = bright; gg = pp; bb = q; break;
    default: rr = bright; gg = t; bb = pp; break;
  }
  return Rgb(Byte(rr * 255), Byte(gg * 255), Byte(bb * 255));
}

// One channel of the usual HSL-to-RGB conversion: x is wrapped once into 0..1, and the rise,
// plateau, fall and floor around the hue circle are read in sixths.
double HueChannel(double m1, double m2, double x) {
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  if (6 * x < 1) return m1 + (m2 - m1) * 6 * x;
  if (2 * x < 1) return m2;
  if (3 * x < 2) return m1 + (m2 - m1) * (2.0 / 3 - x) * 6;
  return m1;
}

// Converts to hue, saturation and lightness, scales each by its hundredths and converts back. Hue
// 100 leaves hue alone and every 100 away turns it by half a circle, so 200 gives the opposite hue
// and 50 a quarter turn back.
uint32_t ModulatePixel(uint32_t p, int64_t pb, int64_t ps, int64_t ph) {
  const double r = R(p) / 255.0, g = G(p) / 255.0, b = B(p) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2, h = 0, s = 0;
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    const double dr = d / 2 + (mx - r) / 6, dg = d / 2 + (mx - g) / 6, db = d / 2 + (mx - b) / 6;
    if (r == mx) h = (db - dg) / d;
    else if (g == mx) h = (dr - db) / d + 1.0 / 3;
    else h = (dg - dr) / d + 2.0 / 3;
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
  }
  h += (ph * 0.01 - 1) * 0.5;
  h -= std::floor(h);
  // Lightness can exceed 1 for factors above 1; the final Byte calls clamp the channels.
  s = ps * 0.01 * s;
  l = pb * 0.01 * l;
  if (s == 0) {
    const int32_t v = Byte(255 * l);
    return Rgb(v, v, v);
  }
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
  return Rgb(Byte(255 * HueChannel(m1, m2, h + 1.0 / 3)), Byte(255 * HueChannel(m1, m2, h)),
             Byte(255 * HueChannel(m1, m2, h - 1.0 / 3)));
}

}  // namespace

double Intensity(uint32_t rgb) { return 0.587 * G(rgb) + 0.299 * R(rgb) + 0.114 * B(rgb); }

void GreyPixels(PixelBuffer& px) {
  ForEach(px, [](uint32_t p) {
    const int32_t g = static_cast<int32_t>(Intensity(p));
    return Rgb(g, g, g);
  });
}

void ThresholdPixels(PixelBuffer& px) {
  ForEach(px, [](uint32_t p) {
    return static_cast<int32_t>(Intensity(p)) <= 128 ? 0u : 0xFFFFFFu;
  });
}

void InvertPixels(PixelBuffer& px) {
  ForEach(px, [](uint32_t p) { return ~p & 0xFFFFFFu; });
}

void Solarize(PixelBuffer& px, int32_t threshold) {
  ForEach(px, [threshold](uint32_t p) {
    // Only channels above the threshold are mirrored, so a threshold of 255 or more changes
    // nothing and a negative one inverts every channel.
    auto f = [threshold](int32_t c) { return c > threshold ? 255 - c : c; };
    return Rgb(f(R(p)), f(G(p)), f(B(p)));
  });
}

void Gamma(PixelBuffer& px, double red, double green, double blue) {
  if (red == 1 && green == 1 && blue == 1) return;
  // One 256-entry table per channel, so pow runs 768 times rather than once per pixel.
  std::array<std::array<int32_t, 256>, 3> maps{};
  const double gammas[3] = {red, green, blue};
  for (int32_t c = 0; c < 3; ++c) {
    const double g = gammas[c] < 0 ? 0 : gammas[c];
    for (int32_t i = 0; i < 256; ++i)
      maps[c][i] = g == 1 ? i : g == 0 ? 0 : Byte(255 * std::pow(i / 255.0, 1 / g) + 0.5);
  }
  ForEach(px, [&](uint32_t p) { return Rgb(maps[0][R(p)], maps[1][G(p)], maps[2][B(p)]); });
}

bool Contrast(PixelBuffer& px, bool increase) {
  const double sign = increase ? 1.0 : -1.0;
  bool changed = false;
  ForEach(px, [sign, &changed](uint32_t p) {
    const uint32_t out = ContrastPixel(p, sign);
    // ContrastPixel never sets the top byte, so the comparison ignores the input's top byte as
    // well.
    changed |= out != (p & 0xFFFFFF);
    return out;
  });
  return changed;
}

void Modulate(PixelBuffer& px, double brightness, double saturation, double hue) {
  if (brightness == 1 && saturation == 1 && hue == 1) return;
  // Factors are multiplied by 100 and converted by TruncToInt64; ModulatePixel multiplies back by
  // 0.01.
  const int64_t pb = TruncToInt64(brightness * 100), ps = TruncToInt64(saturation * 100),
                ph = TruncToInt64(hue * 100);
  ForEach(px, [&](uint32_t p) { return ModulatePixel(p, pb, ps, ph); });
}

void Sepia(PixelBuffer& px, int32_t threshold) {
  const double t = threshold;
  // Green and blue never drop below t / 7, truncated.
  const int32_t floor7 = static_cast<int32_t>(t / 7);
  ForEach(px, [&](uint32_t p) {
    // The same weights as Intensity, summed in another order, so results can differ in the last
    // bit.
    const double i = 0.114 * B(p) + (0.587 * G(p) + 0.299 * R(p));
    // Red saturates first, green at 7t/6, and blue rises from t/6. Example: t = 204 and i = 100
    // give red 151, green 117 and blue 66, all above the floor of 29.
    const int32_t r = i > t ? 255 : Byte(i + 255 - t);
    int32_t g = i > 7 * t / 6 ? 255 : Byte(i + 255 - 7 * t / 6);
    int32_t b = i < t / 6 ? 0 : Byte(i - t / 6);
    g = std::max(g, floor7);
    b = std::max(b, floor7);
    return Rgb(r, g, b);
  });
  NormalizeTwoAndNinetyNine(px);
  Contrast(px, true);
}

void NormalizeLevels(PixelBuffer& px, int64_t blackCount, int64_t whiteCount) {
  std::array<int64_t, 256> hist{};
  for (int32_t y = 0; y < px.height; ++y)
    for (int32_t x = 0; x < px.width; ++x) ++hist[static_cast<int32_t>(Intensity(px.Row(y)[x]))];
  const int64_t n = int64_t{px.width} * px.height;
  int32_t black = -1, white = -1;
  int64_t total = 0;
  // Each loop stops at the first level found; -1 remains when no level passes its count.
  for (int32_t level = 0; level < 256 && black < 0; ++level)
    if ((total += hist[level]) > blackCount) black = level;
  total = 0;
  for (int32_t level = 255; level >= 0 && white < 0; --level)
    if ((total += hist[level]) > n - whiteCount) white = level;
  if (black < 0 || white < 0 || white == black) return;
  // A white point below the black one leaves only 0 and 255.
  std::array<int32_t, 256> map{};
  for (int32_t v = 0; v < 256; ++v)
    map[v] = v < black ? 0 : v > white ? 255 : (v - black) * 255 / (white - black);
  ForEach(px, [&](uint32_t p) { return Rgb(map[R(p)], map[G(p)], map[B(p)]); });
}

void NormalizeTwoAndNinetyNine(PixelBuffer& px) {
  const int64_t n = int64_t{px.width} * px.height;
  // Counts are truncated. For 100 pixels, blackCount is 2 and whiteCount 99, so the black point is
  // the lowest level with more than 2 pixels at or below it and the white point the highest with
  // at least 2 at or above it.
  NormalizeLevels(px, static_cast<int64_t>(0.02 * n), static_cast<int64_t>(0.99 * n));
}

ErrorCode Monochrome(PixelBuffer& px, bool dither) {
  if (!dither) {
    ThresholdPixels(px);
    return ERR_NONE;
  }
  const int64_t n = int64_t{px.width} * px.height;
  if (n <= 0) return ERR_NONE;
  std::vector<uint8_t> indices;
  try {
    // One index byte per pixel, rows packed at width, the layout QuantizeColors writes.
    indices.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  QuantizeResult result;
  QuantizeRequest request;
  request.colours = 2;
  request.dither = true;
  // The quantizer reads rows at the buffer's own stride.
  const QuantizeSource source{px.pixels, px.width, px.height, px.PixelsPerRow()};
  if (ErrorCode e = QuantizeColors(source, request, indices.data(), result)) return e;
  for (int32_t y = 0; y < px.height; ++y) {
    uint32_t* row = px.Row(y);
    for (int32_t x = 0; x < px.width; ++x) {
      const uint32_t entry = result.palette[indices[static_cast<size_t>(y) * px.width + x]];
      // Whatever two palette colours were chosen, each becomes pure black or white by the same 128
      // cut as ThresholdPixels.
      row[x] = static_cast<int32_t>(Intensity(entry)) <= 128 ? 0u : 0xFFFFFFu;
    }
  }
  return ERR_NONE;
}

}  // namespace tembrovia::gfx::effects
