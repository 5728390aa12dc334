#pragma once

// What one build of a day's sections leaves for the next: the sections, the task list they were
// built from, and the moment, options, areas and projects they were built for. A later build for
// the same days, calendar, options, areas and projects looks again only at the tasks that differ
// between the two versions of the task list, and changes only the lists they leave or enter; any
// other build is made in full. Either way the sections are those of a full build. Not shared
// between threads; one list view keeps one.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Sources/DayTasks/DayTasksContext.hpp"
#include "app/Sources/DayTasks/DayTasksSections.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

struct DayTasksInput;
struct DayTasksMoment;

class DayTasksSectionsCache {
 public:
  // The earliest instant at or after a reference that any task compares with it, so that the
  // reference may move up to it without changing any task's place.
  struct Reach {
    Platform::Date reference;
    std::optional<Platform::Date> nextInstant;
    // Whether moving the reference to `to` passes no task's instant.
    bool allows(Platform::Date to) const {
      return to == reference || (reference < to && (!nextInstant || to < *nextInstant));
    }
    void note(const std::optional<Platform::Date>& instant) {
      if (instant && !(*instant < reference) && (!nextInstant || *instant < *nextInstant)) nextInstant = instant;
    }
  };

  // What the sections were built for, and the instants of the tasks seen that bound how far the
  // moment may move.
  struct Basis {
    Platform::Calendar calendar;
    std::string displayOption;
    bool highlightDeadlines = false;
    bool showPreviousDays = false;
    DayTasksContext context = DayTasksContext::standard;
    bool hidesTimedTasks = true;
    std::vector<Platform::Date> dayStarts;  // of each day the rule compares with
    Reach now;
    Reach date;
    std::optional<Reach> weekEnd;

    // Every instant of a task that a rule compares with the moment's now, list date or week's end.
    void note(const ZelCore::TaskDo& task) {
      for (const auto* instant : {&task.startDate, &task.endDate, &task.deadline, &task.reminder}) {
        now.note(*instant);
        date.note(*instant);
        if (weekEnd) weekEnd->note(*instant);
      }
    }
  };

  // Whether the last build changed the kept sections rather than making them anew.
  bool lastBuildWasPartial() const { return lastBuildWasPartial_; }

  // The kept sections changed for `tasks`, where they were built for the same days, calendar,
  // options, areas and projects and no task's instant lies between their moment and this one;
  // null otherwise, and then a full build follows. Keeps the changed sections.
  const DayTasksSections* update(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                                 const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                 const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const DayTasksInput& input,
                                 const DayTasksMoment& moment);

  // The start of a full build for this moment: what it is built for, before any task is seen.
  Basis beginFullBuild(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                       const Platform::IdentifiedArray<ZelCore::Project>& projects,
                       const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const DayTasksInput& input,
                       const DayTasksMoment& moment);
  // Keeps a full build's sections: the projects that may have a list, in list order, their places
  // in it by id, and the basis with every instant its pass saw.
  const DayTasksSections& keepFullBuild(std::vector<ZelCore::Project> listed,
                                        std::unordered_map<std::string, std::size_t> placeOfList, Basis seen,
                                        DayTasksSections sections);

 private:
  bool mayUpdate(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                 const Platform::IdentifiedArray<ZelCore::Project>& projects, const DayTasksInput& input,
                 const DayTasksMoment& moment) const;
  bool updateLists(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const DayTasksMoment& moment);

  std::optional<Basis> basis_;
  Platform::IdentifiedArray<ZelCore::Area> areas_;
  Platform::IdentifiedArray<ZelCore::Project> projects_;
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks_;
  // The projects that may have a list, in list order, and their places in it by id.
  std::vector<ZelCore::Project> listed_;
  std::unordered_map<std::string, std::size_t> placeOfList_;
  DayTasksSections sections_;
  bool lastBuildWasPartial_ = false;
};

}  // namespace Vorna
