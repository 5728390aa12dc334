#pragma once

#include <cstdint>
#include <vector>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "platform/Base/Calendar.hpp"

namespace Vorna {

// What a well-formed completion history is: at most one record per day, newest first, never more
// than a year and a day of records. Every assembler of a history passes it through `normalized`.
struct DailyProgressHistoryPolicy {
  static constexpr std::int64_t maxEntries = 366;

  // `days` limited to 1 ... 366.
  static std::int64_t clampedDays(std::int64_t days);

  // One record per day of `calendar` (the last of a day in the given order wins, with its own id
  // and count; counts are not added), dated at the start of its day, newest first, the 366 newest.
  static std::vector<DailyProgress> normalized(const std::vector<DailyProgress>& history,
                                               const Platform::Calendar& calendar);

  DailyProgressHistoryPolicy() = delete;
};

}  // namespace Vorna
