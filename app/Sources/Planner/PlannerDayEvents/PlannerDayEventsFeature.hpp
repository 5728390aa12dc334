#pragma once

// One planner day's hour grid: its timed events and tasks, the selection and drag state it shares
// with the rest of the program, and the start of a new item tapped on it.
//
// Positions are points in the day column, y downwards; the hour grid starts 16 points below the
// top (midnight) and each hour takes `hourHeight` points. A tap selects the day and clears the
// selection; a double tap (or a tap on the hour sidebar) makes a one-hour draft event around the
// tapped quarter hour, kept inside the day; a task dragged over the grid names the quarter hour
// under the pointer as its drop target, and a drop schedules it there. A position or an hour
// height that is not a usable number changes nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/Point.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskDropTarget.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Planner/EventItems/EventFeature.hpp"
#include "app/Sources/Planner/PlannerTask/PlannerTaskFeature.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

struct PlannerDayEventsFeature {
  // Midnight's distance from the top of a day column, in points.
  static constexpr double gridTopInset = ZelCore::SpacingManager::defaultPadding;

  struct State {
    Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> allCalendars{SharedKeys::allCalendars};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects{SharedKeys::allProjects};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks{SharedKeys::allTasks};
    double allDayEventsHeight = 30;
    Platform::IdentifiedArray<EventFeature::State> allDayEventStates;
    Platform::Date day;  // an instant of the column's day
    Platform::Shared<std::vector<std::string>> draggedEvents{SharedKeys::draggedEvents};
    Platform::Shared<std::vector<std::string>> draggedTasks{SharedKeys::draggedTasks};
    double hourHeight = 60;
    std::string id;
    bool isSelected = false;
    std::map<std::int64_t, std::vector<std::string>> minuteOccupation;
    float newItemStartDate = 0;  // hours after the day's midnight
    Platform::IdentifiedArray<EventFeature::State> nonAllDayEventsStates;
    Platform::IdentifiedArray<PlannerTaskFeature::State> nonAllDayTasksStates;
    std::optional<std::string> selectedCalendar;
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
    bool showNewItemSelector = false;
    Platform::Shared<std::optional<TaskDropTarget>> taskDropTarget{SharedKeys::taskDropTarget};
    std::optional<Point> dragOverLocation;
    std::optional<Point> dropLocation;

    // A fresh grid for `day`: the current moment and a new id from the `date` and `uuid`
    // dependencies when not given.
    State();
    State(Platform::Date day, double allDayEventsHeight);

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allCalendars, allEvents, allProjects, allTasks, allDayEventsHeight, allDayEventStates, day,
                 draggedEvents, draggedTasks, hourHeight, id, isSelected, minuteOccupation, newItemStartDate,
                 nonAllDayEventsStates, nonAllDayTasksStates, selectedCalendar, selectedEvents, selectedTask,
                 showNewItemSelector, taskDropTarget, dragOverLocation, dropLocation)
  };

  struct BackgroundTapped {
    Platform::Date date;
    bool operator==(const BackgroundTapped&) const = default;
  };
  struct DaySelected {
    Platform::Date date;
    bool operator==(const DaySelected&) const = default;
  };
  struct DoubleTappedBackground {
    Platform::Date date;
    Point location;
    bool operator==(const DoubleTappedBackground&) const = default;
  };
  struct HourSidebarTapped {
    Platform::Date date;
    double yLocation = 0;
    bool operator==(const HourSidebarTapped&) const = default;
  };
  struct DragEntered {
    Point location;
    bool operator==(const DragEntered&) const = default;
  };
  struct DragUpdated {
    Point location;
    bool operator==(const DragUpdated&) const = default;
  };
  struct PerformDrop {
    std::string taskID;
    Point location;
    bool operator==(const PerformDrop&) const = default;
  };
  using CreateNewEvent = Platform::Tag<"createNewEvent">;
  using DeselectAllEvents = Platform::Tag<"deselectAllEvents">;
  using DeselectAllTasks = Platform::Tag<"deselectAllTasks">;
  using NewEventButtonTapped = Platform::Tag<"newEventButtonTapped">;
  using NewTaskButtonTapped = Platform::Tag<"newTaskButtonTapped">;
  using DragExited = Platform::Tag<"dragExited">;
  using Action = std::variant<BackgroundTapped, DaySelected, DoubleTappedBackground, HourSidebarTapped, DragEntered,
                              DragUpdated, PerformDrop, CreateNewEvent, DeselectAllEvents, DeselectAllTasks,
                              NewEventButtonTapped, NewTaskButtonTapped, DragExited>;
  using Effect = Platform::Effect<Action>;

  // The time on `day` (its calendar day in `calendar`) at height `y`: the nearest quarter hour,
  // from the midnight that starts the day to the one that ends it; `day` itself when the calendar
  // builds no date.
  static Platform::Date dateAtLocation(Platform::Date day, double y, double hourHeight,
                                       const Platform::Calendar& calendar);
  // The same in the user's current calendar.
  static Platform::Date dateAtLocation(Platform::Date day, double y, double hourHeight);

  Platform::Logger logger{"PlannerDayEventsFeature"};

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
