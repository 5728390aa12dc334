/*
 * Maps a series of values to positions in a view, and a pointer's x back to an index. Both
 * directions go through the same plot rectangle, so what is drawn and what is picked line up.
 * Nothing is stored but the view's size, so a resize needs only a new value of this type.
 */
#include "app/Sources/Components/TimeSeriesChartGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace Vorna {

TimeSeriesChartGeometry::Rect TimeSeriesChartGeometry::plotRect() const {
  // A view smaller than its insets gets an empty plot rather than a negative size.
  return {insetX, insetTop, std::max(0.0, width - 2 * insetX), std::max(0.0, height - insetTop - insetBottom)};
}

double TimeSeriesChartGeometry::scaleMax(const std::vector<TimeSeriesPoint>& points) {
  if (points.empty()) return 1;
  double largest = points.front().value;
  for (const TimeSeriesPoint& point : points) largest = std::max(largest, point.value);
  // The floor of 1 avoids dividing by zero when all values are 0, and keeps small values low: a
  // largest of 0.5 reaches half the plot.
  return std::max(largest * 1.15, 1.0);
}

std::vector<TimeSeriesChartGeometry::Point> TimeSeriesChartGeometry::chartPoints(
    const std::vector<TimeSeriesPoint>& points) const {
  const Rect plot = plotRect();
  const double scale = scaleMax(points);
  const std::size_t n = points.size();
  std::vector<Point> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A single point is centred, which also avoids dividing by n - 1 = 0.
    const double x = n == 1 ? plot.x + plot.width / 2
                            : plot.x + (static_cast<double>(i) / static_cast<double>(n - 1)) * plot.width;
    const double ratio = points[i].value / scale;
    const double fraction = ratio >= 1 ? 1 : std::max(ratio, 0.0);
    // Since y grows downwards, heights come off the bottom edge; negative values rest on it.
    out.push_back({x, plot.maxY() - plot.height * fraction});
  }
  return out;
}

std::optional<int> TimeSeriesChartGeometry::nearestIndex(double x, int count) const {
  if (count <= 0) return std::nullopt;
  const Rect plot = plotRect();
  if (count == 1 || plot.width <= 0) return 0;
  const double clamped = std::clamp(x, plot.x, plot.maxX());
  // With 5 points on a plot from 8 to 208, x = 60 gives 4 * 52 / 200 = 1.04, so index 1.
  const double raw = (count - 1) * (clamped - plot.x) / plot.width;
  return std::clamp(static_cast<int>(std::round(raw)), 0, count - 1);
}

std::vector<int> TimeSeriesChartGeometry::separatorIndices(TimeSeriesRange range, int count) {
  std::vector<int> out;
  if (count < 2) return out;
  const int step = range == TimeSeriesRange::day ? 6 : 1;
  // Starting at the step rather than 0 ensures a previous neighbour; 24 points of a day give 6, 12
  // and 18.
  for (int i = step; i < count; i += step) out.push_back(i);
  return out;
}

std::vector<double> TimeSeriesChartGeometry::separatorXs(TimeSeriesRange range, const std::vector<Point>& positions) const {
  std::vector<double> out;
  for (const int i : separatorIndices(range, static_cast<int>(positions.size()))) {
    out.push_back((positions[i - 1].x + positions[i].x) * 0.5);
  }
  return out;
}

double TimeSeriesChartGeometry::labelCentreX(double selectedX) const {
  // In a view narrower than 112 the limits cross and the right one wins; std::clamp would be
  // undefined there.
  return std::min(width - labelHalfWidth, std::max(labelHalfWidth, selectedX));
}

}  // namespace Vorna
