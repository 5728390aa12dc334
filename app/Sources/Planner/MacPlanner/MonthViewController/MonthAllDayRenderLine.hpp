#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Sources/Models/ResponseStatus.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

// One day's piece of a multi-day all-day bar in one week row of the month grid.
struct MonthAllDayRenderLine {
  Platform::UUID id = Platform::UUID::zero();
  std::optional<std::string> externalEventID;
  std::string title;
  std::string colorHex;
  std::optional<ZelCore::ResponseStatus> selfResponseStatus;
  bool isReferenceOverlay = false;
  bool showTitle = false;      // the bar's first day within the week row
  bool connectsLeft = false;   // continues into the previous day
  bool connectsRight = false;  // continues into the next day
  std::int64_t rowIndex = 0;   // the bar's row, the same on every day of the week

  bool operator==(const MonthAllDayRenderLine&) const = default;
};

}  // namespace Vorna
