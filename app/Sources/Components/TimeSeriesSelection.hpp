#pragma once

#include <optional>
#include <vector>

#include "app/Sources/Components/TimeSeriesPoint.hpp"

namespace Vorna {

// The chart's selection rules, apart from any widget.
struct TimeSeriesSelection {
  // The index of the first point with the selection's id.
  static std::optional<int> selectedIndex(const std::vector<TimeSeriesPoint>& points,
                                          const std::optional<TimeSeriesPoint>& selection);
  // Writes `next` unless it names the same point as `selection` (or both are none); tells whether
  // it wrote, which is when the owner is told.
  static bool applySelection(std::optional<TimeSeriesPoint>& selection, const std::optional<TimeSeriesPoint>& next);
  enum class Reconciled { unchanged, refreshed, cleared };
  // After the series changed: a selected id gone clears the selection (the owner is told); one
  // still there with other contents takes the new copy silently.
  static Reconciled reconcileSelection(std::optional<TimeSeriesPoint>& selection,
                                       const std::vector<TimeSeriesPoint>& points);
};

}  // namespace Vorna
