/*
 * Keeps a BGPic's layers as an owned vector, bottom first, addressed by 1-based positions.
 * Out-of-range positions give null, 0, false or no change rather than failing. Every call that
 * changes the order or the contents sets `changed`, which the display reads. Names are matched
 * without regard to Latin-1 case.
 */
#include "layers/layer_stack.h"

#include <algorithm>

#include "common/latin1_case.h"
#include "layers/scaled_view.h"

namespace tembrovia::layers {

LayerStack::LayerStack() = default;
LayerStack::~LayerStack() = default;

// An attachment of another kind fails the dynamic_cast; with make true it is then replaced by a
// new empty stack.
LayerStack* LayerStack::Of(gfx::BGPic& bgpic, bool make) {
  if (auto* stack = dynamic_cast<LayerStack*>(bgpic.layers.get())) return stack;
  if (!make) return nullptr;
  bgpic.layers = std::make_unique<LayerStack>();
  return static_cast<LayerStack*>(bgpic.layers.get());
}

Layer* LayerStack::At(int32_t position) const {
  if (position < 1 || position > Count()) return nullptr;
  return layers_[position - 1].get();
}

int32_t LayerStack::PositionOf(const Layer* layer) const {
  for (size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i].get() == layer) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

int32_t LayerStack::FindNamePosition(std::string_view name) const {
  if (name.empty()) return 0;
  for (size_t i = 0; i < layers_.size(); ++i) {
    if (Latin1EqualNoCase(layers_[i]->name, name)) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

Layer* LayerStack::FindName(std::string_view name) const { return At(FindNamePosition(name)); }

ErrorCode LayerStack::Insert(std::unique_ptr<Layer> layer, int32_t position) {
  // The layer is passed by value, so on ERR_NAMEUSED it is destroyed when this returns. Unnamed
  // layers are never checked for duplicates.
  if (!layer->name.empty() && FindName(layer->name)) return ERR_NAMEUSED;
  const int32_t count = Count();
  // Example with 3 layers: position 0, -1 or 4 inserts at index 3 (position 4); position 2 inserts
  // at index 1.
  const size_t at = (position < 1 || position > count) ? layers_.size() : size_t(position - 1);
  layers_.insert(layers_.begin() + static_cast<ptrdiff_t>(at), std::move(layer));
  changed = true;
  return ERR_NONE;
}

std::unique_ptr<Layer> LayerStack::Take(int32_t position) {
  if (position < 1 || position > Count()) return nullptr;
  std::unique_ptr<Layer> layer = std::move(layers_[position - 1]);
  layers_.erase(layers_.begin() + (position - 1));
  changed = true;
  return layer;
}

std::unique_ptr<Layer> LayerStack::Replace(int32_t position, std::unique_ptr<Layer> layer) {
  if (position < 1 || position > Count()) return nullptr;
  std::swap(layers_[position - 1], layer);
  changed = true;
  return layer;
}

void LayerStack::Swap(int32_t a, int32_t b) {
  if (a < 1 || b < 1 || a > Count() || b > Count() || a == b) return;
  std::swap(layers_[a - 1], layers_[b - 1]);
  changed = true;
}

bool LayerStack::MoveTo(int32_t from, int32_t target) {
  const int32_t count = Count();
  if (from < 1 || from > count) return false;
  // Example with 3 layers: MoveTo(1, 0) sets target 3. After the erase 2 remain, so inserting at
  // index 2 puts the layer on top.
  if (target < 1 || target > count) target = count;
  if (target == from) return false;
  std::unique_ptr<Layer> layer = std::move(layers_[from - 1]);
  layers_.erase(layers_.begin() + (from - 1));
  layers_.insert(layers_.begin() + (target - 1), std::move(layer));
  changed = true;
  return true;
}

int32_t LayerStack::LayerAt(int32_t x, int32_t y) const {
  // Scans from the top so the topmost match wins. kLayerNoObject layers are skipped, but hidden
  // ones are not.
  for (int32_t i = Count(); i >= 1; --i) {
    const Layer& layer = *layers_[i - 1];
    if (layer.type == kLayerNoObject) continue;
    if (layer.BodyRect().Contains(x, y)) return i;
  }
  return 0;
}

}  // namespace tembrovia::layers
