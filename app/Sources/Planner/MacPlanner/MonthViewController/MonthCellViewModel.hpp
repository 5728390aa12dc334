#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellEventViewModel.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// Everything one month day cell draws. The lines may be more than the cell shows.
struct MonthCellViewModel {
  Platform::Date dayStart;
  std::string dayNumberText;  // "14"; on a month's first day its short name and 1 ("Mar 1")
  bool isToday = false;
  bool isSelected = false;
  bool isInDisplayedMonth = true;
  bool isWeekend = false;
  std::vector<MonthCellEventViewModel> lines;  // in slot order
  // Lines the day had beyond the lines it keeps at most; the footer counts them as hidden too.
  std::int64_t droppedLineCount = 0;

  bool operator==(const MonthCellViewModel&) const = default;
};

}  // namespace Vorna
