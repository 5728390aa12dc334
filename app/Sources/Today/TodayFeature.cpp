/*
 * Turns the Today page's actions into state changes and background work. The reducer updates the
 * state at once and returns an effect for whatever needs the task store, the calendar or the
 * notification centre. Effects are coroutines that look up their dependencies when they run and do
 * not receive the state, so the ids and tasks they need are copied out first. The start-up effect
 * sends further actions back through the reducer. Pane width and selections live in shared values,
 * while the editors and sheet flags belong to this state.
 */
#include "app/Sources/Today/TodayFeature.hpp"

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/TaskDragDrop.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/Today/TaskNotificationRebuild.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using Action = TodayFeature::Action;
using Effect = TodayFeature::Effect;
using Send = Platform::Send<Action>;
using ZelCore::TaskDo;

constexpr double hiddenBelow = 0.2;
constexpr double hiddenAbove = 0.8;
constexpr double restoreInterval = 20.0;  // seconds between refreshes of today's events

const auto listSpring = Platform::Animation::spring(0.5, 1.0, 0);

double clampedShare(double x) {
  if (x < hiddenBelow) return 0;
  if (x > hiddenAbove) return 1;
  return x;
}

// Every awaited call is made into a named local first: g++ 12 mishandles temporaries inside a
// co_await expression.
Platform::Async<void> addTaskEffect(Send, TaskDo task) {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  try {
    // The id is copied out first because the order in which arguments are evaluated is
    // unspecified: reading task.id in the call that moves the task could find it already emptied.
    std::string id = task.id;
    auto adding = data.taskDB->addTaskUndoable(std::move(id), std::move(task), "inbox", std::nullopt, true);
    co_await std::move(adding);
  } catch (const Platform::CancellationError&) {
    // Cancellation is no failure to show the user, so it is passed on before the general handler
    // can report it.
    throw;
  } catch (const std::exception& error) {
    WarningHelper::showError(error, "Error creating task");
  }
}

Platform::Async<void> deleteSelectedTasksEffect(Send, std::vector<std::string> ids, Platform::Logger logger) {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  // The tasks are deleted one after another, each awaited before the next begins.
  for (const std::string& id : ids) {
    try {
      auto deleting = data.taskDB->deleteTask(id);  // one undo step "Delete Task" per task
      co_await std::move(deleting);
    } catch (const Platform::CancellationError&) {
      throw;
    } catch (const std::exception& error) {
      logger.error("Error deleting selected tasks: {}", Platform::priv(std::string(error.what())));
      // The user pressed Delete: a silent failure would look like a deletion that happened.
      WarningHelper::showError(error, "Error deleting tasks");
      // Stops at the first failure. With a, b and c highlighted and b failing, a stays deleted, c
      // is not tried and the selection is kept, because clearing it comes after the loop.
      co_return;
    }
  }
  TaskUtils::clearTaskSelection();
}

Platform::Async<void> finishTaskEditEffect(Send, std::string id, Platform::Logger logger) {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  try {
    auto removing = data.taskDB->permanentlyDeleteTask(std::move(id));
    co_await std::move(removing);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    // The failure is logged without a message to the user; the reducer closed the editor before
    // this effect began.
    logger.error("Error checking task content before deletion: {}", Platform::priv(std::string(error.what())));
  }
}

Platform::Async<void> onAppearEffect(Send send, Platform::Logger logger) {
  Platform::Dependency<AppTrackerKey>{}()->trackScreen(AppTracker::View::today);
  if (!send.isCancelled()) {
    auto setup = send(TodayFeature::SetupNotifications{});
    co_await std::move(setup);
  }
  // Records that the access request came back without throwing, not that access was granted. A
  // failure skips the event refresh but still lets the notification request below run.
  bool answered = false;
  try {
    const auto calendars = Platform::Dependency<AppleCalendarControlKey>{}();
    auto asking = calendars->requestAccess();
    co_await std::move(asking);
    answered = true;
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    logger.error("Error updating Today events: {}", Platform::priv(std::string(error.what())));
  }
  if (answered) {
    auto updating = send(TodayFeature::UpdateEvents{}, listSpring);
    co_await std::move(updating);
  }
  // Comes after the awaited calendar request, so the two permission requests do not overlap.
  try {
    const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
    auto asking = manager->center()->requestAuthorization({.alert = true, .sound = true, .badge = true});
    co_await std::move(asking);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    logger.error("Error requesting notification authorization: {}", Platform::priv(std::string(error.what())));
  }
}

Platform::Async<void> setupNotificationsEffect(Send) {
  // The request is a plain call with nothing to await; co_return is what makes this function the
  // coroutine that Effect::run takes.
  Platform::Dependency<TaskNotificationRebuildKey>{}()->request();
  co_return;
}

Platform::Async<void> updateEventsEffect(Send) {
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  Platform::Dependency<AppleCalendarControlKey>{}()->refreshDisplayedEvents({now}, Platform::TaskPriority::low,
                                                                             restoreInterval);
  co_return;
}

// The caller supplies the id so that it can select the task and open its editor before the store
// has it. One timestamp serves as creation and start date, and the start counts as a day without a
// time.
TaskDo newInboxTask(std::string id, Platform::Date now) {
  TaskDo::Fields fields;
  fields.id = std::move(id);
  fields.projectID = "inbox";
  fields.sectionID = "inbox";
  fields.creationDate = now;
  fields.startDate = now;
  fields.startDateIncludesTime = false;
  fields.priority = 1;
  fields.coins = 1;
  return TaskDo(std::move(fields));
}

}  // namespace

double TodayFeature::normalizedWidthRatio(double ratio, double totalWidth) {
  if (totalWidth <= 0) return 0.5;
  // At width 1000 a stored 300 gives 0.3, 100 gives 0.1 and so 0, and 900 gives 1. A value of
  // exactly 1 is taken as a share, not as one point.
  return clampedShare(ratio > 1 ? ratio / totalWidth : ratio);
}

double TodayFeature::effectiveTranslation(double t, double b, double w) {
  // At width 1000, z is 200 and h is 100. A pull of 50 counts as 100, a share of 0.1 that is still
  // clamped to hidden; 100 counts as 200 and reaches 0.2; 150 counts as 250. Both formulas give z
  // at h, so the pane does not jump there, and beyond it the edge stays h ahead of the pointer.
  // Comparing with exactly 0 works because clampedShare returns that literal.
  if (b == 0 && t > 0) {
    const double z = hiddenBelow * w;
    const double h = z / 2;
    return t <= h ? 2 * t : t - h + z;
  }
  // The mirror case for a hidden planner: at width 1000 a pull of -50 counts as -100, leaving 0.9,
  // which is clamped back to 1, while -150 counts as -250 and gives 0.75.
  if (b == 1 && t < 0) {
    const double z = (1 - hiddenAbove) * w;
    const double h = z / 2;
    const double magnitude = -t;
    return magnitude <= h ? 2 * t : -(z + (magnitude - h));
  }
  return t;
}

double TodayFeature::resizedWidthRatio(double b, double t, double w) {
  // Without a usable width the drag is ignored, which also avoids dividing by zero. Otherwise a
  // base of 0.5 dragged by 100 at width 1000 gives 0.6, and by 350 gives 0.85, clamped to 1. Note
  // that effectiveTranslation takes the translation before the base.
  if (w <= 0) return clampedShare(b);
  return clampedShare(b + effectiveTranslation(t, b, w) / w);
}

TodayFeature::Effect TodayFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [](const Platform::BindingAction<State>&) -> Effect { return {}; },
          [&](const NormalizeTaskListsWidth& a) -> Effect {
            // Replaces a width in points by a share. A total width of 0 or less would store 0.5
            // over the user's value, so send this once the view has its real width. The comparison
            // avoids writing a shared value that has not changed.
            const double current = state.taskListsWidthRatio.value();
            const double n = normalizedWidthRatio(current, a.totalWidth);
            if (n != current) state.taskListsWidthRatio.set(n);
            if (state.previousTaskListsWidthRatio) {
              state.previousTaskListsWidthRatio = normalizedWidthRatio(*state.previousTaskListsWidthRatio, a.totalWidth);
            }
            return {};
          },
          [&](const RestoreHiddenPane& a) -> Effect {
            const double n = normalizedWidthRatio(state.taskListsWidthRatio.value(), a.totalWidth);
            // A hidden pane returns at its smallest visible share: 0 becomes 0.2 and 1 becomes
            // 0.8. Dropping the drag base makes the next drag start from the restored share.
            state.taskListsWidthRatio.set(n == 0 ? hiddenBelow : n == 1 ? hiddenAbove : n);
            state.previousTaskListsWidthRatio.reset();
            return {};
          },
          [&](const TasksListsResized& a) -> Effect {
            // The first event of a drag fixes the base, and later ones are measured from it, so
            // xTranslation is the total since the drag began. From 0.5 at width 1000, translations
            // of 50 and then 80 give 0.55 and 0.58, not 0.63.
            if (!state.previousTaskListsWidthRatio) {
              state.previousTaskListsWidthRatio = normalizedWidthRatio(state.taskListsWidthRatio.value(), a.totalWidth);
            }
            state.taskListsWidthRatio.set(resizedWidthRatio(*state.previousTaskListsWidthRatio, a.xTranslation, a.totalWidth));
            return {};
          },
          [&](const TasksListsResizeEnded&) -> Effect {
            // If the base stayed, the next drag would start from where this one began.
            state.previousTaskListsWidthRatio.reset();
            return {};
          },
          [&](const AddTaskButtonTapped&) -> Effect {
            std::string id = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
            const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
            TaskDo task = newInboxTask(id, now);
            // The editor is filled from the local task because the store write has not run yet.
            // The id selected here is the one the effect saves.
            state.selectedTask.set(id);
            state.showTaskEditorSheet = true;
            state.taskEditorState.emplace(task);
            return Effect::run(addTaskEffect, std::move(task));
          },
          [&](const DeleteKeyPressed&) -> Effect {
            std::vector<std::string> ids = state.highlightedTasks.value();
            if (ids.empty()) return {};
            return Effect::run(deleteSelectedTasksEffect, std::move(ids), logger);
          },
          [&](const FinishTaskEdit&) -> Effect {
            // The id has to be read before the reset below destroys the editor state that holds
            // it. With no task editor open, the sheets and selections are still cleared but no
            // effect runs.
            std::optional<std::string> editedID;
            if (state.taskEditorState) editedID = state.taskEditorState->id;
            TaskUtils::clearTaskSelection();
            state.taskEditorState.reset();
            state.showTaskEditorSheet = false;
            state.showDisplayOptionsSheet = false;
            state.selectedEvents.set({});
            state.showEventEditorSheet = false;
            if (!editedID) return {};
            return Effect::run(finishTaskEditEffect, std::move(*editedID), logger);
          },
          [&](const OnAppear&) -> Effect {
            state.selectedProject.set(std::nullopt);
            // The state has no field for the selected area, so a temporary handle on the same key
            // writes it.
            Platform::Shared(SharedKeys::selectedArea).set(std::nullopt);
            return Effect::run(onAppearEffect, logger);
          },
          [&](const OnSelectedEventsChange&) -> Effect {
            const std::vector<std::string> selected = state.selectedEvents.value();
            // The event editor needs exactly one selected event; none or several close it.
            if (selected.size() != 1) {
              state.showEventEditorSheet = false;
              state.eventEditorState.reset();
              return {};
            }
            const auto events = state.allEvents.value();
            const ZelCore::Event* event = events.find(selected.front());
            // An id that allEvents does not hold leaves the editor and its sheet as they were.
            if (!event) return {};
            state.eventEditorState.emplace(event->id);
            state.showEventEditorSheet = true;
            return {};
          },
          [&](const OnSelectedTasksChange&) -> Effect {
            const std::optional<std::string> selected = state.selectedTask.value();
            if (!selected) {
              state.showTaskEditorSheet = false;
              state.taskEditorState.reset();
              return {};
            }
            const auto tasks = state.allTasks.value();
            const TaskDo* task = tasks.find(*selected);
            if (!task) return {};
            // Keeps the editor that AddTaskButtonTapped has just filled when its own change of
            // selection arrives here.
            if (!state.taskEditorState) state.taskEditorState.emplace(*task);
            state.showTaskEditorSheet = true;
            return {};
          },
          [](const SetupNotifications&) -> Effect { return Effect::run(setupNotificationsEffect); },
          [&](const TitleButtonTapped&) -> Effect {
            state.showDisplayOptionsSheet = true;
            return {};
          },
          [](const UpdateBirthdays&) -> Effect { return {}; },
          [](const UpdateEvents&) -> Effect { return Effect::run(updateEventsEffect); },
      },
      action);
}

}  // namespace Vorna
