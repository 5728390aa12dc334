#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Sources/Models/ResponseStatus.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

// One line as a month day cell draws it, on its row.
struct MonthCellEventViewModel {
  Platform::UUID id = Platform::UUID::zero();
  std::optional<std::string> externalEventID;  // present: the row is clickable
  std::string title;                           // empty for a bar piece that does not write it
  std::optional<Platform::Date> start;         // drawn as a time before the title
  std::optional<ZelCore::ResponseStatus> selfResponseStatus;
  std::int64_t displayRow = 0;
  bool isAllDay = false;
  std::string colorHex;
  bool isReferenceOverlay = false;
  bool isSelected = false;
  bool allDayShowsTitle = true;
  bool allDayConnectsLeft = false;
  bool allDayConnectsRight = false;

  bool operator==(const MonthCellEventViewModel&) const = default;
};

}  // namespace Vorna
