#pragma once

// Decides which tasks a day's list shows and how they are grouped. A builder is made for one
// moment: `now` is the present of every test (the current day, the week ahead, a timed task's end),
// so one build is consistent however long it takes, and a test pins it.

#include <string_view>
#include <vector>

#include "app/Sources/Today/DayTasksContext.hpp"
#include "app/Sources/Today/DayTasksSections.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

struct DayTasksSectionsBuilder {
  Platform::Calendar calendar;
  Platform::Date now;

  struct Input {
    Platform::Date date;
    std::string_view displayOption;  // raw text of a TodayDisplayOption, compared exactly
    bool highlightDeadlines = true;
    bool showPreviousDays = false;
    DayTasksContext context = DayTasksContext::standard;
    bool hidesTimedTasks = true;
  };

  DayTasksSections build(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                         const Platform::IdentifiedArray<ZelCore::Project>& projects,
                         const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const Input& input) const;

  // The projects in list order: the built-in Inbox first, then each area's projects by index (areas
  // by index); the completed and deleted lists never, nor projects of an unknown area.
  static std::vector<ZelCore::Project> orderedProjects(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                                                       const Platform::IdentifiedArray<ZelCore::Project>& projects);
  // Whether the task passes the option's test for the list's date.
  bool includes(const ZelCore::TaskDo& task, const Input& input) const;
  // Earlier deadline first, then lower index, then id text.
  static bool deadlineOrder(const ZelCore::TaskDo& a, const ZelCore::TaskDo& b);

 private:
  struct Moment;
  bool includes(const ZelCore::TaskDo& task, const Moment& moment) const;
};

}  // namespace Vorna
