// The layers of one BGPic, bottom first. A layer's position is its 1-based index from the
// bottom. The stack is owned by its BGPic (as the BGPic's attachment) and freed with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gfx/bgpic/bgpic.h"
#include "layers/layer.h"

namespace tembrovia::layers {

class ScaledView;

class LayerStack : public gfx::BGPicAttachment {
 public:
  LayerStack();
  ~LayerStack() override;

  // The stack of a BGPic, made on first use (null when make is false and there is none).
  static LayerStack* Of(gfx::BGPic& bgpic, bool make);

  int32_t Count() const { return static_cast<int32_t>(layers_.size()); }
  // Position 1..Count, else null.
  Layer* At(int32_t position) const;
  // 0 when the layer is not in this stack.
  int32_t PositionOf(const Layer* layer) const;
  const std::vector<std::unique_ptr<Layer>>& layers() const { return layers_; }

  // The lowest layer with this name (case-insensitive); null for none or an empty name.
  Layer* FindName(std::string_view name) const;
  int32_t FindNamePosition(std::string_view name) const;

  // Inserts so that the layer gets `position`: -1, 0 or past the top append, 1 is the
  // bottom. ERR_NAMEUSED when its name is taken (the layer is not added).
  ErrorCode Insert(std::unique_ptr<Layer> layer, int32_t position);
  // Takes the layer at position out of the stack (null for a bad position).
  std::unique_ptr<Layer> Take(int32_t position);
  // Puts a layer in the place of the one at position, which is returned.
  std::unique_ptr<Layer> Replace(int32_t position, std::unique_ptr<Layer> layer);
  // Exchanges two positions.
  void Swap(int32_t a, int32_t b);
  // Moves the layer at `from` so that its position becomes target (1 bottom; 0 or past the
  // top: top). False when nothing moved.
  bool MoveTo(int32_t from, int32_t target);

  // The topmost layer whose body (hidden layers included) contains the point; 0 for none.
  int32_t LayerAt(int32_t x, int32_t y) const;

  // Set by every change; the display reads and clears it.
  bool changed = false;

  // While the BGPic is on a display, the picture under the layers (the display's copy of the
  // BGPic's picture with what was drawn into it before layers were on).
  std::unique_ptr<gfx::PixelBuffer> background;

  // On a display that scales each layer: the scaled copies of the layers (scaled_view.h).
  std::unique_ptr<ScaledView> output;

 private:
  std::vector<std::unique_ptr<Layer>> layers_;
};

}  // namespace tembrovia::layers
