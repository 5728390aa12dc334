#pragma once

#include <cstdint>

namespace Vorna {

// An inclusive range of day indices, first … last, as the grid reports what it shows.
struct DayRange {
  std::int64_t first = 0;
  std::int64_t last = 0;

  std::int64_t count() const { return last - first + 1; }
  bool contains(std::int64_t index) const { return first <= index && index <= last; }
  // Clamped to the columns 0 … totalDays − 1; nothing when no column is left.
  bool clamp(std::int64_t totalDays) {
    if (first < 0) first = 0;
    if (last > totalDays - 1) last = totalDays - 1;
    return first <= last;
  }

  bool operator==(const DayRange&) const = default;
};

}  // namespace Vorna
