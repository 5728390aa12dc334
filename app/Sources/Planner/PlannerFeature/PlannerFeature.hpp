#pragma once

// The planner page's feature. Most of what the page shows belongs to the whole app and lives in
// shared keys (collections, selections, the shown range, the layout, the meeting context); the
// page's own fields hold the editors it embeds, the toolbar's people search, the availability of
// the people picked for a meeting and one day column. For every action the binding step runs,
// then the day column for its own case, then the planner's reduce; the meeting actions go on to
// `reduceMeeting`.

#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccount.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DayTasks/DayTasksFeature.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Sources/Planner/Meeting/AttendeeSearchError.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilityFetchWindow.hpp"
#include "app/Sources/Planner/Meeting/ParticipantCalendarAvailabilityState.hpp"
#include "app/Sources/Planner/Meeting/ParticipantCalendarFetchOutcome.hpp"
#include "app/Sources/Planner/PlannerDay/PlannerDayFeature.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Failure.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct PlannerFeature {
  struct State {
    // Opens the shared keys (a key another feature opened first keeps its value), starts the
    // page's own fields empty and builds the day column on `hourHeight`.
    State(std::optional<EventEditorFeature::State> eventEditorState, double hourHeight);

    Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> allCalendars{SharedKeys::allCalendars};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks{SharedKeys::allTasks};
    Platform::Shared<std::optional<std::string>> defaultCalendarID{SharedKeys::defaultCalendarID};
    Platform::Shared<PlannerAvailabilityOverlayState> plannerAvailabilityOverlay{SharedKeys::plannerAvailabilityOverlay};
    Platform::Shared<PlannerMeetingContextState> plannerMeetingContext{SharedKeys::plannerMeetingContext};
    Platform::Shared<std::optional<std::string>> selectedProject{SharedKeys::selectedProject};
    Platform::Shared<Platform::Date> displayStartDate{SharedKeys::displayStartDate};
    Platform::Shared<Platform::Date> displayEndDate{SharedKeys::displayEndDate};
    Platform::Shared<std::vector<std::string>> draggedEvents{SharedKeys::draggedEvents};
    std::optional<EventEditorFeature::State> eventEditorState;
    double hourHeight = 60;
    bool isReauthenticatingPlannerGoogle = false;
    bool isSearchingPlannerPeople = false;
    PlannerDayFeature::State plannerDayState;
    std::optional<AttendeeSearchError> plannerMeetingSearchError;
    std::string plannerMeetingSearchText;
    std::vector<GooglePersonSuggestion> plannerMeetingSuggestions;
    std::map<std::string, ParticipantCalendarAvailabilityState> plannerParticipantAvailabilityByEmail;
    Platform::Shared<Platform::Date> selectedDate{SharedKeys::selectedDate};
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
    bool showEventEditorSheet = false;
    bool showTaskEditorSheet = false;
    std::optional<TaskEditorFeature::State> taskEditorState;
    Platform::Shared<PlannerLayout> plannerLayout{SharedKeys::plannerLayout};

    // The window for the shown range, now and the user's calendar.
    ParticipantAvailabilityFetchWindow availabilityFetchWindow() const;
    // The people whose calendars must be read for `window`: those not yet read, and those read
    // for a window that does not cover it; never those whose calendar could not be read.
    std::vector<std::string> participantsNeedingAvailability(const ParticipantAvailabilityFetchWindow& window) const;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allCalendars, allEvents, allTasks, defaultCalendarID, plannerAvailabilityOverlay,
                 plannerMeetingContext, selectedProject, displayStartDate, displayEndDate, draggedEvents,
                 eventEditorState, hourHeight, isReauthenticatingPlannerGoogle, isSearchingPlannerPeople,
                 plannerDayState, plannerMeetingSearchError, plannerMeetingSearchText, plannerMeetingSuggestions,
                 plannerParticipantAvailabilityByEmail, selectedDate, selectedEvents, selectedTask,
                 showEventEditorSheet, showTaskEditorSheet, taskEditorState, plannerLayout)
  };

  // --- actions: payload cases first, then those without, in their fixed order ------------------
  struct NewDaySelected {
    Platform::Date date;
  };
  struct PlannerAvailabilityResponse {
    std::vector<ParticipantCalendarFetchOutcome> outcomes;
  };
  struct PlannerDayAction {
    PlannerDayFeature::Action action;
  };
  // An action for one day of a collection of days; the planner holds no such collection.
  struct PlannerDaysAction {
    std::string id;
    PlannerDayFeature::Action action;
  };
  struct PlannerMeetingPersonRemoved {
    std::string email;
  };
  struct PlannerMeetingPersonSelected {
    GooglePersonSuggestion person;
  };
  struct PlannerMeetingSearchResponse {
    Platform::TaskResult<std::vector<GooglePersonSuggestion>> result;
  };
  struct PlannerMeetingSearchTextChanged {
    std::string text;
  };
  struct PreferredPlannerGoogleAccountResponse {
    std::optional<std::string> email;
  };
  struct ReconnectPlannerGoogleForPeopleResponse {
    Platform::TaskResult<GoogleAccount> result;
  };
  struct TaskEditorAction {
    TaskEditorFeature::Action action;
  };
  struct UpdatePlannerLayout {
    PlannerLayout newLayout = PlannerLayout::week;
  };
  using BackgroundTapped = Platform::Tag<"backgroundTapped">;
  using CloseSelectors = Platform::Tag<"closeSelectors">;
  struct DayTasksAction {
    DayTasksFeature::Action action;
  };
  using FinishEdits = Platform::Tag<"finishEdits">;
  using NextButtonTapped = Platform::Tag<"nextButtonTapped">;
  using PerformPlannerMeetingSearch = Platform::Tag<"performPlannerMeetingSearch">;
  using PlannerDisplayRangeChanged = Platform::Tag<"plannerDisplayRangeChanged">;
  using PlannerMeetingPeopleCleared = Platform::Tag<"plannerMeetingPeopleCleared">;
  using PreviousButtonTapped = Platform::Tag<"previousButtonTapped">;
  using ReconnectPlannerGoogleForPeopleTapped = Platform::Tag<"reconnectPlannerGoogleForPeopleTapped">;
  using RefreshPlannerMeetingAvailability = Platform::Tag<"refreshPlannerMeetingAvailability">;
  using ResolvePreferredPlannerGoogleAccount = Platform::Tag<"resolvePreferredPlannerGoogleAccount">;
  using RequestCalendarAccess = Platform::Tag<"requestCalendarAccess">;
  using OnAppear = Platform::Tag<"onAppear">;
  using OnSelectedEventsChange = Platform::Tag<"onSelectedEventsChange">;
  using OnSelectedTasksChange = Platform::Tag<"onSelectedTasksChange">;
  using TodayButtonTapped = Platform::Tag<"todayButtonTapped">;
  using UpdatePlanner = Platform::Tag<"updatePlanner">;

  using Action = std::variant<
      Platform::BindingAction<State>, NewDaySelected, PlannerAvailabilityResponse, PlannerDayAction, PlannerDaysAction,
      PlannerMeetingPersonRemoved, PlannerMeetingPersonSelected, PlannerMeetingSearchResponse,
      PlannerMeetingSearchTextChanged, PreferredPlannerGoogleAccountResponse, ReconnectPlannerGoogleForPeopleResponse,
      TaskEditorAction, UpdatePlannerLayout, BackgroundTapped, CloseSelectors, DayTasksAction, FinishEdits,
      NextButtonTapped, PerformPlannerMeetingSearch, PlannerDisplayRangeChanged, PlannerMeetingPeopleCleared,
      PreviousButtonTapped, ReconnectPlannerGoogleForPeopleTapped, RefreshPlannerMeetingAvailability,
      ResolvePreferredPlannerGoogleAccount, RequestCalendarAccess, OnAppear, OnSelectedEventsChange,
      OnSelectedTasksChange, TodayButtonTapped, UpdatePlanner>;
  using Effect = Platform::Effect<Action>;

  // The ids of the people search and of the availability refresh, the only cancellable effects.
  enum class CancelID { plannerMeetingSearch, plannerMeetingAvailabilityRefresh };

  static auto children() {
    return Platform::steps(Platform::scope<&State::plannerDayState, &PlannerDayAction::action>(PlannerDayFeature{}));
  }

  Effect reduce(State& state, const Action& action) const;
  // The ten actions of the page's life: the selected date, the layout, calendar access, the page
  // appearing and the editors following the selections.
  Effect reduceLifecycle(State& state, const Action& action) const;
  // The thirteen meeting actions: the people search, the selected people, their availability and
  // reconnecting Google for the search.
  Effect reduceMeeting(State& state, const Action& action) const;

  // Drops both editors and every selection of events and tasks; with `closeSheets` also lowers
  // both sheet flags. The selected date, the shown range and the meeting are left alone.
  static void clearEditorsAndSelections(State& state, bool closeSheets);
  // Rewrites the toolbar's entry of the shared availability overlay from the selected people:
  // none while nobody is selected.
  static void updateAvailabilityOverlay(const State& state);

  // --- meeting planning (the people picked in the toolbar and their availability) -------------
  // Fits the availability entries to the people selected for a meeting: an entry for each
  // selected person with an address (a new one not yet fetched), none for anybody else.
  static void reconcileParticipantAvailability(State& state);
  // Marks the person's busy times drawn, making the entry when missing.
  static void showParticipantAvailability(State& state, const std::string& normalizedEmail);
  // Whether anyone of that normalised address was selected and is now removed.
  static bool removeSelectedPerson(State& state, const std::string& normalizedEmail);
  // Empties the selection and returns the addresses it held; nothing when none had an address.
  static std::vector<std::string> clearSelectedPeople(State& state);
  // The person as drawn in the toolbar's overlay: their events in the user's own Google calendar
  // of that address, else their fetched and shown busy times; none without an address, or without
  // both events and such a calendar.
  static std::optional<PlannerAvailabilityOverlayParticipant> makeToolbarOverlayParticipant(
      const State& state, const GooglePersonSuggestion& person);
  static std::vector<ZelCore::Event> ownCalendarOverlayEvents(const State& state, const std::string& normalizedEmail);
  static std::set<std::string> matchingGoogleCalendarIDs(const State& state, std::string_view email);
  // The people to fetch for `window`; those not tried yet become probing.
  static std::vector<std::string> markParticipantsProbing(State& state, const ParticipantAvailabilityFetchWindow& window);
  static void applyAvailabilityResponse(State& state, const std::vector<ParticipantCalendarFetchOutcome>& outcomes);
  // A refresh 350 ms after the last range change, when anybody needs data for the new range.
  static Effect scheduleMeetingAvailabilityRefresh(State& state);
  // Reads the calendars of the people who need it for the shown range.
  static Effect refreshMeetingAvailability(State& state);
  // One person's calendar through the accounts in order: the first that sees events wins, one that
  // sees none counts only when no later one sees any; failure when none could read it.
  static Platform::Async<ParticipantCalendarFetchOutcome> fetchParticipantOutcome(
      std::string participantEmail, std::vector<std::string> accountEmails, ParticipantAvailabilityFetchWindow window);
};

}  // namespace Vorna
