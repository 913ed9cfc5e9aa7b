#include "layers/scaled_view.h"

#include <algorithm>
#include <cmath>

#include "common/error_codes.h"
#include "gfx/brush/brush_shape.h"

namespace tembrovia::layers {
namespace {

int32_t Clamp(double v) { return static_cast<int32_t>(std::clamp(v, -2e9, 2e9)); }
int32_t Scale(int32_t v, double f) { return Clamp(std::trunc(v * f)); }

const void* PictureOf(const Layer& layer) {
  if (layer.contentImage.pixels) return layer.contentImage.pixels.get();
  if (!layer.source) return nullptr;
  const gfx::Bitmap* picture = layer.source->Picture(layer.frame);
  return picture ? picture->pixels.get() : nullptr;
}

// The clip mask of stack rectangle `from` for output rectangle `to`: every output pixel takes
// the bit of the stack pixel its centre lies on. Null when there is no memory for it.
std::shared_ptr<const gfx::MaskPlane> ScaleClipMask(const gfx::MaskPlane& mask, const Rect& from,
                                                    const Rect& to, double fx, double fy) {
  if (to.Empty()) return nullptr;
  std::unique_ptr<gfx::MaskPlane> out;
  if (gfx::CreateMaskPlane(to.width, to.height, true, out)) return nullptr;
  std::vector<int32_t> columns(static_cast<size_t>(to.width));
  for (int32_t i = 0; i < to.width; ++i)
    columns[i] = Clamp(std::floor((to.x + i + 0.5) / fx)) - from.x;
  for (int32_t j = 0; j < to.height; ++j) {
    const int32_t row = Clamp(std::floor((to.y + j + 0.5) / fy)) - from.y;
    if (row < 0 || row >= mask.height) continue;
    for (int32_t i = 0; i < to.width; ++i) {
      const int32_t column = columns[i];
      if (column >= 0 && column < mask.width && mask.Get(column, row)) out->Set(i, j, true);
    }
  }
  return out;
}

// Sizes without a direction (blur radius and sigma) follow the mean of the two factors.
double MeanFactor(double fx, double fy) { return std::sqrt(fx * fy); }

}  // namespace

void ScaledView::SetFactors(double fx, double fy) {
  if (!(fx > 0) || !(fy > 0) || !std::isfinite(fx) || !std::isfinite(fy)) fx = fy = 1;
  if (fx == fx_ && fy == fy_) return;
  fx_ = fx;
  fy_ = fy;
  while (views_.Count() > 0) views_.Take(views_.Count());
  records_.clear();
  index_.clear();
  lastTarget_ = nullptr;
}

Rect ScaledView::ToOutput(const Rect& r) const {
  if (r.Empty()) return {};
  const auto x0 = static_cast<int64_t>(std::floor(r.x * fx_));
  const auto y0 = static_cast<int64_t>(std::floor(r.y * fy_));
  const auto x1 = static_cast<int64_t>(std::ceil((static_cast<int64_t>(r.x) + r.width) * fx_));
  const auto y1 = static_cast<int64_t>(std::ceil((static_cast<int64_t>(r.y) + r.height) * fy_));
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  return {clamp(x0), clamp(y0), clamp(x1 - x0), clamp(y1 - y0)};
}

void ScaledView::PointToOutput(int32_t x, int32_t y, int32_t* ox, int32_t* oy) const {
  *ox = Scale(x, fx_);
  *oy = Scale(y, fy_);
}

void ScaledView::Place(const Layer& origin, Layer& view, Record& record) const {
  view.anchorX = origin.anchorX;
  view.anchorY = origin.anchorY;
  if (record.redrawn) {
    // Drawn anew, the picture has its own size (within a pixel or two of the scaled one):
    // its centre goes where the centre of the script picture lands.
    const double cx = (origin.Left() + origin.drawnWidth / 2.0) * fx_;
    const double cy = (origin.Top() + origin.drawnHeight / 2.0) * fy_;
    view.x = Clamp(std::round(cx - view.drawnWidth / 2.0)) +
             Clamp(std::trunc(view.drawnWidth * view.anchorX));
    view.y = Clamp(std::round(cy - view.drawnHeight / 2.0)) +
             Clamp(std::trunc(view.drawnHeight * view.anchorY));
  } else {
    view.x = Scale(origin.x, fx_);
    view.y = Scale(origin.y, fy_);
  }
  view.hidden = origin.hidden;
  view.pending = origin.pending;
  view.inTransition = origin.inTransition;
  view.style.transparency = origin.style.transparency;
  view.style.tint = origin.style.tint;
  view.style.tintColor = origin.style.tintColor;
  view.style.shadow.fade = origin.style.shadow.fade;
  view.style.border.fade = origin.style.border.fade;
  view.clipRegion = origin.clipRegion;
  view.clipRect = origin.clipRegion >= 0 ? ToOutput(origin.clipRect) : Rect{};
  if (origin.clipRegion < 0 || !origin.clipMask) {
    view.clipMask = nullptr;
    record.clipFrom = nullptr;
  } else if (!view.clipMask || record.clipFrom != origin.clipMask ||
             record.clipFromRect != origin.clipRect) {
    view.clipMask = ScaleClipMask(*origin.clipMask, origin.clipRect, view.clipRect, fx_, fy_);
    record.clipFrom = view.clipMask ? origin.clipMask : nullptr;
    record.clipFromRect = origin.clipRect;
    if (!view.clipMask) view.clipRect = {};  // no memory for the mask: not drawn at all
  }
  // What a change of the layer refreshes: the view never draws outside it, so nothing it
  // drew is left behind when it moves, even where its own size is rounded differently.
  view.bounds = ToOutput(origin.Region());
}

std::unique_ptr<Layer> ScaledView::MakeView(const Layer& origin, Record& record) const {
  auto view = std::make_unique<Layer>();
  view->type = origin.type;
  view->source = origin.source;
  if (origin.content) view->content = origin.content->Clone();
  view->style = origin.style;
  view->transform = origin.transform;
  view->inTransition = origin.inTransition;
  record = Record{};
  record.origin = &origin;
  record.revision = origin.revision;
  record.width = origin.width;
  record.height = origin.height;
  record.partX = origin.partX;
  record.partY = origin.partY;
  record.frame = origin.frame;
  record.transform = origin.transform;
  record.picture = PictureOf(origin);
  gfx::Matrix2 m = EffectiveMatrix(origin.transform, origin.width, origin.height);
  // Text and shapes are drawn anew at the scale; pictures are transformed.
  const LayerKind* kind = FindLayerKind(origin.type);
  if (kind && (kind->flags & kKindRedraw)) {
    gfx::Bitmap drawn;
    ErrorCode e = ERR_WRONGUSAGE;
    if (origin.content) {
      e = origin.content->RenderScaled(origin, fx_, fy_, drawn);
    } else if (origin.source) {
      e = origin.source->RenderScaled(origin, fx_, fy_, drawn);
    }
    if (!e && drawn.pixels) {
      view->width = drawn.Width();
      view->height = drawn.Height();
      view->contentImage = std::move(drawn);
      record.redrawn = true;
    }
  }
  if (record.redrawn) {
    // The content is at the scale already: the layer's own matrix acts on it as it acts on
    // the script picture (S M S^-1, with S the factors).
    m.m1 *= fx_ / fy_;
    m.m2 *= fy_ / fx_;
  } else {
    if (origin.contentImage.pixels &&
        gfx::CopyBitmapRect(origin.contentImage, 0, 0, origin.contentImage.Width(),
                            origin.contentImage.Height(), view->contentImage))
      return nullptr;
    view->width = origin.width;
    view->height = origin.height;
    view->partX = origin.partX;
    view->partY = origin.partY;
    view->frame = origin.frame;
    // The layer's own matrix with its rows scaled to the output.
    m.m0 *= fx_;
    m.m1 *= fx_;
    m.m2 *= fy_;
    m.m3 *= fy_;
  }
  view->transform.matrix = m;
  view->transform.matrixSet = true;
  // Shadow and border scaled with the layer: the shadow's shift by each factor (ShadowRect),
  // its blur and the border's width (measured across) with it.
  view->viewScaleX = fx_;
  view->viewScaleY = fy_;
  const double mean = MeanFactor(fx_, fy_);
  view->style.shadow.radius = origin.style.shadow.radius * mean;
  view->style.shadow.sigma = origin.style.shadow.sigma * mean;
  if (origin.style.border.size > 0)
    view->style.border.size = std::max(1, Clamp(std::round(origin.style.border.size * fx_)));
  if (UpdateGeometry(*view)) return nullptr;
  Place(origin, *view, record);
  return view;
}

void ScaledView::Sync(const LayerStack& stack) {
  std::vector<std::unique_ptr<Layer>> old(views_.Count());
  for (int32_t i = views_.Count(); i >= 1; --i) old[i - 1] = views_.Take(i);
  std::vector<Record> oldRecords = std::move(records_);
  records_.clear();
  index_.clear();
  std::unordered_map<const Layer*, size_t> oldIndex;
  for (size_t i = 0; i < oldRecords.size(); ++i) oldIndex[oldRecords[i].origin] = i;
  for (const auto& owned : stack.layers()) {
    const Layer& origin = *owned;
    std::unique_ptr<Layer> view;
    Record record;
    if (auto it = oldIndex.find(&origin); it != oldIndex.end()) {
      const Record& r = oldRecords[it->second];
      if (r.revision == origin.revision && r.width == origin.width &&
          r.height == origin.height && r.partX == origin.partX && r.partY == origin.partY &&
          r.frame == origin.frame && r.transform == origin.transform &&
          r.picture == PictureOf(origin)) {
        view = std::move(old[it->second]);
        record = r;
        Place(origin, *view, record);
      }
    }
    if (!view) view = MakeView(origin, record);
    if (!view) continue;  // cannot be drawn at this size: left out of the output
    if (views_.Insert(std::move(view), -1)) continue;
    index_[&origin] = records_.size();
    records_.push_back(record);
  }
}

Layer* ScaledView::ViewOf(const Layer* layer) {
  auto it = index_.find(layer);
  return it == index_.end() ? nullptr : views_.At(static_cast<int32_t>(it->second) + 1);
}

const Layer* ScaledView::ViewOf(const Layer* layer) const {
  return const_cast<ScaledView*>(this)->ViewOf(layer);
}

int32_t ScaledView::LayerAt(const LayerStack& stack, int32_t x, int32_t y) const {
  int32_t ox = 0, oy = 0;
  PointToOutput(x, y, &ox, &oy);
  for (int32_t position = stack.Count(); position >= 1; --position) {
    const Layer* origin = stack.At(position);
    if (origin->type == kLayerNoObject) continue;
    const Layer* view = ViewOf(origin);
    if (view && view->ShownRect().Contains(ox, oy)) return position;
  }
  return 0;
}

void ScaledView::Compose(const LayerStack& stack, const gfx::PixelBuffer* background,
                         int32_t width, int32_t height, gfx::PixelBuffer* dst, Rect rect,
                         Rect* outRect) {
  if (outRect) *outRect = {};
  if (!dst || width < 1 || height < 1) return;
  const int32_t outW = dst->width, outH = dst->height;
  if (dst != lastTarget_ || outW != lastWidth_ || outH != lastHeight_) {
    rect = {0, 0, width, height};
    lastTarget_ = dst;
    lastWidth_ = outW;
    lastHeight_ = outH;
  }
  const Rect out = Intersect(ToOutput(rect), {0, 0, outW, outH});
  if (out.Empty()) return;
  Sync(stack);
  if (background) {
    if (!background_ || background_->width != outW || background_->height != outH) {
      background_.reset();
      if (gfx::CreatePixelBuffer(outW, outH, background_)) background_.reset();
    }
    if (background_) {
      // Nearest pixel of the picture under each output pixel.
      const int32_t srcW = std::min(width, background->width);
      const int32_t srcH = std::min(height, background->height);
      for (int32_t y = out.y; y < out.y + out.height; ++y) {
        const int32_t sy = std::min(static_cast<int32_t>(y / fy_), srcH - 1);
        uint32_t* d = background_->Row(y);
        const uint32_t* s = background->Row(std::max(sy, 0));
        for (int32_t x = out.x; x < out.x + out.width; ++x) {
          const int32_t sx = std::min(static_cast<int32_t>(x / fx_), srcW - 1);
          d[x] = s[std::max(sx, 0)];
        }
      }
    }
  }
  ComposeRegion(views_, background ? background_.get() : nullptr, outW, outH, dst, out);
  if (outRect) *outRect = out;
}

}  // namespace tembrovia::layers
