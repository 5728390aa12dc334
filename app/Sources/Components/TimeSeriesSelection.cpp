/*
 * Finds, changes and repairs a selection by point id, never by position, so a selection survives a
 * rebuilt or reordered series. The functions hold no state: the caller passes its own selection in
 * and acts on the result.
 */
#include "app/Sources/Components/TimeSeriesSelection.hpp"

#include <algorithm>

namespace Vorna {

std::optional<int> TimeSeriesSelection::selectedIndex(const std::vector<TimeSeriesPoint>& points,
                                                      const std::optional<TimeSeriesPoint>& selection) {
  if (!selection) return std::nullopt;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].id == selection->id) return static_cast<int>(i);
  }
  return std::nullopt;
}

bool TimeSeriesSelection::applySelection(std::optional<TimeSeriesPoint>& selection,
                                         const std::optional<TimeSeriesPoint>& next) {
  if (!selection && !next) return false;
  // Only ids count here: the same bucket with a new value is not written.
  if (selection && next && selection->id == next->id) return false;
  selection = next;
  return true;
}

TimeSeriesSelection::Reconciled TimeSeriesSelection::reconcileSelection(std::optional<TimeSeriesPoint>& selection,
                                                                        const std::vector<TimeSeriesPoint>& points) {
  if (!selection) return Reconciled::unchanged;
  const auto found = std::find_if(points.begin(), points.end(),
                                  [&selection](const TimeSeriesPoint& point) { return point.id == selection->id; });
  if (found == points.end()) {
    applySelection(selection, std::nullopt);
    return Reconciled::cleared;
  }
  if (*found == *selection) return Reconciled::unchanged;
  // Assigned directly, since applySelection would refuse a point with the same id and leave the
  // old value in place.
  selection = *found;
  return Reconciled::refreshed;
}

}  // namespace Vorna
