// One layer of a BGPic: what it shows (an object of the script, or content of its own such as
// a rendered shape), where, and with which style; plus the pictures made from it and kept
// until a change makes them stale. The stack of layers is layer_stack.h; composition is
// compose.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/bitmap/transform.h"
#include "platform/pixel_rect.h"

namespace tembrovia::layers {

using Rect = PixelRect;

struct Layer;

// Layer types: the object-type numbers.
enum LayerType : int32_t {
  kLayerBrush = 3,
  kLayerAnim = 4,
  kLayerNoObject = 7,
  kLayerTextObject = 8,
  kLayerTextOut = 9,
  kLayerPrint = 11,
  kLayerBrushPart = 12,
  kLayerBgPicPart = 13,
  kLayerBox = 14,
  kLayerCircle = 15,
  kLayerEllipse = 16,
  kLayerLine = 17,
  kLayerPolygon = 27,
  kLayerArc = 31,
  kLayerSprite = 32,
  kLayerVectorPath = 49,
  kLayerVideo = 50,
};

// The name DumpLayers prints for an object-type number ("BRUSH", "X" for 46..48, "" for 0
// and numbers past the table).
std::string_view ObjectTypeName(int32_t type);

// What the engine knows of each type of layer. A type that another subsystem brings adds a
// row here and supplies its pictures through LayerSource or LayerContent.
enum LayerKindFlag : uint32_t {
  kKindObject = 0x1,     // shows an object of the script (LayerSource)
  kKindContent = 0x2,    // renders its own picture (LayerContent)
  kKindShape = 0x4,      // a drawing primitive: the border may replace the body
  kKindText = 0x8,       // text: dilated borders
  kKindPart = 0x10,      // a rectangle of its object (part offsets)
  kKindFrames = 0x20,    // frames of an anim
  kKindRedraw = 0x40,    // vector-like: drawn anew at a display's scale, not stretched
};

struct LayerKind {
  int32_t type;
  uint32_t flags;
};

// The row of a layer type, or null for a type no layer has.
const LayerKind* FindLayerKind(int32_t type);

// The picture of an object a layer shows. The binding that made the layer implements it (and
// keeps the object's in-use count while the source lives); the engine asks for the picture
// every time it needs one, so a picture that changed is seen.
class LayerSource {
 public:
  virtual ~LayerSource() = default;
  // The picture (for anims the frame `frame`, 0-based); null when the object is gone.
  virtual const gfx::Bitmap* Picture(int32_t frame) const = 0;
  virtual int32_t FrameCount() const { return 1; }
  // The picture drawn anew at fx x fy times the size it has for `layer` (text objects);
  // ERR_WRONGUSAGE when the object cannot be, and its picture is then scaled instead.
  virtual ErrorCode RenderScaled(const Layer& /*layer*/, double /*fx*/, double /*fy*/,
                                 gfx::Bitmap& /*out*/) const {
    return ERR_WRONGUSAGE;
  }
  int32_t number = 0;           // the object's identity as scripts name it
  const void* handle = nullptr;
};

// Content a layer renders itself (shapes, text): it makes the picture and knows how to copy
// itself when a layer is rebuilt.
class LayerContent {
 public:
  virtual ~LayerContent() = default;
  virtual std::unique_ptr<LayerContent> Clone() const = 0;
  // True when a border of this colour already shows the whole body (a plain shape of the
  // same colour): the body is then not drawn.
  virtual bool BorderHidesBody(uint32_t /*borderColor*/) const { return false; }
  // The picture drawn anew at fx x fy times the size of `layer`'s content picture, for a
  // display that scales each layer (sharp text and shapes rather than stretched pixels).
  // ERR_WRONGUSAGE when this content cannot be: its picture is then scaled instead.
  virtual ErrorCode RenderScaled(const Layer& /*layer*/, double /*fx*/, double /*fy*/,
                                 gfx::Bitmap& /*out*/) const {
    return ERR_WRONGUSAGE;
  }
};

// Per-layer data another library keeps (the script's object data): freed with the layer.
class LayerAttachment {
 public:
  virtual ~LayerAttachment() = default;
};

// --- Filters ---
constexpr int32_t kFilterCount = 20;
constexpr int32_t kFilterMaxArgs = 5;

enum FilterSlotIndex : int32_t {
  kFilterBlur, kFilterCharcoal, kFilterContrast, kFilterEdge, kFilterEmboss, kFilterGamma,
  kFilterGrayscale, kFilterInvert, kFilterModulate, kFilterMonochrome, kFilterOilPaint,
  kFilterPixelate, kFilterSepiaTone, kFilterSharpen, kFilterSolarize, kFilterSwirl,
  kFilterTint, kFilterWaterRipple, kFilterXFlip, kFilterYFlip,
};

enum class FilterArg : char { kInteger = 'I', kLevel = 'L', kReal = 'R' };

struct FilterInfo {
  const char* name;
  const char* args;  // one FilterArg letter per argument
  std::array<double, kFilterMaxArgs> defaults;
};

// The 20 filters in slot order.
const FilterInfo& FilterAt(int32_t slot);
// The slot of a filter name (case-insensitive), -1 when there is none.
int32_t FindFilter(std::string_view name);

struct FilterSlot {
  bool enabled = false;
  uint8_t priority = 0;
  std::array<int32_t, kFilterMaxArgs> ints{};
  std::array<double, kFilterMaxArgs> reals{};
  bool operator==(const FilterSlot&) const = default;
};

// A slot with the filter's default arguments, not enabled.
FilterSlot DefaultFilterSlot(int32_t slot);

// --- Style ---
struct ShadowStyle {
  bool on = false;
  uint32_t color = 0x80000000;  // 0xTTRRGGBB
  int32_t size = 4;
  int32_t dir = 3;  // 0..7 north, north-east ... north-west
  double radius = 5;
  double sigma = 5.0 / 3;
  int32_t fade = 0;  // 0: no fading; v > 0 scales the opacity by (v - 1) / 255
  bool operator==(const ShadowStyle&) const = default;
};

struct BorderStyle {
  bool on = false;
  uint32_t color = 0;
  int32_t size = 2;
  int32_t fade = 0;
  bool operator==(const BorderStyle&) const = default;
};

struct LayerTransform {
  double scaleX = 1;
  double scaleY = 1;
  int32_t width = 0;   // absolute size, 0 = not set
  int32_t height = 0;
  double rotate = 0;   // degrees, 0..360
  gfx::Matrix2 matrix;
  bool matrixSet = false;
  bool smooth = false;
  bool operator==(const LayerTransform& o) const {
    return scaleX == o.scaleX && scaleY == o.scaleY && width == o.width && height == o.height &&
           rotate == o.rotate && matrixSet == o.matrixSet && smooth == o.smooth &&
           matrix.m0 == o.matrix.m0 && matrix.m1 == o.matrix.m1 && matrix.m2 == o.matrix.m2 &&
           matrix.m3 == o.matrix.m3;
  }
};

// The matrix composition uses for a content of width x height (the user matrix, else scale
// and rotation). Identity when nothing is set.
gfx::Matrix2 EffectiveMatrix(const LayerTransform& t, int32_t width, int32_t height);
bool IsIdentity(const gfx::Matrix2& m);
// A matrix that can be applied: finite entries and a determinant that is not 0.
bool IsUsableMatrix(const gfx::Matrix2& m);

struct LayerStyle {
  int32_t transparency = 0;  // 0 opaque .. 255
  int32_t tint = 0;          // 0..255
  uint32_t tintColor = 0xFFFFFF;
  ShadowStyle shadow;
  BorderStyle border;
  std::array<FilterSlot, kFilterCount> filters = DefaultFilters();

  static std::array<FilterSlot, kFilterCount> DefaultFilters();
  bool AnyFilter() const;
  // Pixelate, swirl, water ripple and the flips change the shape.
  bool GeometryFilter() const;
};

// A value no layer has had yet.
uint32_t NextLayerRevision();

struct Layer {
  int32_t type = kLayerNoObject;
  std::shared_ptr<LayerSource> source;     // null for layers with their own content
  std::unique_ptr<LayerContent> content;   // shapes, text
  int32_t undoNumber = 0;                  // what Undo matches (the source at creation)
  const void* undoHandle = nullptr;
  bool hidden = false;
  bool pending = false;       // added while its BGPic is selected for layer work
  bool inTransition = false;
  // Changes whenever pictures made from the layer go stale, and differs between layers, so
  // that copies made from it (the scaled output view) know when to be made again.
  uint32_t revision = NextLayerRevision();
  std::string name;
  LayerTransform transform;
  double anchorX = 0;
  double anchorY = 0;
  LayerStyle style;
  std::unique_ptr<LayerAttachment> attachment;
  bool asyncDraw = false;     // attached to an asynchronous draw object

  // Position and size (script view): x, y is the anchor point; width x height the content.
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t partX = 0;  // parts: the rectangle's corner inside the object's picture
  int32_t partY = 0;
  int32_t frame = 0;  // anims: the frame shown, 0-based

  // Clip region: composition keeps the layer inside it (and inside the mask when it has one).
  int32_t clipRegion = -1;
  Rect clipRect;
  std::shared_ptr<const gfx::MaskPlane> clipMask;  // in the clip rectangle's coordinates
  bool noClipTransform = false;

  // Pictures (content: own pictures of content layers and private copies).
  gfx::Bitmap contentImage;
  gfx::Bitmap transformedImage;
  gfx::Bitmap filteredImage;
  gfx::Bitmap borderImage;
  gfx::Bitmap shadowImage;   // pixels of the shadow colour with the coverage as alpha
  int32_t drawnWidth = 0;    // after the transform
  int32_t drawnHeight = 0;

  // Output views of a display that scales each layer (scaled_view.h): the display's factors,
  // which scale the shadow's shift, and the rectangle the view may draw in (where a change of
  // its layer is refreshed; empty: no limit).
  double viewScaleX = 1;
  double viewScaleY = 1;
  Rect bounds;

  // The top-left corner after the anchor.
  int32_t Left() const;
  int32_t Top() const;
  // The rectangle the body occupies.
  Rect BodyRect() const { return {Left(), Top(), drawnWidth, drawnHeight}; }
  // The border's rectangle (the body grown by the border size) and the shadow's.
  Rect BorderRect() const;
  Rect ShadowRect() const;
  // Body, shadow and border together: what a change of the layer makes stale.
  Rect Region() const;
  // The body as it is shown: cut to the bounds of an output view.
  Rect ShownRect() const;

  // Drops the pictures that depend on what changed.
  void DropTransformed();   // content, transform: everything made from the content
  void DropFiltered();
  void DropDecorations();   // shadow and border
};

// The union of two rectangles (an empty one adds nothing).
Rect UnionRect(const Rect& a, const Rect& b);

}  // namespace tembrovia::layers
