#pragma once

#include <cstdint>
#include <set>
#include <variant>
#include <vector>

namespace Vorna {

// What goes on one row of a month day cell: a week bar kept on its packed row, or the day's next
// floating all-day item or timed item in the rows the bars leave free.
struct MonthLayoutSlot {
  struct Anchored {
    std::int64_t rowIndex = 0;  // equals the slot's displayRow
    bool operator==(const Anchored&) const = default;
  };
  struct Floating {
    std::int64_t allDayIndex = 0;
    bool operator==(const Floating&) const = default;
  };
  struct Timed {
    std::int64_t timedIndex = 0;
    bool operator==(const Timed&) const = default;
  };
  using Kind = std::variant<Anchored, Floating, Timed>;

  std::int64_t displayRow = 0;
  Kind kind;

  bool operator==(const MonthLayoutSlot&) const = default;

  // One slot per bar row and per item, rows increasing: gaps between bar rows take floating items
  // first, then timed ones; whatever is left follows below the lowest bar in that order.
  static std::vector<MonthLayoutSlot> assign(const std::set<std::int64_t>& anchoredRows, std::int64_t floatingCount,
                                             std::int64_t timedCount);
};

}  // namespace Vorna
