#pragma once

namespace Vorna {

// Where a day's list is shown: only the Today page pins deadline tasks to their card.
enum class DayTasksContext { standard, todayView };

}  // namespace Vorna
