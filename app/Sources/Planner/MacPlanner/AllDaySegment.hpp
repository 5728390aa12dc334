#pragma once

#include <cstdint>
#include <string>

#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

// One all-day item clipped to a laid-out range of day columns (ends exclusive). Never empty:
// visibleStartIndex < visibleEndIndex.
struct AllDaySegment {
  Platform::UUID eventId = Platform::UUID::zero();
  std::string title;
  ZelCore::Color color;
  bool isBirthday = false;
  std::int64_t trueStartIndex = 0;     // the item's first day
  std::int64_t trueEndIndex = 0;       // the day after its last, > trueStartIndex
  std::int64_t visibleStartIndex = 0;  // max(range start, trueStartIndex)
  std::int64_t visibleEndIndex = 0;    // min(range end, trueEndIndex)

  bool operator==(const AllDaySegment&) const = default;
};

}  // namespace Vorna
