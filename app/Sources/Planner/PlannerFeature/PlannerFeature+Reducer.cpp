/*
 * Sends each planner action to the code that answers it. `reduce` visits the action variant: a
 * background tap and the end of editing are settled here by clearing editors and selections, while
 * two compile-time lists pass other types on to `reduceLifecycle` or `reduceMeeting`. Whatever is
 * on neither list yields an empty effect and leaves the state as it was.
 */
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"

namespace Vorna {

void PlannerFeature::clearEditorsAndSelections(State& state, bool closeSheets) {
  state.eventEditorState.reset();
  state.taskEditorState.reset();
  if (closeSheets) {
    state.showEventEditorSheet = false;
    state.showTaskEditorSheet = false;
  }
  // Selections sit in shared keys, so emptying them here also empties them for other holders of
  // those keys, unlike the editors above, which belong to this state.
  state.draggedEvents.set({});
  state.selectedEvents.set({});
  state.selectedTask.set(std::nullopt);
}

PlannerFeature::Effect PlannerFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const BackgroundTapped&) -> Effect {
            // The sheet flags keep their values on a background tap; only `FinishEdits` lowers
            // them.
            clearEditorsAndSelections(state, false);
            return {};
          },
          [&](const FinishEdits&) -> Effect {
            clearEditorsAndSelections(state, true);
            return {};
          },
          [&](const auto& other) -> Effect {
            using Case = std::decay_t<decltype(other)>;
            // The type is tested at compile time. An action type missing from both lists still
            // compiles and falls through to the empty effect, so a new action has to be added to
            // one of them to take effect.
            if constexpr (std::is_same_v<Case, NewDaySelected> || std::is_same_v<Case, UpdatePlannerLayout> ||
                          std::is_same_v<Case, NextButtonTapped> || std::is_same_v<Case, PreviousButtonTapped> ||
                          std::is_same_v<Case, RequestCalendarAccess> || std::is_same_v<Case, OnAppear> ||
                          std::is_same_v<Case, OnSelectedEventsChange> ||
                          std::is_same_v<Case, OnSelectedTasksChange> || std::is_same_v<Case, TodayButtonTapped> ||
                          std::is_same_v<Case, UpdatePlanner>) {
              // The whole variant is passed on, not `other`, because `reduceLifecycle` takes an
              // `Action` and picks the case out again.
              return reduceLifecycle(state, action);
            } else if constexpr (std::is_same_v<Case, PlannerAvailabilityResponse> ||
                                 std::is_same_v<Case, PlannerMeetingPersonRemoved> ||
                                 std::is_same_v<Case, PlannerMeetingPersonSelected> ||
                                 std::is_same_v<Case, PlannerMeetingSearchResponse> ||
                                 std::is_same_v<Case, PlannerMeetingSearchTextChanged> ||
                                 std::is_same_v<Case, PreferredPlannerGoogleAccountResponse> ||
                                 std::is_same_v<Case, ReconnectPlannerGoogleForPeopleResponse> ||
                                 std::is_same_v<Case, PerformPlannerMeetingSearch> ||
                                 std::is_same_v<Case, PlannerDisplayRangeChanged> ||
                                 std::is_same_v<Case, PlannerMeetingPeopleCleared> ||
                                 std::is_same_v<Case, ReconnectPlannerGoogleForPeopleTapped> ||
                                 std::is_same_v<Case, RefreshPlannerMeetingAvailability> ||
                                 std::is_same_v<Case, ResolvePreferredPlannerGoogleAccount>) {
              return reduceMeeting(state, action);
            } else {
              // The binding step and the day column have already run; the task editor's update, a
              // day of a collection the planner does not hold, closing selectors and a day list's
              // action change nothing here.
              return {};
            }
          },
      },
      action);
}

}  // namespace Vorna
