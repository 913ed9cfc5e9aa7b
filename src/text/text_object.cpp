/*
 * Renders a text object's stored request into a picture at a given scale and rotation. When the
 * request still lacks its word-wrap or tab table, a first layout at the font's own size fills
 * them. A copy of the request is then laid out again and drawn flat into a picture; for a scalable
 * font the font record and the copy are scaled first. Any scale not already applied, or an angle
 * that is not a multiple of 360, is then applied to that flat picture by one 2x2 matrix transform.
 * ScaleGuard resets the font to scale 1 on every exit from the rendering block, including error
 * returns.
 */
#include "text/text_object.h"

#include <cmath>
#include <numbers>

#include "gfx/bitmap/transform.h"
#include "text/text_cursor.h"
#include "text/text_render.h"

namespace tembrovia::text {
namespace {

// Puts the font back to its own scale however the rendering ends.
struct ScaleGuard {
  FontRecord& font;
  ~ScaleGuard() { font.SetScale(1.0, 1.0); }
};

}  // namespace

ErrorCode RenderTextObject(TextRequest& request, const ConstantLookup& lookup, double scaleX,
                           double scaleY, double angle, bool smooth, TextPicture& out) {
  out = TextPicture{};
  // Written as !(scale > 0) so that a NaN scale fails too. A non-finite angle is refused because
  // fmod below would turn it into NaN.
  if (!(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX) || !std::isfinite(scaleY) || !std::isfinite(angle)) {
    return ERR_WRONGUSAGE;
  }
  if (!request.style.font || !request.style.font->face) return ERR_INTERNAL;
  FontRecord& font = *request.style.font;
  TextLayout layout;
  // The first layout at the font's own size fixes the lines.
  if (!request.haveWordWrapTable || !request.haveTabTable) {
    if (ErrorCode err = LayoutText(request, lookup, layout)) return err;
  }
  const bool rescale = font.scalable && (scaleX != 1.0 || scaleY != 1.0);
  TextPicture flat;
  {
    ScaleGuard guard{font};
    // The scaled sizes go into a copy, so the stored request keeps the font's own size while
    // sharing the tables filled above.
    TextRequest scaled = request;
    if (rescale) {
      if (ErrorCode err = font.SetScale(scaleX, scaleY)) return err;
      ScaleRequest(scaled, scaleX);
    }
    if (ErrorCode err = LayoutText(scaled, lookup, layout)) return err;
    if (ErrorCode err = RenderTextPicture(layout, scaled, flat.picture, flat.originX, flat.originY)) return err;
  }
  // This is the scale still left for the transform. It is 1 when the glyphs were already drawn at
  // the scale, and the full scale for bitmap and system fonts.
  const double mx = rescale ? 1.0 : scaleX;
  const double my = rescale ? 1.0 : scaleY;
  if (mx == 1.0 && my == 1.0 && std::fmod(angle, 360.0) == 0.0) {
    out = std::move(flat);
    return ERR_NONE;
  }
  // The matrix of RotateBrush: t = 360 - (angle mod 360) degrees.
  const double t = (360.0 - std::fmod(angle, 360.0)) * std::numbers::pi / 180.0;
  const gfx::Matrix2 matrix{mx * std::cos(t), mx * std::sin(t), -my * std::sin(t), my * std::cos(t)};
  gfx::ScaleSource source;
  source.pixels = flat.picture.pixels.get();
  source.mask = flat.picture.mask.get();
  source.alpha = flat.picture.alpha.get();
  source.width = flat.picture.Width();
  source.height = flat.picture.Height();
  if (ErrorCode err = gfx::TransformBitmap(source, matrix, smooth, out.picture)) return err;
  // The origin follows only the scale part, not the rotation. For example, an originX of 10 with
  // mx 2 gives 20.
  out.originX = static_cast<int32_t>(std::lround(flat.originX * mx));
  out.originY = static_cast<int32_t>(std::lround(flat.originY * my));
  return ERR_NONE;
}

}  // namespace tembrovia::text
