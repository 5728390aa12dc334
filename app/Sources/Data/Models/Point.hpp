#pragma once

namespace Vorna {

// A pointer position as the view that reports it measures it: two coordinates, y growing downward.
struct Point {
  double x = 0.0;
  double y = 0.0;

  bool operator==(const Point&) const = default;
};

}  // namespace Vorna
