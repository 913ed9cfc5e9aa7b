/*
 * Draws laid-out text runs into a pixel canvas. RenderTextPicture sizes a bitmap from the layout's
 * picture box and picks an alpha plane (for antialiasing or any translucent colour) or else a mask
 * plane. It places the canvas origin so the box's top-left is pixel (0,0), then calls
 * DrawTextLayout. DrawTextLayout builds a coverage shape for each run that has bold, italic,
 * underline, shadow or edge, cut to the canvas grown by the largest edge plus shadow. It then
 * paints in three passes, shadows, then edges, then bodies. Painter does every per-pixel write,
 * blending colours and keeping the alpha or mask plane in step.
 */
#include "text/text_render.h"

#include <algorithm>
#include <vector>

#include "gfx/bitmap/blend.h"
#include "text/glyph_walk.h"

namespace tembrovia::text {
namespace {

// Halves with rounding toward minus infinity, so the italic shear steps evenly across the
// baseline: 3 gives 1, -1 gives -1 and -3 gives -2.
int32_t FloorDiv2(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Paints single pixels into the canvas; every write is clipped to the pixel buffer.
class Painter {
 public:
  explicit Painter(TextCanvas& canvas) : c_(canvas) {}

  bool Inside(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < c_.pixels->width && y < c_.pixels->height;
  }

  // Coverage 0..255 at the given opacity; canvas coordinates, already clipped.
  void Paint(int32_t x, int32_t y, uint32_t color, uint32_t coverage, uint32_t opacity) {
    // The effective coverage scales by the opacity. For example, coverage 200 at opacity 128 gives
    // 200*128/255 = 100.
    const uint32_t a = opacity >= 255 ? coverage : coverage * opacity / 255;
    if (a == 0) return;
    uint32_t& dst = c_.pixels->At(x, y);
    if (c_.alpha) {
      uint8_t& alpha = c_.alpha->Row(y)[x];
      // Over a pixel whose alpha is 0 the old colour is invisible, so the new colour is written
      // without blending. In the alpha update, alpha 0 with a = 100 gives 100, and alpha 100 with
      // a = 100 gives 100 + 155*100/255 = 160.
      dst = alpha == 0 ? (color & 0xFFFFFF) : gfx::BlendPixel(color & 0xFFFFFF, dst, a);
      // Coverage over coverage; on a clear pixel the alpha is the coverage itself.
      alpha = static_cast<uint8_t>(alpha + (255 - alpha) * a / 255);
    } else if (c_.mask) {
      // An unset mask pixel takes the colour outright; a set one blends. Either way the pixel then
      // becomes set.
      dst = c_.mask->Get(x, y) ? gfx::BlendPixel(color & 0xFFFFFF, dst, a) : (color & 0xFFFFFF);
      c_.mask->Set(x, y, true);
    } else {
      dst = gfx::BlendPixel(color & 0xFFFFFF, dst, a);
    }
  }

  // A coverage image whose top-left lies at text coordinates (x, y).
  void PaintCoverage(const std::vector<uint8_t>& cov, int32_t width, int32_t height, int64_t x,
                     int64_t y, uint32_t color) {
    const uint32_t opacity = ColorOpacity(color);
    if (opacity == 0) return;
    // x0..x1 and y0..y1 are ranges inside the coverage image, chosen so that only cells landing on
    // the canvas are read. For example, a left of -3 gives x0 = 3.
    const int64_t left = x + c_.originX;
    const int64_t top = y + c_.originY;
    const int64_t x0 = std::max<int64_t>(0, -left);
    const int64_t x1 = std::min<int64_t>(width, c_.pixels->width - left);
    const int64_t y0 = std::max<int64_t>(0, -top);
    const int64_t y1 = std::min<int64_t>(height, c_.pixels->height - top);
    for (int64_t j = y0; j < y1; ++j) {
      const uint8_t* row = cov.data() + j * width;
      for (int64_t i = x0; i < x1; ++i) {
        if (row[i]) Paint(static_cast<int32_t>(left + i), static_cast<int32_t>(top + j), color, row[i], opacity);
      }
    }
  }

  // One row of a glyph with its top-left at text coordinates (x, y - row).
  void PaintGlyphRow(const GlyphImage& g, int32_t row, int64_t x, int64_t y, uint32_t color) {
    const uint32_t opacity = ColorOpacity(color);
    const int64_t left = x + c_.originX;
    const int64_t py = y + c_.originY;
    // A row that lies above or below the canvas is skipped whole. Only the horizontal range needs
    // clipping here.
    if (opacity == 0 || py < 0 || py >= c_.pixels->height) return;
    const int64_t x0 = std::max<int64_t>(0, -left);
    const int64_t x1 = std::min<int64_t>(g.width, c_.pixels->width - left);
    for (int64_t i = x0; i < x1; ++i) {
      const uint8_t cov = g.Coverage(static_cast<int32_t>(i), row);
      if (!cov) continue;
      // Colour glyphs index their colour array by row * width, not by the pitch of the coverage
      // bits.
      const uint32_t rgb = g.format == GlyphImage::Format::Color ? g.colors[static_cast<size_t>(row) * g.width + i] : color;
      Paint(static_cast<int32_t>(left + i), static_cast<int32_t>(py), rgb, cov, opacity);
    }
  }

  // One glyph straight from the engine (no synthesised style); colour glyphs keep their colours.
  void PaintGlyph(const GlyphImage& g, int64_t x, int64_t y, uint32_t color) {
    const uint32_t opacity = ColorOpacity(color);
    if (opacity == 0) return;
    const int64_t left = x + c_.originX;
    const int64_t top = y + c_.originY;
    const int64_t x0 = std::max<int64_t>(0, -left);
    const int64_t x1 = std::min<int64_t>(g.width, c_.pixels->width - left);
    const int64_t y0 = std::max<int64_t>(0, -top);
    const int64_t y1 = std::min<int64_t>(g.height, c_.pixels->height - top);
    if (x0 >= x1 || y0 >= y1) return;
    for (int64_t j = y0; j < y1; ++j) {
      const int32_t py = static_cast<int32_t>(top + j);
      // The fast path needs a gray glyph, no alpha or mask plane and full opacity. It then reads
      // the coverage bytes by pitch and blends them directly. Every other case goes through
      // Coverage and Paint.
      if (g.format == GlyphImage::Format::Gray && !c_.alpha && !c_.mask && opacity == 255) {
        // The common case, kept tight: anti-aliased glyphs into a plain buffer.
        const uint8_t* src = g.bits.data() + j * g.pitch;
        // Indexing from i >= x0 keeps left + i inside the row, even when left is negative.
        uint32_t* dst = c_.pixels->Row(py) + left;
        const uint32_t rgb = color & 0xFFFFFF;
        for (int64_t i = x0; i < x1; ++i) {
          if (src[i]) dst[i] = gfx::BlendPixel(rgb, dst[i], src[i]);
        }
        continue;
      }
      for (int64_t i = x0; i < x1; ++i) {
        const uint8_t cov = g.Coverage(static_cast<int32_t>(i), static_cast<int32_t>(j));
        if (!cov) continue;
        const uint32_t rgb = g.format == GlyphImage::Format::Color ? g.colors[j * g.width + i] : color;
        Paint(static_cast<int32_t>(left + i), py, rgb, cov, opacity);
      }
    }
  }

 private:
  TextCanvas& c_;
};

// A run's shape as coverage, with bold, italic and underline applied.
struct RunShape {
  // left and top are text coordinates of cell (0,0). cov holds width*height bytes, row by row.
  int64_t left = 0;
  int64_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> cov;
};

// The text-coordinate area a shape is cut to.
struct ClipBox {
  int64_t left, top, right, bottom;
};

// Walks the glyphs twice. The first walk only measures the unstyled ink, plus the underline bar,
// to size the plane. The second writes coverage through put, which shears italic rows, repeats
// each pixel one column right for bold and keeps the larger coverage per cell.
RunShape BuildShape(FontRecord& font, const TextRun& run, int32_t encoding, bool antialias,
                    const ClipBox& clip) {
  // The unstyled ink first, to size the plane.
  int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
  uint32_t previous = 0;
  uint32_t style = 0;
  FontFace& face = StyleFace(font, run.style.style, style);
  WalkGlyphs(face, run.text, encoding, antialias, previous, run.x, [&](const GlyphImage& g, int64_t pen) {
    // Empty glyphs, such as spaces, do not widen the bounds. If every glyph is empty, the shape
    // stays empty unless there is an underline.
    if (g.width <= 0 || g.height <= 0) return;
    l = std::min(l, pen + g.offsetX);
    r = std::max(r, pen + g.offsetX + g.width);
    t = std::min(t, int64_t{run.y} + g.offsetY);
    b = std::max(b, int64_t{run.y} + g.offsetY + g.height);
  });
  int32_t ulTop = 0, ulThick = 0;
  if (style & kStyleUnderlined) {
    UnderlineRows(font, ulTop, ulThick);
    l = std::min<int64_t>(l, run.x);
    r = std::max<int64_t>(r, int64_t{run.x} + run.width);
    t = std::min<int64_t>(t, int64_t{run.y} + ulTop);
    b = std::max<int64_t>(b, int64_t{run.y} + ulTop + ulThick);
  }
  RunShape shape;
  if (l >= r || t >= b) return shape;
  // Room for the italic shear and the bold copy.
  int32_t shearLeft = 0, shearRight = 0;
  if (style & kStyleItalic) {
    // Each row shifts by FloorDiv2(baseline - row), so rows above the baseline move right and rows
    // below it move left. For example, baseline 10 with ink rows 0..12 gives shearRight 5 and
    // shearLeft 1. The clamp keeps the row inside 32 bits.
    shearRight = std::max(0, FloorDiv2(font.baseline - static_cast<int32_t>(std::clamp<int64_t>(t - run.y, -kPenLimit, kPenLimit))));
    shearLeft = -std::min(0, FloorDiv2(font.baseline - static_cast<int32_t>(std::clamp<int64_t>(b - 1 - run.y, -kPenLimit, kPenLimit))));
  }
  const int32_t bold = (style & kStyleBold) ? 1 : 0;
  // Only the part that can reach the canvas is kept: a hostile font or a very long run then
  // costs no more memory than the canvas itself.
  shape.left = std::max(l - shearLeft, clip.left);
  shape.top = std::max(t, clip.top);
  const int64_t right = std::min(r + shearRight + bold, clip.right);
  const int64_t bottom = std::min(b, clip.bottom);
  // A shape lying entirely outside the clip box becomes empty, and the shadow and edge passes skip
  // it.
  if (shape.left >= right || shape.top >= bottom) return RunShape{};
  shape.width = static_cast<int32_t>(right - shape.left);
  shape.height = static_cast<int32_t>(bottom - shape.top);
  shape.cov.assign(static_cast<size_t>(shape.width) * shape.height, 0);
  // put takes text coordinates. Rows and columns that fall outside the cut-down plane are dropped.
  const auto put = [&](int64_t x, int64_t y, uint8_t v) {
    int64_t sx = x;
    if (style & kStyleItalic) sx += FloorDiv2(font.baseline - static_cast<int32_t>(y - run.y));
    const int64_t j = y - shape.top;
    if (j < 0 || j >= shape.height) return;
    for (int32_t k = 0; k <= bold; ++k) {
      const int64_t i = sx + k - shape.left;
      if (i < 0 || i >= shape.width) continue;
      uint8_t& cell = shape.cov[static_cast<size_t>(j) * shape.width + i];
      cell = std::max(cell, v);
    }
  };
  // The kerning carry is reset so the second walk places glyphs at the same pens as the first.
  previous = 0;
  WalkGlyphs(face, run.text, encoding, antialias, previous, run.x, [&](const GlyphImage& g, int64_t pen) {
    for (int32_t y = 0; y < g.height; ++y) {
      for (int32_t x = 0; x < g.width; ++x) {
        if (uint8_t v = g.Coverage(x, y)) put(pen + g.offsetX + x, int64_t{run.y} + g.offsetY + y, v);
      }
    }
  });
  if (style & kStyleUnderlined) {
    for (int32_t y = 0; y < ulThick; ++y) {
      // The underline is drawn at full coverage across the run's whole advance, so it also passes
      // through the italic shear and the bold copy.
      for (int64_t x = run.x; x < int64_t{run.x} + run.width; ++x) put(x, int64_t{run.y} + ulTop + y, 255);
    }
  }
  return shape;
}

// The square dilation of a shape by e: coverages summed over the (2e+1)^2 window, clamped to
// 255. Sums are kept in 32 bits, so no edge width can overflow them.
RunShape Dilate(const RunShape& in, int32_t e) {
  RunShape out;
  // The output grows by e on every side. Output column x sums input columns x-2e..x, which are the
  // columns within e of it, since out.left is e to the left of in.left. For example, with e = 1
  // and in.width 3, output column 0 sums input column 0 alone, and column 4 sums input column 2
  // alone.
  out.left = in.left - e;
  out.top = in.top - e;
  out.width = in.width + 2 * e;
  out.height = in.height + 2 * e;
  const int32_t w = out.width, h = out.height;
  // The horizontal pass keeps the input height. The vertical pass below then grows the height the
  // same way.
  std::vector<uint32_t> rows(static_cast<size_t>(w) * in.height, 0);
  std::vector<uint32_t> prefix(static_cast<size_t>(in.width) + 1, 0);
  for (int32_t y = 0; y < in.height; ++y) {
    // Horizontal window sums through a running total.
    for (int32_t x = 0; x < in.width; ++x) prefix[x + 1] = prefix[x] + in.cov[static_cast<size_t>(y) * in.width + x];
    for (int32_t x = 0; x < w; ++x) {
      const int32_t a = std::clamp(x - 2 * e, 0, in.width);
      const int32_t b = std::clamp(x + 1, 0, in.width);
      rows[static_cast<size_t>(y) * w + x] = prefix[b] - prefix[a];
    }
  }
  out.cov.assign(static_cast<size_t>(w) * h, 0);
  std::vector<uint32_t> column(static_cast<size_t>(in.height) + 1, 0);
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t y = 0; y < in.height; ++y) column[y + 1] = column[y] + rows[static_cast<size_t>(y) * w + x];
    for (int32_t y = 0; y < h; ++y) {
      const int32_t a = std::clamp(y - 2 * e, 0, in.height);
      const int32_t b = std::clamp(y + 1, 0, in.height);
      // Saturating at 255 makes any window that touches enough ink fully covered, which gives a
      // solid outline rather than a blur.
      out.cov[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::min<uint32_t>(column[b] - column[a], 255));
    }
  }
  return out;
}

// Runs with none of these styles get no shape, and their bodies are drawn straight from the
// glyphs.
bool NeedsShape(const RunStyle& s) {
  return (s.style & (kStyleBold | kStyleItalic | kStyleUnderlined | kStyleShadow | kStyleEdge)) != 0;
}

}  // namespace

ErrorCode DrawTextLayout(const TextLayout& layout, const TextRequest& request, TextCanvas& canvas) {
  if (!canvas.pixels || !request.style.font || !request.style.font->face) return ERR_INTERNAL;
  FontRecord& font = *request.style.font;
  const bool antialias = (request.style.run.style & kStyleAntialias) != 0;
  // Asking for antialiasing from a font record that lacks it is refused before anything is
  // painted.
  if (antialias && !font.antialias) return ERR_ANTIALIAS;
  Painter painter(canvas);
  // Shapes are cut to the canvas grown by the widest edge and shadow that can reach into it.
  int64_t reach = 0;
  for (const TextRun& run : layout.runs) {
    reach = std::max<int64_t>(reach, int64_t{run.style.edgeSize} + run.style.shadowSize);
  }
  // Canvas pixel (0,0) is text coordinate (-originX, -originY), so the box is the canvas rectangle
  // in text coordinates, widened by reach.
  const ClipBox clip{-int64_t{canvas.originX} - reach, -int64_t{canvas.originY} - reach,
                     int64_t{canvas.pixels->width} - canvas.originX + reach,
                     int64_t{canvas.pixels->height} - canvas.originY + reach};
  std::vector<RunShape> shapes(layout.runs.size());
  for (size_t i = 0; i < layout.runs.size(); ++i) {
    if (NeedsShape(layout.runs[i].style)) shapes[i] = BuildShape(font, layout.runs[i], request.encoding, antialias, clip);
  }
  // Shadows under everything, then edges, then the bodies.
  for (size_t i = 0; i < layout.runs.size(); ++i) {
    const RunStyle& s = layout.runs[i].style;
    if (!(s.style & kStyleShadow) || shapes[i].cov.empty()) continue;
    int32_t dx = 0, dy = 0;
    ShadowOffset(s, dx, dy);
    // An edged run's shadow is cast by the dilated shape, so the shadow matches the outline rather
    // than the bare glyphs.
    const RunShape shape = (s.style & kStyleEdge) ? Dilate(shapes[i], s.edgeSize) : shapes[i];
    painter.PaintCoverage(shape.cov, shape.width, shape.height, shape.left + dx, shape.top + dy, s.shadowColor);
  }
  for (size_t i = 0; i < layout.runs.size(); ++i) {
    const RunStyle& s = layout.runs[i].style;
    if (!(s.style & kStyleEdge) || shapes[i].cov.empty()) continue;
    const RunShape shape = Dilate(shapes[i], s.edgeSize);
    painter.PaintCoverage(shape.cov, shape.width, shape.height, shape.left, shape.top, s.edgeColor);
  }
  for (size_t i = 0; i < layout.runs.size(); ++i) {
    const TextRun& run = layout.runs[i];
    const bool colorGlyphs = font.kind == FontKind::AmigaColor;
    uint32_t synthesisedStyle = 0;
    FontFace& face = StyleFace(font, run.style.style, synthesisedStyle);
    // synthesised is set only for the bold, italic and underline bits that StyleFace returns in
    // synthesisedStyle. Other styles leave the body on the direct glyph path.
    const bool synthesised = (synthesisedStyle & (kStyleBold | kStyleItalic | kStyleUnderlined)) != 0;
    // Non-colour fonts paint the prebuilt shape in the run colour. NeedsShape is true for any of
    // these bits, so the shape exists unless it was cut away.
    if (synthesised && !colorGlyphs) {
      const RunShape& shape = shapes[i];
      painter.PaintCoverage(shape.cov, shape.width, shape.height, shape.left, shape.top, run.style.color);
      continue;
    }
    uint32_t previous = 0;
    if (synthesised) {
      // Colour glyphs keep their colours: bold and italic move whole glyph pixels, and the
      // underline is a bar in the text colour.
      const int32_t bold = (synthesisedStyle & kStyleBold) ? 1 : 0;
      const bool italic = (synthesisedStyle & kStyleItalic) != 0;
      WalkGlyphs(face, run.text, request.encoding, antialias, previous, run.x,
                 [&](const GlyphImage& g, int64_t pen) {
                   for (int32_t y = 0; y < g.height; ++y) {
                     const int32_t row = g.offsetY + y;
                     // This uses the same shear formula as put in BuildShape, so colour glyphs
                     // slant the way shaped runs do.
                     const int32_t shift = italic ? FloorDiv2(font.baseline - row) : 0;
                     painter.PaintGlyphRow(g, y, pen + g.offsetX + shift, int64_t{run.y} + row, run.style.color);
                     if (bold) painter.PaintGlyphRow(g, y, pen + g.offsetX + shift + 1, int64_t{run.y} + row, run.style.color);
                   }
                 });
      if (synthesisedStyle & kStyleUnderlined) {
        int32_t top = 0, thickness = 0;
        UnderlineRows(font, top, thickness);
        // A negative run width is treated as 0, giving an empty bar.
        const std::vector<uint8_t> bar(static_cast<size_t>(std::max(run.width, 0)) * thickness, 255);
        painter.PaintCoverage(bar, std::max(run.width, 0), thickness, run.x, int64_t{run.y} + top, run.style.color);
      }
      continue;
    }
    // Without synthesis the glyphs are painted directly, and colour glyphs keep their own colours.
    WalkGlyphs(face, run.text, request.encoding, antialias, previous, run.x,
               [&](const GlyphImage& g, int64_t pen) {
                 painter.PaintGlyph(g, pen + g.offsetX, int64_t{run.y} + g.offsetY, run.style.color);
               });
  }
  return ERR_NONE;
}

ErrorCode RenderTextPicture(const TextLayout& layout, const TextRequest& request, gfx::Bitmap& out,
                            int32_t& originX, int32_t& originY) {
  // Cleared first, so every error return leaves an empty picture.
  out = gfx::Bitmap{};
  const bool antialias = (request.style.run.style & kStyleAntialias) != 0;
  if (antialias && request.style.font && !request.style.font->antialias) return ERR_ANTIALIAS;
  const int64_t width = int64_t{layout.boxRight} - layout.boxLeft;
  const int64_t height = int64_t{layout.boxBottom} - layout.boxTop;
  // Each side of the box must be 1..32767 pixels. An empty box also returns ERR_MEM.
  if (width < 1 || height < 1 || width > 32767 || height > 32767) return ERR_MEM;
  gfx::Bitmap picture;
  if (ErrorCode err = gfx::CreatePixelBuffer(static_cast<int32_t>(width), static_cast<int32_t>(height), picture.pixels)) {
    return err;
  }
  gfx::ClearPixelBuffer(*picture.pixels, false);
  TextCanvas canvas;
  canvas.pixels = picture.pixels.get();
  // A colour with a transparency byte needs the alpha plane as well.
  bool translucent = false;
  for (const TextRun& run : layout.runs) {
    const RunStyle& s = run.style;
    // A nonzero top byte in any colour that will be painted (text, or the shadow or edge when
    // enabled) marks it as translucent.
    translucent |= (s.color >> 24) != 0 || ((s.style & kStyleShadow) && (s.shadowColor >> 24)) ||
                   ((s.style & kStyleEdge) && (s.edgeColor >> 24));
  }
  // Translucent or antialiased output needs graded alpha; otherwise a one-bit mask records which
  // pixels were painted.
  if (antialias || translucent) {
    if (ErrorCode err = gfx::CreateAlphaPlane(canvas.pixels->width, canvas.pixels->height, true, picture.alpha)) return err;
    canvas.alpha = picture.alpha.get();
  } else {
    if (ErrorCode err = gfx::CreateMaskPlane(canvas.pixels->width, canvas.pixels->height, true, picture.mask)) return err;
    canvas.mask = picture.mask.get();
  }
  // Moves the box's top-left to pixel (0,0). For example, boxLeft -4 gives originX 4, so the text
  // origin lies 4 pixels into the picture.
  canvas.originX = -layout.boxLeft;
  canvas.originY = -layout.boxTop;
  if (ErrorCode err = DrawTextLayout(layout, request, canvas)) return err;
  // The origin is reported only once drawing has succeeded.
  originX = canvas.originX;
  originY = canvas.originY;
  out = std::move(picture);
  return ERR_NONE;
}

}  // namespace tembrovia::text
