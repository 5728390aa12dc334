#pragma once

// The Today page's feature: the split between the task pane and the planner, the task and event
// editors the page embeds, a new inbox task, deleting the highlighted tasks, removing a new task
// left blank, and the page's start-up work (screen view, reminder rebuild, calendar access, today's
// events, notification permission).

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/DaySummary.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/UserInfo.hpp"
#include "app/Sources/DayTasks/TodayDisplayOption.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Describe.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

// The day summary is compared whole and described by its date alone in test diffs.
template <>
struct Platform::ValueTraits<Vorna::DaySummary> {
  static bool equal(const Vorna::DaySummary& a, const Vorna::DaySummary& b) { return a == b; }
  static std::string describe(const Vorna::DaySummary&) { return "DaySummary"; }
};

namespace Vorna {

struct TodayFeature {
  struct State {
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Area>> allAreas{SharedKeys::allAreas};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects{SharedKeys::allProjects};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks{SharedKeys::allTasks};
    Platform::Shared<std::optional<std::string>> selectedProject{SharedKeys::selectedProject};
    Platform::Shared<std::optional<DaySummary>> daySummary{SharedKeys::daySummary};
    std::optional<EventEditorFeature::State> eventEditorState;
    std::optional<std::string> greeting;
    bool hasCalendarAccess = true;
    Platform::Shared<std::vector<std::string>> highlightedTasks{SharedKeys::highlightedTasks};
    std::optional<Platform::Date> lastUpdatedBirthdaysDate;
    Platform::Shared<std::string> newFeaturesVersion{SharedKeys::newFeaturesVersion};
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
    Platform::Shared<std::string> selectedTodayDisplayOption{SharedKeys::selectedTodayDisplayOption};
    bool showDisplayOptionsSheet = false;
    bool showEventEditorSheet = false;
    Platform::Shared<bool> showCalendarConnections{SharedKeys::showCalendarConnections};
    Platform::Shared<bool> showNewFeaturesSetting{SharedKeys::showNewFeatures};
    bool showTaskEditorSheet = false;
    Platform::Shared<bool> showTutorial{SharedKeys::showTutorial};
    bool switchButtonPressed = false;
    std::optional<TaskEditorFeature::State> taskEditorState;
    Platform::Shared<UserInfo> userInfo{SharedKeys::userInfo};
    // The normalised share at the start of a drag of the resize bar; absent otherwise.
    std::optional<double> previousTaskListsWidthRatio;
    // The task pane's share of the width (a stored value above 1 is a width in points).
    Platform::Shared<double> taskListsWidthRatio{SharedKeys::taskListsWidth};

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allAreas, allEvents, allProjects, allTasks, selectedProject, daySummary, eventEditorState,
                 greeting, hasCalendarAccess, highlightedTasks, lastUpdatedBirthdaysDate, newFeaturesVersion,
                 selectedEvents, selectedTask, selectedTodayDisplayOption, showDisplayOptionsSheet,
                 showEventEditorSheet, showCalendarConnections, showNewFeaturesSetting, showTaskEditorSheet,
                 showTutorial, switchButtonPressed, taskEditorState, userInfo, previousTaskListsWidthRatio,
                 taskListsWidthRatio)
  };

  struct NormalizeTaskListsWidth {
    double totalWidth = 0;
    bool operator==(const NormalizeTaskListsWidth&) const = default;
  };
  struct RestoreHiddenPane {
    double totalWidth = 0;
    bool operator==(const RestoreHiddenPane&) const = default;
  };
  struct TasksListsResized {
    double xTranslation = 0;
    double totalWidth = 0;
    bool operator==(const TasksListsResized&) const = default;
  };
  using AddTaskButtonTapped = Platform::Tag<"addTaskButtonTapped">;
  using DeleteKeyPressed = Platform::Tag<"deleteKeyPressed">;
  using FinishTaskEdit = Platform::Tag<"finishTaskEdit">;
  using OnAppear = Platform::Tag<"onAppear">;
  using OnSelectedEventsChange = Platform::Tag<"onSelectedEventsChange">;
  using OnSelectedTasksChange = Platform::Tag<"onSelectedTasksChange">;
  using SetupNotifications = Platform::Tag<"setupNotifications">;
  using TasksListsResizeEnded = Platform::Tag<"tasksListsResizeEnded">;
  using TitleButtonTapped = Platform::Tag<"titleButtonTapped">;
  using UpdateBirthdays = Platform::Tag<"updateBirthdays">;
  using UpdateEvents = Platform::Tag<"updateEvents">;
  // The binding case comes last: a parent embeds this action in a case that must be default-made.
  using Action = std::variant<NormalizeTaskListsWidth, RestoreHiddenPane, TasksListsResized, AddTaskButtonTapped,
                              DeleteKeyPressed, FinishTaskEdit, OnAppear, OnSelectedEventsChange,
                              OnSelectedTasksChange, SetupNotifications, TasksListsResizeEnded, TitleButtonTapped,
                              UpdateBirthdays, UpdateEvents, Platform::BindingAction<State>>;
  using Effect = Platform::Effect<Action>;

  // --- the split ----------------------------------------------------------------------------------
  // 0.5 for a width of 0 or less; else the share (a ratio above 1 divided by the width), 0 below
  // 0.2 (task pane hidden), 1 above 0.8 (planner hidden).
  static double normalizedWidthRatio(double ratio, double totalWidth);
  // The share after dragging `translation` points from the drag-start share `base`.
  static double resizedWidthRatio(double base, double translation, double totalWidth);
  // A hidden pane pulled out snaps open at a fifth of the width once the pointer moved a tenth.
  static double effectiveTranslation(double translation, double base, double totalWidth);

  Platform::Logger logger{"TodayFeature"};

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
