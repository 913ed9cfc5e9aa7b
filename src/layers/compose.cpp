/*
 * Builds and keeps the pictures a layer is drawn from, and composes a stack rectangle into a
 * destination buffer. UpdateGeometry makes the transformed image, ChosenImage adds the filtered
 * one, and BorderImage and ShadowImage make silhouettes from the shown picture. Each cache stays
 * on the Layer and is reused while its pixels exist, so a cache is rebuilt only after it is
 * dropped. ComposeRegion lays down the background or black, then draws each visible layer's
 * shadow, border and body through DrawImage, which clips and blends.
 */
#include "layers/compose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/debug_output.h"
#include "gfx/bitmap/blend.h"
#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/planes.h"
#include "gfx/bitmap/scale.h"
#include "gfx/bitmap/transform.h"
#include "gfx/brush/brush_pixels.h"
#include "gfx/brush/brush_shape.h"
#include "gfx/effects/filter.h"
#include "gfx/effects/geometry.h"
#include "gfx/effects/point_ops.h"
#include "gfx/effects/silhouette.h"

namespace tembrovia::layers {
namespace {

// A copy of the layer's rectangle of its base picture, for pictures that must be made from it.
ErrorCode CopyBase(const Layer& layer, gfx::Bitmap& out) {
  int32_t sx = 0, sy = 0;
  const gfx::Bitmap* base = BaseImage(layer, &sx, &sy);
  if (!base || !base->pixels) return ERR_LOCKBMAP;
  // The copy is cut to what the base holds past the part offset: a 100-wide layer at sx 80 of a
  // 150-wide picture copies 70 columns.
  const int32_t w = std::min(layer.width, base->Width() - sx);
  const int32_t h = std::min(layer.height, base->Height() - sy);
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  return gfx::CopyBitmapRect(*base, sx, sy, w, h, out);
}

int32_t FadeOpacity(int32_t opacity, int32_t fade) {
  // A fade of 0 or less means no fading; otherwise fade - 1, clamped to 0..255, scales the
  // opacity, so fade 128 at opacity 255 gives 127 and fade 1 gives 0.
  if (fade <= 0) return opacity;
  return std::clamp(fade - 1, 0, 255) * opacity / 255;
}

}  // namespace

const gfx::Bitmap* BaseImage(const Layer& layer, int32_t* sx, int32_t* sy) {
  *sx = *sy = 0;
  // A layer's own content image takes precedence over its object's picture and carries no offsets.
  if (layer.contentImage.pixels) return &layer.contentImage;
  if (!layer.source) return nullptr;
  const gfx::Bitmap* picture = layer.source->Picture(layer.frame);
  if (!picture || !picture->pixels) return nullptr;
  *sx = layer.partX;
  *sy = layer.partY;
  return picture;
}

ErrorCode UpdateGeometry(Layer& layer) {
  const gfx::Matrix2 m = EffectiveMatrix(layer.transform, layer.width, layer.height);
  if (!IsUsableMatrix(m)) return ERR_WRONGUSAGE;
  // An identity matrix or an empty layer draws the base as it is, so the transformed cache is
  // dropped and the drawn size is the layer size, at least 1 by 1.
  if (IsIdentity(m) || layer.width < 1 || layer.height < 1) {
    layer.transformedImage = {};
    layer.drawnWidth = std::max(layer.width, 1);
    layer.drawnHeight = std::max(layer.height, 1);
    return ERR_NONE;
  }
  // An existing transformed image is taken as current; after a transform change it must be dropped
  // first, or the old picture is kept.
  if (layer.transformedImage.pixels) {
    layer.drawnWidth = layer.transformedImage.Width();
    layer.drawnHeight = layer.transformedImage.Height();
    return ERR_NONE;
  }
  int32_t sx = 0, sy = 0;
  const gfx::Bitmap* base = BaseImage(layer, &sx, &sy);
  if (!base) return ERR_LOCKBMAP;
  const int32_t w = std::min(layer.width, base->Width() - sx);
  const int32_t h = std::min(layer.height, base->Height() - sy);
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  gfx::ScaleSource src{base->pixels.get(), base->mask.get(), base->alpha.get(), sx, sy, w, h};
  gfx::Bitmap made;
  // With no shear or rotation and positive scales the scaler is used: a 100 x 40 base with m0 1.5
  // and m3 0.5 becomes 150 x 20, each side rounded and kept at least 1.
  if (m.m1 == 0 && m.m2 == 0 && m.m0 > 0 && m.m3 > 0) {
    const double dw = std::max(1.0, std::round(w * m.m0)), dh = std::max(1.0, std::round(h * m.m3));
    if (dw > gfx::kMaxTransformSide || dh > gfx::kMaxTransformSide) return ERR_MEM;
    if (ErrorCode e = gfx::ScaleBitmap(src, static_cast<int32_t>(dw), static_cast<int32_t>(dh),
                                       layer.transform.smooth, made))
      return e;
  } else {
    if (ErrorCode e = gfx::TransformBitmap(src, m, layer.transform.smooth, made)) return e;
  }
  // A new transformed picture makes the filtered, border and shadow caches stale, so they are
  // cleared and the revision advances.
  layer.transformedImage = std::move(made);
  layer.filteredImage = {};
  layer.DropDecorations();
  layer.drawnWidth = layer.transformedImage.Width();
  layer.drawnHeight = layer.transformedImage.Height();
  return ERR_NONE;
}

ErrorCode ApplyFilters(const LayerStyle& style, gfx::Bitmap& bitmap) {
  namespace fx = gfx::effects;
  if (!bitmap.pixels) return ERR_LOCKBMAP;
  gfx::PixelBuffer& px = *bitmap.pixels;
  // done marks slots already run. Scanning levels from 255 down and taking each slot at the first
  // level not above its priority runs higher priorities first and slot order within a level; a
  // priority above 255 runs in the first pass, one below 0 never runs.
  std::array<bool, kFilterCount> done{};
  for (int32_t p = 255; p >= 0; --p) {
    for (int32_t i = 0; i < kFilterCount; ++i) {
      const FilterSlot& s = style.filters[i];
      if (!s.enabled || done[i] || s.priority < p) continue;
      done[i] = true;
      ErrorCode e = ERR_NONE;
      const double r0 = s.reals[0];
      switch (i) {
        case kFilterBlur:
          // Only blur is given the alpha plane, and its second value is r0 / 3, while edge, emboss
          // and sharpen pass 1.
          e = fx::FilterBitmap(fx::FilterKind::kBlur, &px, bitmap.alpha.get(), px.width, px.height,
                               r0, r0 / 3);
          break;
        case kFilterCharcoal: e = fx::Charcoal(px, r0); break;
        case kFilterContrast:
          // Contrast is applied ints[1] times, kept to 0..16 passes, with ints[0] passed as a
          // flag.
          for (int32_t n = 0; n < std::clamp(s.ints[1], 0, 16); ++n) fx::Contrast(px, s.ints[0] != 0);
          break;
        case kFilterEdge:
          e = fx::FilterBitmap(fx::FilterKind::kEdge, &px, nullptr, px.width, px.height, r0, 1);
          break;
        case kFilterEmboss:
          e = fx::FilterBitmap(fx::FilterKind::kEmboss, &px, nullptr, px.width, px.height, r0, 1);
          break;
        case kFilterSharpen:
          e = fx::FilterBitmap(fx::FilterKind::kSharpen, &px, nullptr, px.width, px.height, r0, 1);
          break;
        case kFilterGamma: fx::Gamma(px, s.reals[0], s.reals[1], s.reals[2]); break;
        case kFilterGrayscale: fx::GreyPixels(px); break;
        case kFilterInvert: fx::InvertPixels(px); break;
        case kFilterModulate:
          fx::Modulate(px, s.reals[0] / 100, s.reals[1] / 100, s.reals[2] / 100);
          break;
        case kFilterMonochrome: e = fx::Monochrome(px, s.ints[0] != 0); break;
        case kFilterOilPaint: e = fx::OilPaint(px, r0); break;
        case kFilterPixelate: fx::Pixelate(bitmap, s.ints[0]); break;
        case kFilterSepiaTone: fx::Sepia(px, s.ints[0]); break;
        case kFilterSolarize: fx::Solarize(px, s.ints[0]); break;
        case kFilterSwirl: e = fx::Swirl(bitmap, s.ints[0]); break;
        case kFilterTint: gfx::TintPixels(px, static_cast<uint32_t>(s.ints[0]), s.ints[1]); break;
        case kFilterWaterRipple: {
          fx::RippleParams rp;
          rp.wavelength = s.ints[0];
          rp.amplitude = s.ints[1];
          rp.phase = s.ints[2];
          rp.centerX = s.reals[3];
          rp.centerY = s.reals[4];
          e = fx::WaterRipple(bitmap, rp);
          break;
        }
        case kFilterXFlip: gfx::FlipBitmap(bitmap, true); break;
        case kFilterYFlip: gfx::FlipBitmap(bitmap, false); break;
        default: break;
      }
      if (e) return e;
    }
  }
  if (style.tint > 0) gfx::TintPixels(px, style.tintColor, style.tint);
  return ERR_NONE;
}

const gfx::Bitmap* ChosenImage(Layer& layer, int32_t* sx, int32_t* sy) {
  *sx = *sy = 0;
  // Filtering is done once per cache. A failure leaves filteredImage empty, so this call falls
  // back to the unfiltered picture and the next call tries again.
  if (layer.style.AnyFilter() && !layer.filteredImage.pixels) {
    // Filters work on the transformed picture (or the plain one) at the drawn size.
    gfx::Bitmap copy;
    ErrorCode e = ERR_NONE;
    if (layer.transformedImage.pixels) {
      // The transformed image is copied whole, otherwise the base rectangle is copied, so filters
      // always see a picture that starts at the drawn corner.
      e = gfx::CopyBitmap(layer.transformedImage, copy);
    } else {
      e = CopyBase(layer, copy);
    }
    if (!e) e = ApplyFilters(layer.style, copy);
    if (!e) layer.filteredImage = std::move(copy);
  }
  if (layer.filteredImage.pixels &&
      (!layer.transformedImage.pixels || layer.style.GeometryFilter() || layer.style.AnyFilter()))
    return &layer.filteredImage;
  if (layer.transformedImage.pixels) return &layer.transformedImage;
  return BaseImage(layer, sx, sy);
}

const gfx::Bitmap* ShownImage(Layer& layer, gfx::Bitmap& scratch) {
  int32_t sx = 0, sy = 0;
  const gfx::Bitmap* image = ChosenImage(layer, &sx, &sy);
  if (!image || !image->pixels) return nullptr;
  if (sx == 0 && sy == 0 && image->Width() == layer.drawnWidth &&
      image->Height() == layer.drawnHeight)
    return image;
  // Otherwise the drawn rectangle is copied into scratch, so the returned pointer is valid only as
  // long as the caller's scratch.
  const int32_t w = std::min(layer.drawnWidth, image->Width() - sx);
  const int32_t h = std::min(layer.drawnHeight, image->Height() - sy);
  if (w < 1 || h < 1) return nullptr;
  if (gfx::CopyBitmapRect(*image, sx, sy, w, h, scratch)) return nullptr;
  return &scratch;
}

const gfx::Bitmap* BorderImage(Layer& layer) {
  const BorderStyle& b = layer.style.border;
  // A border that is off or smaller than 1 yields no image, as does any failure to make it;
  // nothing is cached then.
  if (!b.on || b.size < 1) return nullptr;
  if (layer.borderImage.pixels) return &layer.borderImage;
  gfx::Bitmap scratch;
  const gfx::Bitmap* image = ShownImage(layer, scratch);
  if (!image) return nullptr;
  gfx::Bitmap made;
  const double size = b.size;
  // The colour's top byte is kept out of the silhouette colour and applied below as transparency.
  if (gfx::effects::MakeSilhouette(*image, b.color & 0xFFFFFF, size, size / 3,
                                   gfx::effects::SilhouetteForm::kBorder, made))
    return nullptr;
  const uint32_t t = b.color >> 24;
  if (t != 0) {
    // The top byte is transparency. With t = 64 the opacity is 191, so a fresh alpha plane is
    // filled with 191, or an existing alpha of 200 becomes 200 * 191 / 255 = 149.
    const auto opacity = static_cast<uint8_t>(255 - t);
    if (!made.alpha) {
      if (gfx::CreateAlphaPlane(made.Width(), made.Height(), false, made.alpha)) return nullptr;
      gfx::FillAlphaRectangle(*made.alpha, 0, 0, made.Width(), made.Height(), opacity);
    } else {
      for (int32_t y = 0; y < made.Height(); ++y) {
        uint8_t* row = made.alpha->Row(y);
        for (int32_t x = 0; x < made.Width(); ++x) row[x] = static_cast<uint8_t>(row[x] * opacity / 255);
      }
    }
  }
  layer.borderImage = std::move(made);
  return &layer.borderImage;
}

const gfx::Bitmap* ShadowImage(Layer& layer) {
  const ShadowStyle& s = layer.style.shadow;
  // Written as !(radius >= 1) so a NaN radius is refused as well.
  if (!s.on || !(s.radius >= 1)) return nullptr;
  if (layer.shadowImage.pixels) return &layer.shadowImage;
  gfx::Bitmap scratch;
  // With the border on, the shadow is cast from the border picture, and it falls back to the shown
  // picture when that cannot be made.
  const gfx::Bitmap* from = layer.style.border.on ? BorderImage(layer) : nullptr;
  if (!from) from = ShownImage(layer, scratch);
  if (!from) return nullptr;
  gfx::Bitmap made;
  if (gfx::effects::MakeSilhouette(*from, s.color, s.radius, s.sigma > 0 ? s.sigma : s.radius / 3,
                                   gfx::effects::SilhouetteForm::kShadow, made))
    return nullptr;
  layer.shadowImage = std::move(made);
  return &layer.shadowImage;
}

void DrawImage(const gfx::Bitmap& image, int32_t sx, int32_t sy, gfx::PixelBuffer& dst,
               int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t opacity,
               const gfx::MaskPlane* clipMask, int32_t clipX, int32_t clipY) {
  if (!image.pixels || opacity <= 0) return;
  // Cut to the source picture and the destination.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  // The trims above keep source and destination in step: sx -3, dx 10, w 20 becomes sx 0, dx 13, w
  // 17. Here the size is cut to what both pictures hold.
  w = std::min({w, image.Width() - sx, dst.width - dx});
  h = std::min({h, image.Height() - sy, dst.height - dy});
  if (w <= 0 || h <= 0) return;
  opacity = std::min(opacity, 255);
  // When both exist, the alpha plane is used and the mask is ignored.
  const gfx::MaskPlane* mask = image.alpha ? nullptr : image.mask.get();
  const gfx::AlphaPlane* alpha = image.alpha.get();
  if (!mask && !alpha && !clipMask && opacity == 255) {
    for (int32_t row = 0; row < h; ++row) {
      std::memcpy(dst.Row(dy + row) + dx, image.pixels->Row(sy + row) + sx, size_t(w) * 4);
    }
    return;
  }
  if (alpha && !clipMask && opacity == 255) {
    for (int32_t row = 0; row < h; ++row) {
      gfx::BlendRow(dst.Row(dy + row) + dx, image.pixels->Row(sy + row) + sx,
                    alpha->Row(sy + row) + sx, w);
    }
    return;
  }
  // The general path builds one weight per pixel of the row. The buffer is per thread and reused,
  // so once it is large enough calls do not allocate.
  thread_local std::vector<uint8_t> weights;
  weights.resize(static_cast<size_t>(w));
  const auto op = static_cast<uint32_t>(opacity);
  for (int32_t row = 0; row < h; ++row) {
    uint8_t* a = weights.data();
    if (alpha) {
      const uint8_t* src = alpha->Row(sy + row) + sx;
      if (op == 255) {
        std::memcpy(a, src, size_t(w));
      } else {
        // Alpha is scaled by opacity: alpha 200 at opacity 128 gives 200 * 128 / 255 = 100.
        for (int32_t i = 0; i < w; ++i) a[i] = static_cast<uint8_t>(src[i] * op / 255);
      }
    } else if (mask) {
      for (int32_t i = 0; i < w; ++i) a[i] = mask->Get(sx + i, sy + row) ? static_cast<uint8_t>(op) : 0;
    } else {
      std::memset(a, static_cast<int>(op), size_t(w));
    }
    if (clipMask) {
      // Clip-mask coordinates are destination coordinates less the mask's corner; pixels outside
      // the mask or unset in it get weight 0.
      const int32_t my = dy + row - clipY;
      for (int32_t i = 0; i < w; ++i) {
        const int32_t mx = dx + i - clipX;
        const bool in = my >= 0 && my < clipMask->height && mx >= 0 && mx < clipMask->width &&
                        clipMask->Get(mx, my);
        if (!in) a[i] = 0;
      }
    }
    gfx::BlendRow(dst.Row(dy + row) + dx, image.pixels->Row(sy + row) + sx, a, w);
  }
}

void ComposeRegion(LayerStack& stack, const gfx::PixelBuffer* background, int32_t width,
                   int32_t height, gfx::PixelBuffer* dst, Rect rect, int32_t dstOffsetX,
                   int32_t dstOffsetY, uint32_t flags, ComposeStats* stats) {
  if (rect.width < 1 || rect.height < 1) {
    DebugWriteText("ERROR! REDRAW CALLED WITH WIDTH/HEIGHT <= 0\n");
    return;
  }
  if (rect.x < 0 || rect.y < 0) {
    DebugWriteText("ERROR! REDRAW CALLED WITH NEGATIVE X/Y COORDINATES\n");
    return;
  }
  if (!dst) {
    DebugWriteText("ERROR! REDRAW CALLED WITHOUT DSTBM\n");
    return;
  }
  if (flags & kComposeSpritesOnly) return;  // sprites come with their own subsystem
  // The picture's size and the destination (through its offset) both bound the rectangle.
  rect = Intersect(rect, {0, 0, width, height});
  // In stack coordinates the destination spans from dstOffsetX, dstOffsetY over its own size; ox
  // and oy below turn stack points into dst points.
  rect = Intersect(rect, {dstOffsetX, dstOffsetY, dst->width, dst->height});
  if (rect.Empty()) return;
  const int32_t ox = -dstOffsetX, oy = -dstOffsetY;

  if (background) {
    // Only the part of rect inside the background is copied; the rest is set to 0 pixel by pixel
    // below.
    const Rect from = Intersect(rect, {0, 0, background->width, background->height});
    if (!from.Empty()) {
      gfx::BltBitMap(*background, from.x, from.y, dst, from.x + ox, from.y + oy, from.width,
                     from.height);
    }
    if (from != rect) {
      // What the background does not cover is black.
      for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        for (int32_t x = rect.x; x < rect.x + rect.width; ++x) {
          if (!from.Contains(x, y)) dst->At(x + ox, y + oy) = 0;
        }
      }
    }
  } else {
    gfx::FillRectangle(*dst, rect.x + ox, rect.y + oy, rect.width, rect.height, 0);
  }
  if (stats) stats->pixels += int64_t{rect.width} * rect.height;

  for (const auto& owned : stack.layers()) {
    Layer& layer = *owned;
    if (layer.type == kLayerNoObject || layer.hidden || layer.pending) continue;
    Rect work = rect;
    // A layer with a clip region draws only inside its clip rectangle, and non-empty bounds cut
    // the work further.
    if (layer.clipRegion >= 0) work = Intersect(work, layer.clipRect);
    if (!layer.bounds.Empty()) work = Intersect(work, layer.bounds);
    if (work.Empty()) continue;
    // Layers whose shadow, border and body all miss the work rectangle are skipped before any
    // picture is made.
    if (!layer.Region().Empty() && Intersect(layer.Region(), work).Empty()) continue;
    const gfx::MaskPlane* clipMask = layer.clipRegion >= 0 ? layer.clipMask.get() : nullptr;
    const int32_t cmx = layer.clipRect.x + ox, cmy = layer.clipRect.y + oy;
    const int32_t opacity = 255 - std::clamp(layer.style.transparency, 0, 255);

    if (layer.style.shadow.on) {
      if (const gfx::Bitmap* shadow = ShadowImage(layer)) {
        const Rect s = layer.ShadowRect();
        const Rect cut = Intersect(s, work);
        if (!cut.Empty()) {
          // The shadow ignores the layer's transparency: its opacity starts from 255 and only its
          // fade lowers it.
          DrawImage(*shadow, cut.x - s.x, cut.y - s.y, *dst, cut.x + ox, cut.y + oy, cut.width,
                    cut.height, FadeOpacity(255, layer.style.shadow.fade), clipMask, cmx, cmy);
        }
      }
    }
    bool bodyHidden = false;
    if (layer.style.border.on) {
      if (const gfx::Bitmap* border = BorderImage(layer)) {
        const Rect b = layer.BorderRect();
        const Rect cut = Intersect(b, work);
        if (!cut.Empty()) {
          DrawImage(*border, cut.x - b.x, cut.y - b.y, *dst, cut.x + ox, cut.y + oy, cut.width,
                    cut.height, FadeOpacity(opacity, layer.style.border.fade), clipMask, cmx, cmy);
        }
        // The content decides whether a border of this colour covers the body; when it does, the
        // body is not drawn.
        bodyHidden = layer.content && layer.content->BorderHidesBody(layer.style.border.color);
      }
    }
    if (bodyHidden) continue;
    const Rect body = layer.BodyRect();
    const Rect cut = Intersect(body, work);
    if (cut.Empty()) continue;
    int32_t sx = 0, sy = 0;
    const gfx::Bitmap* image = ChosenImage(layer, &sx, &sy);
    if (!image) continue;  // the object is gone: skipped
    // sx, sy from ChosenImage shift the source when the layer shows a rectangle of its object's
    // picture.
    DrawImage(*image, sx + cut.x - body.x, sy + cut.y - body.y, *dst, cut.x + ox, cut.y + oy,
              cut.width, cut.height, opacity, clipMask, cmx, cmy);
    if (stats) ++stats->layersDrawn;
  }
}

}  // namespace tembrovia::layers
