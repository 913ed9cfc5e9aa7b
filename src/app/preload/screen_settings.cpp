/*
 * Copies display 1's screen mode and size into the display system's settings and translates the
 * back-fill configuration into a fill description, adding the picture details for texture and
 * picture back-fills.
 */
#include "app/preload/screen_settings.h"

namespace tembrovia {

gfx::ScreenSettings ScreenSettingsFrom(const DisplayConfig& display) {
  gfx::ScreenSettings settings;
  settings.mode = display.mode;
  settings.screenWidth = display.screenWidth;
  settings.screenHeight = display.screenHeight;
  const BackfillConfig& backfill = display.backfill;
  gfx::FillDescription& fill = settings.backfill;
  // Unset colours are black; without a back-fill the backdrop is black too.
  const uint32_t start = backfill.startColor < 0 ? 0 : backfill.startColor & 0xFFFFFF;
  const uint32_t end = backfill.endColor < 0 ? 0 : backfill.endColor & 0xFFFFFF;
  switch (backfill.mode) {
    case kBackfillGradient:
      fill.style = gfx::kFillGradient;
      fill.gradient.startColor = start;
      fill.gradient.endColor = end;
      break;
    case kBackfillTexture:
      fill.style = gfx::kFillTexture;
      // The brush id goes both to the fill and to the picture entry that supplies the brush's
      // image.
      fill.textureBrush = backfill.brushId;
      settings.backfillPicture.file = backfill.imageFile;
      settings.backfillPicture.brushId = backfill.brushId;
      break;
    default:
      // Colour, and the picture back-fill's colour behind the picture.
      fill.style = gfx::kFillColor;
      fill.color = start;
      break;
  }
  // The picture mode has already taken the default case for its colour fill; here it also gets
  // single placement, position, transparency and scale.
  if (backfill.mode == kBackfillPicture) {
    gfx::BackfillPicture& picture = settings.backfillPicture;
    picture.single = true;
    picture.file = backfill.imageFile;
    picture.brushId = backfill.brushId;
    picture.x = backfill.pictureX;
    picture.y = backfill.pictureY;
    picture.transparentColor = backfill.transparentColor;
    picture.scale = backfill.scalePicture;
  }
  return settings;
}

}  // namespace tembrovia
