/*
 * Builds and draws into 8-bit coverage maps. MakeCoverage allocates a zeroed map. Fills, thick
 * strokes and anti-aliased strokes go through OpenCV on a cv::Mat that wraps the map's own bytes.
 * Thin hard lines, single points and the 16.16 line stepper go through Put, which skips pixels
 * outside the map and keeps the larger coverage. DilateCoverage grows a finished map into a new
 * one.
 */
#include "gfx/draw/coverage.h"

#include <algorithm>
#include <new>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx::draw {
namespace {

// The Mat shares the vector's storage with a step of width bytes, so the map must not be resized
// while the Mat is in use.
cv::Mat Wrap(Coverage& map) {
  return cv::Mat(map.height, map.width, CV_8UC1, map.bytes.data(),
                 static_cast<size_t>(map.width));
}

std::vector<cv::Point> Shifted(const std::vector<IPoint>& points, int32_t dx, int32_t dy) {
  std::vector<cv::Point> out;
  out.reserve(points.size());
  for (const IPoint& p : points) out.emplace_back(p.x + dx, p.y + dy);
  return out;
}

void Put(Coverage& map, int64_t x, int64_t y, int32_t value) {
  if (x < 0 || y < 0 || x >= map.width || y >= map.height) return;
  uint8_t& c = map.Row(static_cast<int32_t>(y))[x];
  // Taking the maximum means an overlapping stroke never lowers coverage that is already written.
  c = static_cast<uint8_t>(std::max<int32_t>(c, value));
}

}  // namespace

ErrorCode MakeCoverage(int32_t width, int32_t height, Coverage& out) {
  out = Coverage{};
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  const int64_t bytes = int64_t{width} * height;
  // The cap is checked before allocating, so a huge width · height returns ERR_MEM rather than
  // attempting the allocation.
  if (bytes > kMaxPlaneBytes) return ERR_MEM;
  try {
    out.bytes.assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  out.width = width;
  out.height = height;
  return ERR_NONE;
}

void FillOutline(Coverage& map, const std::vector<IPoint>& points, int32_t dx, int32_t dy,
                 bool antialias) {
  if (points.empty() || map.bytes.empty()) return;
  cv::Mat mat = Wrap(map);
  std::vector<std::vector<cv::Point>> polys{Shifted(points, dx, dy)};
  cv::fillPoly(mat, polys, cv::Scalar(255), antialias ? cv::LINE_AA : cv::LINE_8);
}

void StrokeOutline(Coverage& map, const std::vector<IPoint>& points, int32_t dx, int32_t dy,
                   bool closed, int32_t thickness, bool antialias) {
  if (points.empty() || map.bytes.empty()) return;
  // One-pixel hard lines are drawn segment by segment with Bresenham. A lone point has no segment,
  // so it is plotted by itself.
  if (thickness <= 1 && !antialias) {
    for (size_t i = 0; i + 1 < points.size(); ++i)
      BresenhamCoverage(map, {points[i].x + dx, points[i].y + dy},
                        {points[i + 1].x + dx, points[i + 1].y + dy});
    if (closed && points.size() > 1)
      BresenhamCoverage(map, {points.back().x + dx, points.back().y + dy},
                        {points.front().x + dx, points.front().y + dy});
    if (points.size() == 1) Put(map, points[0].x + dx, points[0].y + dy, 255);
    return;
  }
  cv::Mat mat = Wrap(map);
  std::vector<std::vector<cv::Point>> polys{Shifted(points, dx, dy)};
  cv::polylines(mat, polys, closed, cv::Scalar(255), std::max(thickness, 1),
                antialias ? cv::LINE_AA : cv::LINE_8);
}

void BresenhamCoverage(Coverage& map, IPoint a, IPoint b) {
  ForEachBresenham(a, b, [&](int64_t x, int64_t y) { Put(map, x, y, 255); });
}

void AntialiasLineCoverage(Coverage& map, IPoint a, IPoint b) {
  const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (adx == 0 && ady == 0) {
    Put(map, a.x, a.y, 255);
    return;
  }
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady;
  const int64_t minorDelta = xMajor ? dy : dx;
  // This is the minor-axis step per major step in 16.16. Example: dx 4, dy 1 gives 16384, a
  // quarter pixel.
  const int64_t slope = minorDelta * 65536 / major;
  const int64_t step = (xMajor ? dx : dy) < 0 ? -1 : 1;
  int64_t minor = (int64_t{xMajor ? a.y : a.x}) << 16;
  int64_t pos = xMajor ? a.x : a.y;
  for (int64_t i = 0; i <= major; ++i, pos += step, minor += slope) {
    const int64_t whole = minor >> 16;
    // f is the top byte of the fraction. The nearer pixel gets 255 - f and the next one f.
    // Example: fraction 0.25 gives f 64, so 191 and 64.
    const int32_t f = static_cast<int32_t>((minor >> 8) & 0xFF);
    if (xMajor) {
      Put(map, pos, whole, 255 - f);
      if (f) Put(map, pos, whole + 1, f);
    } else {
      Put(map, whole, pos, 255 - f);
      if (f) Put(map, whole + 1, pos, f);
    }
  }
}

ErrorCode DilateCoverage(const Coverage& src, int32_t radius, Coverage& out) {
  if (ErrorCode e = MakeCoverage(src.width, src.height, out)) return e;
  if (radius <= 0) {
    out.bytes = src.bytes;
    return ERR_NONE;
  }
  // The source is copied because Wrap needs a map it can write. Pixels beyond the border count as
  // uncovered.
  Coverage copy = src;
  cv::Mat in = Wrap(copy), result = Wrap(out);
  const cv::Mat kernel =
      cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
  cv::dilate(in, result, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
  return ERR_NONE;
}

}  // namespace tembrovia::gfx::draw
