// Arguments that brushes and BGPics read alike: the picture-load options, the gradient of
// CreateGradientBrush/-BGPic with its extra table, the texture arguments, and the loading of
// a picture file into a Bitmap (with the named image cache the preload uses).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/codecs.h"
#include "gfx/bgpic/fill.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "vm/api.h"

namespace tembrovia {

struct PictureRequest {
  int64_t transparentColor = -1;
  bool loadAlpha = false;
  std::optional<int32_t> globalAlpha;  // 0..255
  bool part = false;                   // "x", "y", "width", "height" given
  int32_t x = 0, y = 0, width = -1, height = -1;
  std::string cache, cachedLoad;
  bool cacheAlpha = false;
  // Whether transparency the file marks itself (a GIF's transparent index) is kept without a
  // colour key: brushes keep it; a BGPic only over a fill, since its window cannot show what
  // lies beneath it.
  bool fileTransparency = true;
};

// Argument i: a transparent colour, or a table of the keys of LoadBrush (brushKeys) or
// LoadBGPic. ERR_MASKNALPHA for an alpha request beside a colour key.
ErrorCode ReadPictureRequest(VMState* state, int i, bool brushKeys, PictureRequest& request);

// Loads the file into `out` (palette: the file's 256 entries for paletted sources). A GIF's
// transparent pixels are masked when a colour key is requested (they take its colour and the
// key masks them and the pixels of that colour) or `fileTransparency` is set; with a colour key
// requested, the key an ILBM names (its transparent colour, palette entry 0 of one plane)
// takes its place. `key` receives the key used (-1: none). The part
// rectangle: ERR_NEGCOORDS, ERR_COORDSRANGE, cut to the picture. ERR_CACHEERROR for an
// unknown cached name; the load errors of the readers.
ErrorCode LoadBitmap(VMState* state, const std::string& name, const PictureRequest& request,
                     gfx::Bitmap& out, int64_t* key = nullptr,
                     std::vector<uint32_t>* palette = nullptr);

// CreateGradientBrush/-BGPic from argument `first` on: style, start colour, end colour,
// optional width, height (defaults given), angle, table {"centerx", "centery", "balance",
// "border", "colors"}. ERR_WRONGUSAGE for an unknown style or a fraction outside 0..1,
// ERR_BADDIMENSIONS for sizes below 1.
ErrorCode ReadGradientArgs(VMState* state, int first, int32_t defaultWidth,
                           int32_t defaultHeight, gfx::Gradient& g, int32_t& width,
                           int32_t& height);

// The encoder settings of SaveBrush and SaveSnapshot at argument i: a table {"quality",
// "colors", "dither"} or a quality number. ERR_WRONGUSAGE for a quality outside 0..100 or
// colours outside 2..256.
ErrorCode ReadSaveSettings(VMState* state, int i, formats::SaveSettings& settings);

// The size of the current display's BGPic (640 x 480 without a display).
void CurrentPictureSize(VMState* state, int32_t& width, int32_t& height);

// One side of ScaleBrush/ScaleBGPic: pixels, a percentage of `current`, or -1 for
// #KEEPASPRAT; FollowAspect gives that side from the other one and the source sides,
// rounded half up.
int32_t ReadScaleSide(VMState* state, int i, int32_t current);
int32_t FollowAspect(int32_t other, int32_t otherSource, int32_t thisSource);

// A transparency argument of the percentage kind: 0..255 or "n%" of 255.
int32_t CheckLevel(VMState* state, int i);

}  // namespace tembrovia
