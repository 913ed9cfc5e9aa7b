/*
 * Reads and applies the shared arguments of the brush commands: picture-loading options (a colour
 * key or an option table), gradients, save settings, scale sides and 0..255 levels.
 * ReadPictureRequest fills a PictureRequest that LoadBitmap then follows: it decodes the file or
 * takes it from the name cache, cuts out the requested part, reconciles the script's colour key
 * with the file's own transparency, and adds alpha. Decoded pictures stored under a cache name
 * live in ImageCache for the runtime, so later loads can reuse them by name.
 */
#include "lib/brush/picture_args.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "common/error_state.h"
#include "common/numeric_conversion.h"
#include "formats/picture_io.h"
#include "gfx/bitmap/argb.h"
#include "gfx/bitmap/planes.h"
#include "lib/brush/brush_data.h"
#include "lib/core/arguments.h"
#include "lib/core/option_fields.h"
#include "lib/display/display_attributes.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// Decoded pictures kept by name ("cache"), so that objects of one file decode it once.
struct ImageCache : LibraryData {
  // Written under request.cache and read under request.cachedLoad. Storing a name again replaces
  // the earlier picture, and the shared_ptr keeps a picture alive while a load still uses it.
  std::map<std::string, std::shared_ptr<formats::LoadedPicture>> pictures;
};

// An absent field leaves *value unchanged. A present field must lie in 0..1; NaN fails both
// comparisons and also gives ERR_WRONGUSAGE, with *value untouched.
ErrorCode OptFraction(VMState* state, int table, const char* name, double* value) {
  double v = *value;
  if (!OptFieldNumber(state, table, name, &v)) return ERR_NONE;
  if (!(v >= 0.0 && v <= 1.0)) return ERR_WRONGUSAGE;
  *value = v;
  return ERR_NONE;
}

// Without a part the whole w by h picture is used. A negative width or height means up to the
// right or bottom edge, and sizes are clipped to the picture: with w 100, x 90 and width 20, pw is
// min(20, 10) = 10. A width of 0 gives ERR_BADDIMENSIONS.
ErrorCode CutPart(const PictureRequest& r, int32_t w, int32_t h, PixelRect& part) {
  part = {0, 0, w, h};
  if (!r.part) return ERR_NONE;
  if (r.x < 0 || r.y < 0) return ERR_NEGCOORDS;
  if (r.x >= w || r.y >= h) return ERR_COORDSRANGE;
  const int32_t pw = r.width < 0 ? w - r.x : std::min(r.width, w - r.x);
  const int32_t ph = r.height < 0 ? h - r.y : std::min(r.height, h - r.y);
  if (pw < 1 || ph < 1) return ERR_BADDIMENSIONS;
  part = {r.x, r.y, pw, ph};
  return ERR_NONE;
}

}  // namespace

// A missing or Nil argument leaves request as it is. A number is a colour key: a negative one
// means none, otherwise the low 24 bits are kept, so $FF123456 becomes $123456. A table's negative
// transparency also leaves the previous key. The part, global-alpha and cache keys are read only
// when brushKeys is set, and any one of x, y, width or height turns on the part.
ErrorCode ReadPictureRequest(VMState* state, int i, bool brushKeys, PictureRequest& request) {
  if (IsNone(state, i) || IsNil(state, i)) return ERR_NONE;
  if (!IsTable(state, i)) {
    const double colour = CheckNumber(state, i);
    request.transparentColor = colour < 0 ? -1 : (TruncToLow32(colour) & 0xFFFFFF);
    return ERR_NONE;
  }
  double number = 0;
  if (OptFieldNumber(state, i, "transparency", &number) && number >= 0) {
    request.transparentColor = TruncToLow32(number) & 0xFFFFFF;
  }
  OptFieldFlag(state, i, "loadalpha", &request.loadAlpha);
  if (brushKeys) {
    if (OptFieldNumber(state, i, "globalalpha", &number)) {
      // globalAlpha is tested for presence rather than value, so 0 still counts as set.
      // Out-of-range numbers are clamped: 300 becomes 255 and -5 becomes 0.
      request.globalAlpha = std::clamp(TruncToInt32(number), 0, 255);
    }
    int32_t value = 0;
    if (OptFieldInteger(state, i, "x", &value)) request.part = true, request.x = value;
    if (OptFieldInteger(state, i, "y", &value)) request.part = true, request.y = value;
    if (OptFieldInteger(state, i, "width", &value)) request.part = true, request.width = value;
    if (OptFieldInteger(state, i, "height", &value)) request.part = true, request.height = value;
    OptFieldString(state, i, "cache", &request.cache);
    OptFieldString(state, i, "cachedload", &request.cachedLoad);
    OptFieldFlag(state, i, "cachealpha", &request.cacheAlpha);
  }
  // A colour-key mask and alpha exclude each other.
  if ((request.loadAlpha || request.globalAlpha) && request.transparentColor >= 0) {
    return ERR_MASKNALPHA;
  }
  return ERR_NONE;
}

ErrorCode LoadBitmap(VMState* state, const std::string& name, const PictureRequest& request,
                     gfx::Bitmap& out, int64_t* key, std::vector<uint32_t>* palette) {
  ImageCache& cache = Runtime(state).Data<ImageCache>();
  std::shared_ptr<formats::LoadedPicture> picture;
  // A cachedLoad name that was never stored is ERR_CACHEERROR; otherwise the file is decoded and
  // stored only when a cache name was given.
  if (!request.cachedLoad.empty()) {
    auto found = cache.pictures.find(request.cachedLoad);
    if (found == cache.pictures.end()) return ERR_CACHEERROR;
    picture = found->second;
  } else {
    picture = std::make_shared<formats::LoadedPicture>();
    formats::LoadOptions options;
    options.transparency = request.transparentColor >= 0;
    if (ErrorCode e = formats::LoadPicture(name, options, *picture)) return e;
    if (!request.cache.empty()) cache.pictures[request.cache] = picture;
  }
  const gfx::PixelBuffer& pixels = *picture->pixels;
  PixelRect part;
  if (ErrorCode e = CutPart(request, pixels.width, pixels.height, part)) return e;
  int32_t stride = pixels.PixelsPerRow();
  // The span runs from the part's top-left to its bottom-right pixel: stride × (height − 1) +
  // width words. For example, a stride of 100 and a 10×5 part give 410 words.
  std::span<const uint32_t> words(
      pixels.Row(part.y) + part.x, static_cast<size_t>(stride) * (part.height - 1) + part.width);
  int64_t colourKey = request.transparentColor;
  std::vector<uint32_t> keyed;
  // The file brings its own transparency and the script asked for a key or the file's
  // transparency: with no key of its own the file's key is used, and a different key recolours the
  // file's key pixels in a tightly packed copy, hence stride = part.width.
  if (picture->keyIsOwnTransparency && (colourKey >= 0 || request.fileTransparency)) {
    // The file's transparent pixels stay transparent beside the script's key: they take its
    // colour, so the one key masks both.
    if (colourKey < 0) {
      colourKey = picture->keyColour;
    } else if (colourKey != picture->keyColour) {
      keyed = formats::ReplaceKeyColour(words, part.width, part.height, stride,
                                        static_cast<uint32_t>(picture->keyColour),
                                        static_cast<uint32_t>(colourKey));
      words = keyed;
      stride = part.width;
    }
  } else if (picture->keyIsOwnTransparency) {
    // Shown opaque: the transparent pixels in the file's own colour for them.
    if (picture->ownTransparentColour != static_cast<uint32_t>(picture->keyColour)) {
      keyed = formats::ReplaceKeyColour(words, part.width, part.height, stride,
                                        static_cast<uint32_t>(picture->keyColour),
                                        picture->ownTransparentColour);
      words = keyed;
      stride = part.width;
    }
  } else if (colourKey >= 0 && picture->keyColour >= 0) {
    colourKey = picture->keyColour;  // the key an ILBM names for the one asked for
  }
  gfx::Bitmap bitmap;
  if (ErrorCode e = gfx::ImportARGB(words, part.width, part.height, stride, colourKey, bitmap)) {
    return e;
  }
  // Alpha from the cache is kept with cachealpha; copying works row by row because the part need
  // not start at column 0.
  const bool keepAlpha = request.loadAlpha || (request.cacheAlpha && !request.cachedLoad.empty());
  if (keepAlpha && picture->alpha) {
    if (ErrorCode e = gfx::CreateAlphaPlane(part.width, part.height, true, bitmap.alpha)) return e;
    for (int32_t y = 0; y < part.height; ++y) {
      std::memcpy(bitmap.alpha->Row(y), picture->alpha->Row(part.y + y) + part.x, part.width);
    }
  }
  // A global alpha scales an existing alpha plane or fills a new one with the level (the row
  // padding too), and any mask is dropped.
  if (request.globalAlpha) {
    if (bitmap.alpha) {
      gfx::ScaleAlpha(*bitmap.alpha, *bitmap.alpha, *request.globalAlpha);
    } else {
      if (ErrorCode e = gfx::CreateAlphaPlane(part.width, part.height, true, bitmap.alpha)) return e;
      for (int32_t y = 0; y < part.height; ++y) {
        std::memset(bitmap.alpha->Row(y), *request.globalAlpha, bitmap.alpha->bytesPerRow);
      }
    }
    bitmap.mask.reset();
  }
  // palette and key are optional outputs. out is assigned only on success, so every error path
  // leaves it untouched.
  if (palette) *palette = picture->palette;
  if (key) *key = colourKey;
  out = std::move(bitmap);
  return ERR_NONE;
}

// Reads up to seven arguments from first: style, start colour, end colour, width, height, angle,
// table. The colours are cut to 24 bits, and a Nil or missing width or height takes the default.
ErrorCode ReadGradientArgs(VMState* state, int first, int32_t defaultWidth,
                           int32_t defaultHeight, gfx::Gradient& g, int32_t& width,
                           int32_t& height) {
  const int32_t style = CheckInteger(state, first);
  if (style < gfx::kGradientLinear || style > gfx::kGradientConical) return ERR_WRONGUSAGE;
  g.style = style;
  g.startColor = TruncToLow32(CheckNumber(state, first + 1)) & 0xFFFFFF;
  g.endColor = TruncToLow32(CheckNumber(state, first + 2)) & 0xFFFFFF;
  width = IsNone(state, first + 3) || IsNil(state, first + 3) ? defaultWidth
                                                              : CheckInteger(state, first + 3);
  height = IsNone(state, first + 4) || IsNil(state, first + 4) ? defaultHeight
                                                               : CheckInteger(state, first + 4);
  g.angle = OptNumber(state, first + 5, 0);
  const int table = first + 6;
  if (!IsNone(state, table) && !IsNil(state, table)) {
    CheckTable(state, table);
    // Centre, balance and border apply only to radial and conical gradients, each as a fraction
    // 0..1.
    if (style != gfx::kGradientLinear) {
      for (auto [key, field] : {std::pair{"centerx", &g.centerX}, {"centery", &g.centerY},
                                {"balance", &g.balance}, {"border", &g.border}}) {
        if (ErrorCode e = OptFraction(state, table, key, field)) return e;
      }
    }
    // The colors field is pushed for inspection and popped on every path before returning, so the
    // stack stays balanced. A colors field that is neither a table nor Nil is ERR_TABEXPECTED.
    GetField(state, table, "colors");
    if (IsTable(state, -1)) {
      const ErrorCode e = ReadStopsOnTop(state, g);
      Pop(state, 1);
      if (e) return e;
    } else {
      const bool bad = !IsNil(state, -1);
      Pop(state, 1);
      if (bad) return ERR_TABEXPECTED;
    }
  }
  // The size is checked last, so argument errors above take precedence.
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  return ERR_NONE;
}

// Accepts a table or a bare number as the quality. The ranges (quality 0..100, colours 2..256) are
// checked on the result, incoming defaults included.
ErrorCode ReadSaveSettings(VMState* state, int i, formats::SaveSettings& settings) {
  if (IsTable(state, i)) {
    int32_t value = 0;
    if (OptFieldInteger(state, i, "quality", &value)) settings.quality = value;
    if (OptFieldInteger(state, i, "colors", &value)) settings.colours = value;
    OptFieldFlag(state, i, "dither", &settings.dither);
  } else if (!IsNone(state, i) && !IsNil(state, i)) {
    settings.quality = CheckInteger(state, i);
  }
  if (settings.quality < 0 || settings.quality > 100 || settings.colours < 2 ||
      settings.colours > 256) {
    return ERR_WRONGUSAGE;
  }
  return ERR_NONE;
}

void CurrentPictureSize(VMState* state, int32_t& width, int32_t& height) {
  // The fallback size when there is no current display.
  width = 640;
  height = 480;
  if (const gfx::Display* display = CurrentDisplay(state)) {
    width = display->width;
    height = display->height;
  }
}

int32_t ReadScaleSide(VMState* state, int i, int32_t current) {
  constexpr int32_t kKeepAspect = 100000;
  // The number 100000 (after truncation) marks a side that keeps the aspect ratio and returns -1;
  // any other value is a size or a percentage of current.
  if (Type(state, i) == TagNumber && TruncToInt32(ToNumber(state, i)) == kKeepAspect) return -1;
  return TruncToInt32(CheckNumberOrPercent(state, i, current, true).value);
}

// Scales other by thisSource / otherSource and rounds half up: other 100, otherSource 300 and
// thisSource 200 give 66.67 + 0.5, floored to 67.
int32_t FollowAspect(int32_t other, int32_t otherSource, int32_t thisSource) {
  return static_cast<int32_t>(
      std::floor(static_cast<double>(other) * thisSource / otherSource + 0.5));
}

// A level 0..255 or a percentage of 255, truncated and then clamped: 50% gives 127.5, then 127,
// and 300 gives 255.
int32_t CheckLevel(VMState* state, int i) {
  const NumberOrPercent level = CheckNumberOrPercent(state, i, 255.0, false);
  return std::clamp(TruncToInt32(level.value), 0, 255);
}

}  // namespace tembrovia
