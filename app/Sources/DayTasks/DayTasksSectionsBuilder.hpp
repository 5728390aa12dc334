#pragma once

// Decides which tasks a day's list shows and how they are grouped. A builder is made for one
// moment: `now` is the present of every test (the current day, the week ahead, a timed task's end),
// so one build is consistent however long it takes, and a test pins it. A list that renders again
// and again keeps a DayTasksSectionsCache, so that a build after a few changed tasks looks only at
// those. The rules that place a task are DayTasksMoment's.

#include <string_view>
#include <vector>

#include "app/Sources/DayTasks/DayTasksContext.hpp"
#include "app/Sources/DayTasks/DayTasksMoment.hpp"
#include "app/Sources/DayTasks/DayTasksSections.hpp"
#include "app/Sources/DayTasks/DayTasksSectionsCache.hpp"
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

  using Input = DayTasksInput;

  DayTasksSections build(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                         const Platform::IdentifiedArray<ZelCore::Project>& projects,
                         const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const Input& input) const;
  // The same sections, changed from those `cache` kept of its last build where that build was for
  // the same days, calendar, options, areas and projects and no task's instant lies between its
  // moment and this one; made in full otherwise. Leaves this build in `cache`.
  DayTasksSections build(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                         const Platform::IdentifiedArray<ZelCore::Project>& projects,
                         const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const Input& input,
                         DayTasksSectionsCache& cache) const;

  // The projects in list order: the built-in Inbox first, then each area's projects by index (areas
  // by index); the completed and deleted lists never, nor projects of an unknown area.
  static std::vector<ZelCore::Project> orderedProjects(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                                                       const Platform::IdentifiedArray<ZelCore::Project>& projects);
  // Whether the task passes the option's test for the list's date.
  bool includes(const ZelCore::TaskDo& task, const Input& input) const;
  // Earlier deadline first, then lower index, then id text.
  static bool deadlineOrder(const ZelCore::TaskDo& a, const ZelCore::TaskDo& b);

 private:
  struct Kept;
  // A full build; with `kept`, also what the cache keeps of it.
  DayTasksSections buildInFull(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                               const Platform::IdentifiedArray<ZelCore::Project>& projects,
                               const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const DayTasksMoment& moment,
                               Kept* kept) const;
};

}  // namespace Vorna
