#pragma once

#include <optional>
#include <vector>

#include "app/Sources/Components/TimeSeriesPoint.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

// Where the line chart puts things in a view of width × height (origin top-left, y down): the
// plot area inset 8 at the sides, 20 at the top and 16 at the bottom, points evenly spaced by
// index, values scaled so the largest stands at 1/1.15 of the plot (a scale of at least 1).
struct TimeSeriesChartGeometry {
  struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
  };
  struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    bool operator==(const Rect&) const = default;
  };

  static constexpr double insetX = ZelCore::SpacingManager::defaultSpacing, insetTop = 20, insetBottom = ZelCore::SpacingManager::defaultPadding;
  static constexpr double labelHalfWidth = 56;
  static constexpr double labelCentreY = 16;

  double width = 0;
  double height = 0;

  Rect plotRect() const;
  static double scaleMax(const std::vector<TimeSeriesPoint>& points);
  std::vector<Point> chartPoints(const std::vector<TimeSeriesPoint>& points) const;
  // The point under the pointer's x: the nearest by index, a midway x picking the later one.
  std::optional<int> nearestIndex(double x, int count) const;
  // The indices before which a bucket separator falls: every sixth point for a day, else each.
  static std::vector<int> separatorIndices(TimeSeriesRange range, int count);
  // The separators' x, midway between neighbours.
  std::vector<double> separatorXs(TimeSeriesRange range, const std::vector<Point>& positions) const;
  // The floating label's centre x: on the point, kept 56 from either edge.
  double labelCentreX(double selectedX) const;
};

}  // namespace Vorna
