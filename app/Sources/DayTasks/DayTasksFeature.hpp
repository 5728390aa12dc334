#pragma once

// One day's task list: the shared collections and preferences it is computed from, and the date
// it stands for. It changes nothing itself; its sections follow the shared values and the moment
// they are computed at.

#include <string>
#include <variant>

#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DayTasks/DayTasksContext.hpp"
#include "app/Sources/DayTasks/DayTasksSections.hpp"
#include "app/Sources/DayTasks/DayTasksSectionsCache.hpp"
#include "app/Sources/DayTasks/TodayDisplayOption.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct DayTasksFeature {
  struct State {
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Area>> allAreas{SharedKeys::allAreas};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects{SharedKeys::allProjects};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::ProjectSection>> allSections{SharedKeys::allSections};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks{SharedKeys::allTasks};
    Platform::Date date;
    Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
    Platform::Shared<std::string> selectedTodayDisplayOption{SharedKeys::selectedTodayDisplayOption};
    Platform::Shared<bool> highlightDeadlinesInToday{SharedKeys::highlightDeadlinesInToday};

    explicit State(Platform::Date day) : date(day) {}

    // The sections as of `now` in `calendar` (timed tasks are left out of the Today lists); with
    // a cache, changed from the last build it kept where that build allows.
    DayTasksSections sections(DayTasksContext context, bool showPreviousDays, Platform::Date now,
                              const Platform::Calendar& calendar, DayTasksSectionsCache* cache = nullptr) const;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allAreas, allProjects, allSections, allTasks, date, selectedTask, selectedTodayDisplayOption,
                 highlightDeadlinesInToday)
  };
  using FinishTaskEdit = Platform::Tag<"finishTaskEdit">;
  using Action = std::variant<FinishTaskEdit>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State&, const Action&) const { return {}; }
};

}  // namespace Vorna
