// Two-colour linear gradients are computed in integer arithmetic, row by row; gradients with
// stops, radial and conical ones are rendered by pixman with PAD repeat, sampled at pixel
// centres.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/debug_output.h"
#include "gfx/bgpic/fill.h"

namespace tembrovia::gfx {
namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t ClampChannel(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255)); }

// trunc(n(j) / den) for n(j) = n0 + j * d and den > 0, stepped along j without a division
// per pixel: a floor quotient with its remainder, turned into truncation at the end.
class SteppedQuotient {
 public:
  SteppedQuotient(int64_t n0, int64_t d, int64_t den) : den_(den) {
    Split(n0, q_, r_);
    Split(d, dq_, dr_);
  }
  int64_t Value() const { return (q_ < 0 && r_ != 0) ? q_ + 1 : q_; }
  void Step() {
    q_ += dq_;
    r_ += dr_;
    if (r_ >= den_) {
      r_ -= den_;
      ++q_;
    }
  }

 private:
  void Split(int64_t n, int64_t& q, int64_t& r) const {
    q = n / den_;
    r = n % den_;
    if (r < 0) {
      r += den_;
      --q;
    }
  }
  int64_t den_, q_ = 0, r_ = 0, dq_ = 0, dr_ = 0;
};

// Two colours, any angle: the integer steps that make 0 degrees run top to bottom, 90 left
// to right, 180 bottom to top and 270 right to left. The position C / den along the gradient
// and the channel step (end - start) / h are taken as one exact quotient
// (end - start) * C / (den * h), all in 64 bits: dividing C by den first would leave only
// h + 1 levels, so a one-row gradient across would show nothing but its start colour.
void LinearTwoColour(PixelBuffer& dst, int32_t x0, int32_t y0, int32_t w, int32_t h,
                     const Gradient& g) {
  const int64_t angle = static_cast<int64_t>(std::trunc(g.angle));
  const int64_t r = ((angle % 360) + 360) % 360;
  const double radians = static_cast<double>(angle) * kPi / 180.0;
  const int64_t s = static_cast<int64_t>(std::trunc(255.0 * std::sin(radians)));
  const int64_t c = static_cast<int64_t>(std::trunc(-255.0 * std::cos(radians)));
  const bool first = r < 91 || r > 270;
  int64_t a = 0, wstep = h;
  if (!(r < 91 || (r > 180 && r < 271))) {
    a = h;
    wstep = -h;
  }
  const int64_t m = c * wstep;
  const int64_t sign = first ? 1 : -1;
  const int64_t b0 = s * (first ? a : h - a) * w - m * (first ? 0 : h);
  int64_t den = int64_t{w} * s - m;
  int64_t flip = 1;  // keeps the joint denominator positive
  if (den < 0) {
    den = -den;
    flip = -1;
  }
  const int64_t start[3] = {(g.startColor >> 16) & 0xFF, (g.startColor >> 8) & 0xFF,
                            g.startColor & 0xFF};
  const int64_t diff[3] = {((g.endColor >> 16) & 0xFF) - start[0],
                           ((g.endColor >> 8) & 0xFF) - start[1], (g.endColor & 0xFF) - start[2]};
  const int64_t step = wstep * sign * s;
  for (int32_t i = 0; i < h; ++i) {
    uint32_t* row = dst.Row(y0 + i) + x0;
    if (den == 0) {
      std::fill_n(row, w, g.startColor & 0xFFFFFF);
      continue;
    }
    if (i > 0 && m == 0) {  // every row alike (90 and 270 degrees)
      std::copy_n(dst.Row(y0) + x0, w, row);
      continue;
    }
    const int64_t bi = b0 - i * m * sign;
    SteppedQuotient q[3] = {{flip * diff[0] * bi, flip * diff[0] * step, den * h},
                            {flip * diff[1] * bi, flip * diff[1] * step, den * h},
                            {flip * diff[2] * bi, flip * diff[2] * step, den * h}};
    if (step == 0) {  // one colour per row (0 and 180 degrees)
      std::fill_n(row, w, (ClampChannel(start[0] + q[0].Value()) << 16) |
                              (ClampChannel(start[1] + q[1].Value()) << 8) |
                              ClampChannel(start[2] + q[2].Value()));
      continue;
    }
    for (int32_t j = 0; j < w; ++j) {
      row[j] = (ClampChannel(start[0] + q[0].Value()) << 16) |
               (ClampChannel(start[1] + q[1].Value()) << 8) | ClampChannel(start[2] + q[2].Value());
      q[0].Step();
      q[1].Step();
      q[2].Step();
    }
  }
}

struct ImageFree {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageFree>;

pixman_color_t Wide(uint32_t rgb) {
  return {static_cast<uint16_t>(((rgb >> 16) & 0xFF) * 257),
          static_cast<uint16_t>(((rgb >> 8) & 0xFF) * 257),
          static_cast<uint16_t>((rgb & 0xFF) * 257), 0xFFFF};
}

std::vector<pixman_gradient_stop_t> Ramp(const Gradient& g) {
  std::vector<pixman_gradient_stop_t> ramp;
  auto add = [&ramp](double position, uint32_t color) {
    ramp.push_back({pixman_double_to_fixed(std::clamp(position, 0.0, 1.0)), Wide(color)});
  };
  if (!g.stops.empty()) {
    for (const GradientStop& stop : g.stops) add(stop.position, stop.color);
  } else if (g.style == kGradientConical) {
    add(0.0, g.endColor);
    add(g.balance, g.startColor);
    add(1.0, g.endColor);
  } else {
    add(0.0, g.startColor);
    add(1.0, g.endColor);
  }
  return ramp;
}

pixman_point_fixed_t Point(double x, double y) {
  return {pixman_double_to_fixed(x), pixman_double_to_fixed(y)};
}

Image MakeGradientImage(const Gradient& g, int32_t w, int32_t h) {
  std::vector<pixman_gradient_stop_t> ramp = Ramp(g);
  const int n = static_cast<int>(ramp.size());
  const double cx = w * g.centerX, cy = h * g.centerY;
  switch (g.style) {
    case kGradientRadial: {
      const double border = g.border >= 1.0 ? 0.99 : g.border;
      const double reach = 0.5 + std::max(std::fabs(0.5 - g.centerX), std::fabs(0.5 - g.centerY));
      const double radius = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h) * reach * (1.0 - border);
      pixman_point_fixed_t center = Point(cx, cy);
      return Image(pixman_image_create_radial_gradient(&center, &center, 0,
                                                       pixman_double_to_fixed(radius),
                                                       ramp.data(), n));
    }
    case kGradientConical: {
      pixman_point_fixed_t center = Point(cx, cy);
      return Image(pixman_image_create_conical_gradient(
          &center, pixman_double_to_fixed(g.angle), ramp.data(), n));
    }
    default: {
      // From (0, 0) to (0, h - 1), both turned about the centre by minus the angle.
      const double px = std::trunc(w / 2.0), py = std::trunc(h / 2.0);
      const double t = -g.angle * kPi / 180.0;
      auto turn = [&](double x, double y) {
        return Point(px + (x - px) * std::cos(t) - (y - py) * std::sin(t),
                     py + (x - px) * std::sin(t) + (y - py) * std::cos(t));
      };
      pixman_point_fixed_t p1 = turn(0, 0), p2 = turn(0, h - 1);
      return Image(pixman_image_create_linear_gradient(&p1, &p2, ramp.data(), n));
    }
  }
}

}  // namespace

ErrorCode DrawGradient(PixelBuffer* dst, int32_t x, int32_t y, int32_t width, int32_t height,
                       const Gradient& gradient) {
  if (!dst) {
    DebugWriteText("ERROR! DRAWGRADIENT() CALLED WITH DST=NULL!\n");
    return ERR_NONE;
  }
  // Cut to the buffer; the gradient keeps the geometry of the whole rectangle.
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + width, dst->width);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, dst->height);
  if (width < 1 || height < 1 || right <= left || bottom <= top) return ERR_NONE;
  if (gradient.style == kGradientLinear && gradient.stops.empty()) {
    if (left == x && top == y && right == int64_t{x} + width && bottom == int64_t{y} + height) {
      LinearTwoColour(*dst, x, y, width, height, gradient);
      return ERR_NONE;
    }
    std::unique_ptr<PixelBuffer> whole;
    if (ErrorCode e = CreatePixelBuffer(width, height, whole)) return e;
    LinearTwoColour(*whole, 0, 0, width, height, gradient);
    for (int64_t row = top; row < bottom; ++row) {
      std::copy_n(whole->Row(static_cast<int32_t>(row - y)) + (left - x), right - left,
                  dst->Row(static_cast<int32_t>(row)) + left);
    }
    return ERR_NONE;
  }
  Image source = MakeGradientImage(gradient, width, height);
  Image target(pixman_image_create_bits(PIXMAN_x8r8g8b8, dst->width, dst->height, dst->pixels,
                                        dst->bytesPerRow));
  if (!source || !target) return ERR_MEM;
  pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, source.get(), nullptr, target.get(),
                           static_cast<int32_t>(left - x), static_cast<int32_t>(top - y), 0, 0,
                           static_cast<int32_t>(left), static_cast<int32_t>(top),
                           static_cast<int32_t>(right - left),
                           static_cast<int32_t>(bottom - top));
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
