/*
 * Handles the planner's date navigation, layout choice, appearance and selection changes.
 * reduceLifecycle writes quick changes straight into the state and returns an empty effect; only
 * calendar access and the task editor update run as coroutines, which receive copies and answer,
 * if at all, by sending an action. When the page appears, the displayed week is set before the
 * participants are reconciled and the overlay is built, because the overlay's event range is
 * computed from the displayed dates. A selection change looks the id up in the shared arrays and
 * opens, refills or closes the matching editor. An action without a handler here changes nothing.
 */
#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"

namespace Vorna {

namespace {

using Action = PlannerFeature::Action;
using Effect = PlannerFeature::Effect;
using Send = Platform::Send<Action>;

// Whether calendar access was granted is the calendar control's to log; the page goes on either way.
Platform::Async<void> requestCalendarAccessEffect(Send) {
  const auto calendars = Platform::Dependency<AppleCalendarControlKey>{}();
  auto asking = calendars->requestAccess();
  co_await std::move(asking);
}

// The id and the task are taken by value, so the coroutine owns them while it is suspended and
// does not depend on the reducer's locals. A cancelled effect ends before the update is built.
Platform::Async<void> updateTaskEditorEffect(Send send, std::string id, ZelCore::TaskDo task) {
  if (send.isCancelled()) co_return;
  PlannerFeature::TaskEditorAction update{TaskEditorFeature::UpdateEditor{std::move(id), std::move(task)}};
  auto sending = send(std::move(update));
  co_await std::move(sending);
}

// The selected date moved by whole calendar days in the day and week layouts, keeping its wall
// time: a day's start plus 86,400 s on an autumn change day is still that day.
std::optional<int> stepDays(PlannerLayout layout) {
  // Month and year have no day step, and nullopt makes step leave the date alone. The return after
  // the switch covers a value outside the enumerators.
  switch (layout) {
    case PlannerLayout::day:
      return 1;
    case PlannerLayout::week:
      return 7;
    case PlannerLayout::month:
    case PlannerLayout::year:
      return std::nullopt;
  }
  return std::nullopt;
}

// The direction is 1 or -1 and multiplies the layout's step: going back in the week layout adds -7
// days, going forward in the day layout adds 1. If the calendar cannot build the new date, the
// selected one stays.
void step(PlannerFeature::State& state, int direction) {
  const std::optional<int> days = stepDays(state.plannerLayout.value());
  if (!days) return;
  const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  const Platform::Date from = state.selectedDate.value();
  if (const auto to = calendar.dateByAdding(Platform::Calendar::Component::day, direction * *days, from)) {
    state.selectedDate.set(*to);
  }
}

}  // namespace

PlannerFeature::Effect PlannerFeature::reduceLifecycle(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const NewDaySelected& a) -> Effect {
            // Instants are compared, not days, so another time on the same day is still written,
            // while the identical instant is not.
            if (state.selectedDate.value() != a.date) state.selectedDate.set(a.date);
            return {};
          },
          [&](const UpdatePlannerLayout& a) -> Effect {
            // Written even when unchanged: the choice is stored as the user made it.
            state.plannerLayout.set(a.newLayout);
            return {};
          },
          [&](const NextButtonTapped&) -> Effect {
            step(state, 1);
            return {};
          },
          [&](const PreviousButtonTapped&) -> Effect {
            step(state, -1);
            return {};
          },
          [&](const TodayButtonTapped&) -> Effect {
            // Stores the current instant with its time of day, not midnight, in whichever layout
            // is shown.
            state.selectedDate.set(Platform::Dependency<Platform::DateKey>{}()());
            return {};
          },
          [](const RequestCalendarAccess&) -> Effect { return Effect::run(requestCalendarAccessEffect); },
          [](const UpdatePlanner&) -> Effect { return Effect::send(RequestCalendarAccess{}); },
          [&](const OnAppear&) -> Effect {
            state.selectedProject.set(std::nullopt);
            // The week always starts on the calendar's weekday 1, whatever the user's first weekday.
            const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
            const Platform::Date start = ZelCore::startOfWeek(state.selectedDate.value(), calendar);
            state.displayStartDate.set(start);
            // Six days after the start is the seventh day of the week: a week that starts on the
            // 12th is shown through the 18th.
            state.displayEndDate.set(ZelCore::addingDays(start, 6, calendar));
            // Entries are matched to the selected people first, since the overlay reads them.
            reconcileParticipantAvailability(state);
            updateAvailabilityOverlay(state);
            Platform::Dependency<AppTrackerKey>{}()->trackScreen(AppTracker::View::planner);
            return Effect::merge(Effect::send(ResolvePreferredPlannerGoogleAccount{}),
                                 Effect::send(RefreshPlannerMeetingAvailability{}));
          },
          [&](const OnSelectedEventsChange&) -> Effect {
            const std::vector<std::string> selected = state.selectedEvents.value();
            // Only a single selected event can be edited, so none and several both close the
            // editor. An id that is not in the list leaves the editor state as it was.
            if (selected.size() != 1) {
              state.showEventEditorSheet = false;
              state.eventEditorState.reset();
              return {};
            }
            const auto events = state.allEvents.value();
            const ZelCore::Event* event = events.find(selected.front());
            if (event == nullptr) return {};
            // Emplacing replaces an existing editor state, so going from one event to another
            // starts the editor afresh.
            state.eventEditorState.emplace(event->id);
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
            // The pointer leads into the local copy of the array and is valid only in this
            // handler, so the effect below gets the task itself.
            const ZelCore::TaskDo* task = tasks.find(*selected);
            if (task == nullptr) return {};
            // An editor that is already open keeps its state; the update sent below is what brings
            // the newly selected task to it.
            if (!state.taskEditorState) state.taskEditorState.emplace(*task);
            state.showTaskEditorSheet = true;
            return Effect::run(updateTaskEditorEffect, *selected, *task);
          },
          [](const auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
