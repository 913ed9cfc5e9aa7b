// The output view of a stack on a display that scales every layer (rather than the finished
// picture) to its window's size: per layer a scaled copy with its own pictures, kept until
// the layer changes, and composition of those copies at the scaled size. Text and shapes are
// drawn anew at the scale (their content's RenderScaled); pictures are transformed. Clip
// masks, shadows and borders are scaled with their layer.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gfx/bitmap/pixel_buffer.h"
#include "layers/compose.h"
#include "layers/layer.h"
#include "layers/layer_stack.h"

namespace tembrovia::layers {

class ScaledView {
 public:
  // The factors (output size / script size); a change drops every output view.
  void SetFactors(double fx, double fy);
  double FactorX() const { return fx_; }
  double FactorY() const { return fy_; }

  // A rectangle of the stack in output coordinates: every output pixel it touches.
  Rect ToOutput(const Rect& r) const;

  // A point of the stack on the output: multiplied by the factors and truncated.
  void PointToOutput(int32_t x, int32_t y, int32_t* ox, int32_t* oy) const;

  // Brings the output views up to date with the stack (order, positions, what changed).
  void Sync(const LayerStack& stack);
  // The output view of a layer of the stack after Sync, null when it could not be made.
  const Layer* ViewOf(const Layer* layer) const;
  Layer* ViewOf(const Layer* layer);
  // After Sync: the position of the topmost layer of the stack whose output view, as it is
  // shown, contains the stack point (x, y) taken to the output (PointToOutput). Hidden
  // layers count; 0 for none.
  int32_t LayerAt(const LayerStack& stack, int32_t x, int32_t y) const;

  // Recomposes the output of a stack rectangle into dst (outWidth x outHeight), with the
  // picture under the layers (width x height, may be null) scaled to the output. A new or
  // resized destination is recomposed whole. *outRect: the output rectangle done.
  void Compose(const LayerStack& stack, const gfx::PixelBuffer* background, int32_t width,
               int32_t height, gfx::PixelBuffer* dst, Rect rect, Rect* outRect = nullptr);

 private:
  struct Record {
    const Layer* origin = nullptr;
    uint32_t revision = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t partX = 0;
    int32_t partY = 0;
    int32_t frame = 0;
    LayerTransform transform;
    const void* picture = nullptr;  // the picture it was made from
    bool redrawn = false;           // drawn anew at the scale: placed by its centre
    std::shared_ptr<const gfx::MaskPlane> clipFrom;  // the clip mask the view's was scaled from
    Rect clipFromRect;
  };

  std::unique_ptr<Layer> MakeView(const Layer& origin, Record& record) const;
  void Place(const Layer& origin, Layer& view, Record& record) const;

  double fx_ = 1;
  double fy_ = 1;
  LayerStack views_;             // the output views, in the stack's order
  std::vector<Record> records_;  // one per view, same order
  std::unordered_map<const Layer*, size_t> index_;
  std::unique_ptr<gfx::PixelBuffer> background_;  // the scaled picture under the layers
  const gfx::PixelBuffer* lastTarget_ = nullptr;
  int32_t lastWidth_ = 0;
  int32_t lastHeight_ = 0;
};

}  // namespace tembrovia::layers
