#pragma once

#include <optional>
#include <string>

#include "core/Sources/Models/ResponseStatus.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

// One event, task or overlay item as listed on one day of the month grid. An item over several
// days is listed once per day under the same id.
struct MonthEventLine {
  Platform::UUID id = Platform::UUID::zero();
  std::optional<std::string> externalEventID;  // the user's own event; none for tasks and overlay items
  std::string title;
  std::optional<Platform::Date> start;  // a timed item's start, on its first day only
  std::optional<ZelCore::ResponseStatus> selfResponseStatus;
  bool isAllDay = false;
  ZelCore::Color color;  // made from colorHex (half opacity for overlay items)
  std::string colorHex;  // what cells draw and equality compares
  Platform::Date dayStart;
  bool isReferenceOverlay = false;
  std::optional<Platform::Date> allDayTrueStart;         // all-day items: the first day
  std::optional<Platform::Date> allDayTrueEndExclusive;  // all-day items: the day after the last

  // Every field but the resolved colour, which follows from colorHex.
  bool operator==(const MonthEventLine& other) const {
    return id == other.id && externalEventID == other.externalEventID && title == other.title &&
           start == other.start && selfResponseStatus == other.selfResponseStatus && isAllDay == other.isAllDay &&
           colorHex == other.colorHex && dayStart == other.dayStart && isReferenceOverlay == other.isReferenceOverlay &&
           allDayTrueStart == other.allDayTrueStart && allDayTrueEndExclusive == other.allDayTrueEndExclusive;
  }
};

}  // namespace Vorna
