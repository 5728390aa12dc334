#pragma once

// The month grid's lines of dated tasks: one timed line per task, on the day it starts. A pure
// value: safe on any thread.

#include <span>
#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthEventLine.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

struct MonthTaskEventMapper {
  Platform::Calendar calendar;
  Platform::TimeZone timeZone;
  std::string accentColorHex;  // the colour of a task whose project is unknown

  // A line for each task with both dates, outside the deleted list, meeting [from, to] (both
  // inclusive), in task order. Its colour is its project's; a completed task keeps the colour of
  // the project it came from.
  std::vector<MonthEventLine> lines(std::span<const ZelCore::TaskDo> tasks,
                                    const Platform::IdentifiedArray<ZelCore::Project>& projects, Platform::Date from,
                                    Platform::Date to) const;
};

}  // namespace Vorna
