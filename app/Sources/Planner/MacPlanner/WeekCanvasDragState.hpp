#pragma once

// A move or resize of a timed item on the week canvas, from the press that arms it to the release
// that commits it: what was grabbed, where, and the times the drag would now commit.

#include <cstdint>
#include <optional>

#include <QPointF>
#include <QRectF>

#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

enum class WeekCanvasDragKind { move, resizeTop, resizeBottom };

struct WeekCanvasDragState {
  Platform::UUID eventId;
  WeekCanvasDragKind kind = WeekCanvasDragKind::move;
  QPointF initialPoint;  // document coordinates
  Platform::Date originalStart;
  Platform::Date originalEnd;
  std::int64_t originalDayIndex = 0;
  QRectF originalFrame;
  double relativeXInDay = 0;
  Platform::Date proposedStart;
  Platform::Date proposedEnd;
  // The day under the pointer while it is over the all-day band: a release converts the item.
  std::optional<std::int64_t> hoveringAllDayDayIndex;

  bool operator==(const WeekCanvasDragState&) const = default;
};

}  // namespace Vorna
