#pragma once

// What assistive technologies read for the program's composite views.

#include <string>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct AccessibilityHelper {
  // One line for a task row, its parts joined by ", ": "Completed" when done; the title or
  // "New Task"; "Reminder: <day> at <HH:mm>"; "Deadline: <day>"; "Scheduled time has passed" once
  // a timed range has ended; "Repeats: <summary>".
  static std::string taskLabel(const ZelCore::TaskDo& task, Platform::Date now = Platform::Date::now(),
                               const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

  AccessibilityHelper() = delete;
};

}  // namespace Vorna
