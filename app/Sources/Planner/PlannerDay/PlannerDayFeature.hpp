#pragma once

// One planner day: a header, the day's all-day row and its events-and-tasks grid. It keeps the
// day's date and rebuilds both rows when the date moves to another calendar day, turns taps on the
// grid's background and hour sidebar into the deselection of the grid's events and tasks, clears
// the app-wide event selection when its own background is tapped, and tells its parent of a date
// picked in the grid (`newDaySelected`, on which it takes no step itself).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Planner/EventItems/AllDayEventsFeature.hpp"
#include "app/Sources/Planner/PlannerDayEvents/PlannerDayEventsFeature.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct PlannerDayFeature {
  struct State {
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks{SharedKeys::allTasks};
    double allDayEventsHeight = 20;
    AllDayEventsFeature::State allDayEventsState;
    Platform::Date day;  // names the day shown: the calendar day that holds it, time of day kept
    std::string dayName;
    std::int64_t dayNumber = 0;
    Platform::Shared<std::vector<std::string>> draggedTasks{SharedKeys::draggedTasks};
    PlannerDayEventsFeature::State plannerDayEventsState;
    bool showDateTitle = true;
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    double hourHeight = 60;

    // A day for the current moment (the `date` dependency), with rows of hour height 60.
    explicit State(double hourHeight);

    // The day's ISO 8601 date-time in UTC, to the whole second.
    std::string id() const;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allTasks, allDayEventsHeight, allDayEventsState, day, dayName, dayNumber, draggedTasks,
                 plannerDayEventsState, showDateTitle, selectedEvents, hourHeight)
  };

  struct DayAppeared {
    Platform::Date date;
    bool operator==(const DayAppeared&) const = default;
  };
  struct NewDaySelected {
    Platform::Date date;
    bool operator==(const NewDaySelected&) const = default;
  };
  struct PlannerDayEventsAction {
    PlannerDayEventsFeature::Action action;
    bool operator==(const PlannerDayEventsAction&) const = default;
  };
  struct UpdateDay {
    Platform::Date date;
    bool operator==(const UpdateDay&) const = default;
  };
  struct AllDayEventsAction {
    AllDayEventsFeature::Action action;
    bool operator==(const AllDayEventsAction&) const = default;
  };
  using BackgroundTapped = Platform::Tag<"backgroundTapped">;
  using SetupDay = Platform::Tag<"setupDay">;
  using Action = std::variant<DayAppeared, NewDaySelected, PlannerDayEventsAction, UpdateDay, AllDayEventsAction,
                              BackgroundTapped, SetupDay>;
  using Effect = Platform::Effect<Action>;

  static auto children() {
    return Platform::steps(
        Platform::scope<&State::allDayEventsState, &AllDayEventsAction::action>(AllDayEventsFeature{}),
        Platform::scope<&State::plannerDayEventsState, &PlannerDayEventsAction::action>(PlannerDayEventsFeature{}));
  }

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
