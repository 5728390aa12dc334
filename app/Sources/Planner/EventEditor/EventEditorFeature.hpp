#pragma once

// The event editor's state and reducer. One State edits one event, named by the `id` of Event:
// the shared draft when the draft has that id, else the stored event of "allEvents". Edits go to
// one working copy, chosen in this order: the pending series edit, the draft (under its lock),
// the pending edit of a stored event, begun from the stored event at the first edit. Only the
// saves talk to a provider. The hosts (the planner page, the Today page and the tray) hold an
// optional State for the one selected event and read the derived values below.
//
// The reducer's work is split by topic over several files: the field edits, dates, calendar and
// type; the attendees and people search; the attendees' availability; the series edits; deleting
// and discarding; the saves and the meeting link.

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/Sources/Components/RecurringDeletionOption.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccount.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"
#include "app/Sources/Data/Models/CachedPersonProfile.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/EventEditor/ComparableAttendee.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorState.hpp"
#include "app/Sources/Planner/Meeting/AttendeeSearchError.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilityFetchWindow.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilitySuggestion.hpp"
#include "app/Sources/Planner/Meeting/ParticipantCalendarAvailabilityState.hpp"
#include "app/Sources/Planner/Meeting/ParticipantCalendarFetchOutcome.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/CalendarStore/StoreStructuredLocation.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Failure.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct EventEditorFeature {
  using Profiles = std::map<std::string, CachedPersonProfile>;
  using AvailabilityByEmail = std::map<std::string, ParticipantCalendarAvailabilityState>;

  struct State {
    // The start and end a timed event had before it was made all-day.
    struct TimedDateRange {
      Platform::Date startDate;
      Platform::Date endDate;
      bool operator==(const TimedDateRange&) const = default;
    };
    using PendingDiscardTarget = Vorna::PendingDiscardTarget;
    // A type change waiting for the user's confirmation.
    struct PendingEventTypeChangeWarning {
      ZelCore::EventType targetType = ZelCore::EventType::defaultEvent;
      bool appliesImmediately = false;  // the editor edited the draft when it was asked
      bool operator==(const PendingEventTypeChangeWarning&) const = default;
    };

    // Every other field starts as below; the shared ones read their keys.
    explicit State(std::string eventID);

    Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> allCalendars{SharedKeys::allCalendars};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Shared<Profiles> cachedPersonProfiles{SharedKeys::cachedPersonProfiles};
    Platform::Shared<Platform::Date> displayEndDate{SharedKeys::displayEndDate};
    Platform::Shared<Platform::Date> displayStartDate{SharedKeys::displayStartDate};
    Platform::Shared<std::optional<ZelCore::Event>> draftEvent{SharedKeys::draftEvent};
    Platform::Shared<PlannerAvailabilityOverlayState> plannerAvailabilityOverlay{SharedKeys::plannerAvailabilityOverlay};
    std::optional<AttendeeSearchError> attendeeSearchError;
    std::string attendeeSearchText;
    std::vector<GooglePersonSuggestion> attendeeSuggestions;
    EventEditorState editorStage = EventEditorState::eventDetails;
    AvailabilityByEmail participantAvailabilityByEmail;  // keyed by normalised e-mail
    std::vector<ParticipantAvailabilitySuggestion> participantAvailabilitySuggestions;
    Platform::Date datePickerSelectedDate;  // now, when the State is made
    std::optional<std::vector<std::string>> recurringEditRecurrenceBaseline;
    std::optional<ZelCore::Event> pendingEventEditBaseline;
    std::optional<PendingDiscardTarget> pendingDiscardTarget;
    std::optional<ZelCore::Event> pendingEventEdit;
    std::optional<ZelCore::Event> pendingRecurringEdit;
    std::optional<PendingEventTypeChangeWarning> pendingEventTypeChangeWarning;
    std::optional<FieldType> focusedField;
    std::string id;
    bool isAddingAttendee = false;
    bool isHoveringDelete = false;
    bool isReauthenticatingGoogle = false;
    bool isSearchingAttendees = false;
    bool isAddingGoogleMeet = false;
    bool isSavingDraftEvent = false;
    bool isSavingPendingEventEdit = false;
    bool joinVideoCallEnabled = false;
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    bool showTimePicker = false;
    std::string locationString;
    std::optional<std::vector<ZelCore::Participant>> pendingAttendeesUpdate;
    bool pendingAddGoogleMeetOnSave = false;
    std::optional<TimedDateRange> previousTimedDateRange;
    bool shouldDismissAfterSave = false;
    bool showDiscardDraftConfirmation = false;

    // -- derived at every read, never stored

    // The series copy, else the pending edit, else this editor's draft, else the stored event,
    // else a new "Error" placeholder with fresh ids at each read.
    ZelCore::Event editedEvent() const;
    // The event of "allEvents" with this editor's id.
    std::optional<ZelCore::Event> storedEvent() const;
    // The shared draft is this editor's event.
    bool isEditingDraft() const;
    bool isSaving() const { return isSavingDraftEvent || isSavingPendingEventEdit; }
    bool hasPendingEventEdit() const { return pendingEventEdit.has_value(); }
    bool hasPendingRecurringEdit() const { return pendingRecurringEdit.has_value(); }
    // The pending edit differs from its baseline (else the stored event), or a Meet link waits.
    bool hasPendingEventEditChanges() const;
    // The series copy differs from the stored event (its recurrence from the fetched baseline).
    bool hasPendingRecurringEditChanges() const;
    // A draft, or unsaved changes of an event or of its series: what the tray guards.
    bool hasUnsavedWork() const {
      return isEditingDraft() || hasPendingEventEditChanges() || hasPendingRecurringEditChanges();
    }
    // Whether the status-event types (out of office, focus time) may be set: the edited event's
    // calendar is a writable primary Google calendar.
    bool supportsGoogleStatusEvents() const;
    bool canSelectEventType(ZelCore::EventType type) const;
    // Out of office and focus time drop the link and the other attendees: ask first when there are.
    bool eventTypeChangeNeedsConfirmation(ZelCore::EventType type) const;

    // -- the user in an event and the attendees the editor shows; functions of their arguments

    // The normalised addresses of the user: the Google account, a self creator, a self organizer.
    static std::set<std::string> selfEmailAddresses(const ZelCore::Event& event);
    // The first of those, trimmed but in its own letter case.
    static std::optional<std::string> selfEmailAddress(const ZelCore::Event& event);
    // The trimmed name; "You" for none, a blank one or "unknown" in any case.
    static std::string selfDisplayName(const std::optional<std::string>& name);
    static std::vector<ZelCore::Participant> editorAttendees(const ZelCore::Event& event, const Profiles& profiles);
    static std::vector<ZelCore::Participant> otherAttendees(const ZelCore::Event& event, const Profiles& profiles);
    static std::vector<std::string> attendeeEmails(const std::vector<ZelCore::Participant>& attendees);
    static std::vector<std::string> normalizedAttendeeEmails(const std::vector<ZelCore::Participant>& attendees);
    static bool containsSelfAttendee(const std::vector<ZelCore::Participant>& attendees);

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allCalendars, allEvents, cachedPersonProfiles, displayEndDate, displayStartDate, draftEvent,
                 plannerAvailabilityOverlay, attendeeSearchError, attendeeSearchText, attendeeSuggestions, editorStage,
                 participantAvailabilityByEmail, participantAvailabilitySuggestions, datePickerSelectedDate,
                 recurringEditRecurrenceBaseline, pendingEventEditBaseline, pendingDiscardTarget, pendingEventEdit,
                 pendingRecurringEdit, pendingEventTypeChangeWarning, focusedField, id, isAddingAttendee,
                 isHoveringDelete, isReauthenticatingGoogle, isSearchingAttendees, isAddingGoogleMeet,
                 isSavingDraftEvent, isSavingPendingEventEdit, joinVideoCallEnabled, selectedEvents, showTimePicker,
                 locationString, pendingAttendeesUpdate, pendingAddGoogleMeetOnSave, previousTimedDateRange,
                 shouldDismissAfterSave, showDiscardDraftConfirmation)
  };

  // What a saved pending edit became: the same event (`updated`), or a new one that replaced it.
  struct PendingEventSaveOutcome {
    std::optional<std::string> newEventID;  // present for `replaced`
    // For `updated`: false when a calendar change was due and the provider kept the event where
    // it was, so the saved edit keeps the stored calendar.
    bool calendarMoved = true;
    static PendingEventSaveOutcome replaced(std::string id) { return {std::move(id)}; }
    static PendingEventSaveOutcome updated() { return {}; }
    bool isReplaced() const { return newEventID.has_value(); }
    bool operator==(const PendingEventSaveOutcome&) const = default;
  };

  // --- actions: the cases with a payload, then those without, in their fixed order -------------
  struct AttendeeAvatarsResponse {  // 1
    std::map<std::string, GooglePersonSuggestion> profiles;
    bool operator==(const AttendeeAvatarsResponse&) const = default;
  };
  struct AttendeeSearchResponse {  // 2
    Platform::TaskResult<std::vector<GooglePersonSuggestion>> result;
    bool operator==(const AttendeeSearchResponse&) const = default;
  };
  struct AttendeeSearchTextChanged {  // 3
    std::string text;
    bool operator==(const AttendeeSearchTextChanged&) const = default;
  };
  struct AttendeeSuggestionSelected {  // 4
    ParticipantAvailabilitySuggestion suggestion;
    bool operator==(const AttendeeSuggestionSelected&) const = default;
  };
  struct ParticipantAvailabilityBatchResponse {  // 5
    std::vector<ParticipantCalendarFetchOutcome> outcomes;
    bool operator==(const ParticipantAvailabilityBatchResponse&) const = default;
  };
  struct SetEditorStage {  // 6
    EventEditorState stage = EventEditorState::eventDetails;
    bool operator==(const SetEditorStage&) const = default;
  };
  struct ToggleParticipantCalendarVisibility {  // 7
    ZelCore::Participant participant;
    bool operator==(const ToggleParticipantCalendarVisibility&) const = default;
  };
  struct AttendeeRemoved {  // 8
    ZelCore::Participant participant;
    bool operator==(const AttendeeRemoved&) const = default;
  };
  struct AttendeeSelected {  // 9
    GooglePersonSuggestion person;
    bool operator==(const AttendeeSelected&) const = default;
  };
  struct AddGoogleMeetResponse {  // 10
    Platform::TaskResult<ZelCore::Event> result;
    bool operator==(const AddGoogleMeetResponse&) const = default;
  };
  struct CalendarSelected {  // 11
    std::string calendarID;
    bool operator==(const CalendarSelected&) const = default;
  };
  struct DateSelected {  // 12
    Platform::Date date;
    FieldType field = FieldType::startDate;
    bool operator==(const DateSelected&) const = default;
  };
  struct DeleteRecurringButtonTapped {  // 13
    RecurringDeletionOption option = RecurringDeletionOption::thisEvent;
    bool operator==(const DeleteRecurringButtonTapped&) const = default;
  };
  struct LocationSelected {  // 14: only the title is read; an empty one counts as none
    Platform::StoreStructuredLocation location;
    bool operator==(const LocationSelected&) const = default;
  };
  struct PersistAttendeesResponse {  // 15
    Platform::TaskResult<bool> result;
    bool operator==(const PersistAttendeesResponse&) const = default;
  };
  struct ReconnectGoogleForPeopleResponse {  // 16
    Platform::TaskResult<GoogleAccount> result;
    bool operator==(const ReconnectGoogleForPeopleResponse&) const = default;
  };
  struct EventTypeSelectionRequested {  // 17
    ZelCore::EventType type = ZelCore::EventType::defaultEvent;
    bool operator==(const EventTypeSelectionRequested&) const = default;
  };
  struct SaveDraftEventResponse {  // 18
    Platform::TaskResult<void> result;
    bool operator==(const SaveDraftEventResponse&) const = default;
  };
  struct SavePendingEventEditResponse {  // 19
    Platform::TaskResult<PendingEventSaveOutcome> result;
    bool operator==(const SavePendingEventEditResponse&) const = default;
  };
  struct SetFocusedField {  // 20
    std::optional<FieldType> field;
    bool operator==(const SetFocusedField&) const = default;
  };
  struct SetAutoDeclineEnabled {  // 21
    bool enabled = false;
    bool operator==(const SetAutoDeclineEnabled&) const = default;
  };
  struct TimeSelected {  // 22
    Platform::Date time;
    bool operator==(const TimeSelected&) const = default;
  };
  struct FetchedSeriesRecurrence {  // 23
    std::optional<std::vector<std::string>> rrules;
    bool operator==(const FetchedSeriesRecurrence&) const = default;
  };
  struct SaveRecurringEdit {  // 24
    RecurringDeletionOption scope = RecurringDeletionOption::thisEvent;
    bool operator==(const SaveRecurringEdit&) const = default;
  };
  struct UpdateEventAllDay {  // 25
    bool allDay = false;
    bool operator==(const UpdateEventAllDay&) const = default;
  };
  struct UpdateEventNotes {  // 26
    std::string newNotes;
    bool operator==(const UpdateEventNotes&) const = default;
  };
  struct UpdateEventRecurrence {  // 27
    std::optional<std::vector<std::string>> rrules;
    bool operator==(const UpdateEventRecurrence&) const = default;
  };
  struct UpdateEventTitle {  // 28
    std::string newTitle;
    bool operator==(const UpdateEventTitle&) const = default;
  };
  struct UpdateEventTimes {  // 29
    Platform::Date startDate;
    Platform::Date endDate;
    bool operator==(const UpdateEventTimes&) const = default;
  };
  struct UpdateSelectedEventType {  // 30
    ZelCore::EventType type = ZelCore::EventType::defaultEvent;
    bool operator==(const UpdateSelectedEventType&) const = default;
  };
  struct UpdateSelectedEventTypeAutoDeclineMode {  // 31
    ZelCore::EventAutoDeclineMode mode = ZelCore::EventAutoDeclineMode::declineNone;
    bool operator==(const UpdateSelectedEventTypeAutoDeclineMode&) const = default;
  };
  struct UpdateResponseStatus {  // 32
    ZelCore::ResponseStatus newStatus = ZelCore::ResponseStatus::none;
    bool operator==(const UpdateResponseStatus&) const = default;
  };
  struct SaveVideoCallLink {  // 33
    std::optional<std::string> link;
    bool operator==(const SaveVideoCallLink&) const = default;
  };
  using PlannerDisplayRangeChanged = Platform::Tag<"plannerDisplayRangeChanged">;                  // 34
  using RefreshParticipantAvailability = Platform::Tag<"refreshParticipantAvailability">;          // 35
  using AddGoogleMeetConfirmed = Platform::Tag<"addGoogleMeetConfirmed">;                          // 36
  using CalendarFieldTapped = Platform::Tag<"calendarFieldTapped">;                                // 37
  using CheckEventWithin15minutes = Platform::Tag<"checkEventWithin15minutes">;                    // 38
  using ClearLocationButtonTapped = Platform::Tag<"clearLocationButtonTapped">;                    // 39
  using ClearAttendeeSearch = Platform::Tag<"clearAttendeeSearch">;                                // 40
  using ClearReminderButtonTapped = Platform::Tag<"clearReminderButtonTapped">;                    // 41
  using CloseSelectors = Platform::Tag<"closeSelectors">;                                          // 42
  using DismissDraftAttempted = Platform::Tag<"dismissDraftAttempted">;                            // 43
  using DeleteButtonTapped = Platform::Tag<"deleteButtonTapped">;                                  // 44
  using EndDateButtonTapped = Platform::Tag<"endDateButtonTapped">;                                // 45
  using EndTimeButtonTapped = Platform::Tag<"endTimeButtonTapped">;                                // 46
  using LoadAttendeeAvatars = Platform::Tag<"loadAttendeeAvatars">;                                // 47
  using OnAppear = Platform::Tag<"onAppear">;                                                      // 48
  using PerformAttendeeSearch = Platform::Tag<"performAttendeeSearch">;                            // 49
  using ReconnectGoogleForPeopleTapped = Platform::Tag<"reconnectGoogleForPeopleTapped">;          // 50
  using DiscardDraftConfirmed = Platform::Tag<"discardDraftConfirmed">;                            // 51
  using DiscardDraftConfirmationDismissed = Platform::Tag<"discardDraftConfirmationDismissed">;    // 52
  using CancelEventTypeChange = Platform::Tag<"cancelEventTypeChange">;                            // 53
  using ConfirmEventTypeChange = Platform::Tag<"confirmEventTypeChange">;                          // 54
  using SaveDraftEvent = Platform::Tag<"saveDraftEvent">;                                          // 55
  using SavePendingEventEdit = Platform::Tag<"savePendingEventEdit">;                              // 56
  using SaveFlowDismissed = Platform::Tag<"saveFlowDismissed">;                                    // 57
  using StartDateButtonTapped = Platform::Tag<"startDateButtonTapped">;                            // 58
  using StartTimeButtonTapped = Platform::Tag<"startTimeButtonTapped">;                            // 59
  using CancelRecurringEdit = Platform::Tag<"cancelRecurringEdit">;                                // 60
  using UpdateEditor = Platform::Tag<"updateEditor">;                                              // 61
  using UpdateEventFields = Platform::Tag<"updateEventFields">;                                    // 62
  using UpdateLocationString = Platform::Tag<"updateLocationString">;                              // 63

  using Action = std::variant<
      Platform::BindingAction<State>, AttendeeAvatarsResponse, AttendeeSearchResponse, AttendeeSearchTextChanged,
      AttendeeSuggestionSelected, ParticipantAvailabilityBatchResponse, SetEditorStage,
      ToggleParticipantCalendarVisibility, AttendeeRemoved, AttendeeSelected, AddGoogleMeetResponse, CalendarSelected,
      DateSelected, DeleteRecurringButtonTapped, LocationSelected, PersistAttendeesResponse,
      ReconnectGoogleForPeopleResponse, EventTypeSelectionRequested, SaveDraftEventResponse,
      SavePendingEventEditResponse, SetFocusedField, SetAutoDeclineEnabled, TimeSelected, FetchedSeriesRecurrence,
      SaveRecurringEdit, UpdateEventAllDay, UpdateEventNotes, UpdateEventRecurrence, UpdateEventTitle, UpdateEventTimes,
      UpdateSelectedEventType, UpdateSelectedEventTypeAutoDeclineMode, UpdateResponseStatus, SaveVideoCallLink,
      PlannerDisplayRangeChanged, RefreshParticipantAvailability, AddGoogleMeetConfirmed, CalendarFieldTapped,
      CheckEventWithin15minutes, ClearLocationButtonTapped, ClearAttendeeSearch, ClearReminderButtonTapped,
      CloseSelectors, DismissDraftAttempted, DeleteButtonTapped, EndDateButtonTapped, EndTimeButtonTapped,
      LoadAttendeeAvatars, OnAppear, PerformAttendeeSearch, ReconnectGoogleForPeopleTapped, DiscardDraftConfirmed,
      DiscardDraftConfirmationDismissed, CancelEventTypeChange, ConfirmEventTypeChange, SaveDraftEvent,
      SavePendingEventEdit, SaveFlowDismissed, StartDateButtonTapped, StartTimeButtonTapped, CancelRecurringEdit,
      UpdateEditor, UpdateEventFields, UpdateLocationString>;
  using Effect = Platform::Effect<Action>;
  using Change = std::function<void(ZelCore::Event&)>;

  enum class CancelID { attendeeSearch, attendeeAvatarLookup, participantAvailabilityRefresh };

  // The binding step runs first (the store does it), then this.
  Effect reduce(State& state, const Action& action) const;

  // -- the reducer by topic (each gets the actions of its topic only)
  Effect reduceFields(State& state, const Action& action) const;
  Effect reduceAttendees(State& state, const Action& action) const;
  Effect reduceAvailability(State& state, const Action& action) const;
  Effect reduceRecurring(State& state, const Action& action) const;
  Effect reduceDelete(State& state, const Action& action) const;
  Effect reduceSave(State& state, const Action& action) const;
  // The effect that reads a series' own recurrence for the series copy (answer:
  // `fetchedSeriesRecurrence`); none when it has nothing to read.
  static Effect seriesRecurrenceFetch(const State& state);

  // -- the edit routing: one change reaches exactly one copy (series, draft, pending edit)
  static void updateEditedEvent(State& state, const Change& change);
  // Gives a stored event its pending edit and baseline, when it has none, is not the draft and no
  // series edit runs.
  static void beginPendingEventEdit(State& state);
  // Applies the change to the draft only when it is this editor's; run inside the draft's lock.
  static void updateDraftIfEdited(std::optional<ZelCore::Event>& draft, const State& state, const Change& change);
  static void setEditedAttendees(State& state, std::vector<ZelCore::Participant> attendees);
  static void setEditedCalendar(State& state, std::string calendarID, std::string color, ZelCore::CalendarSource source);
  static void setEditedLocation(State& state, std::optional<std::string> location);
  static void setEditedNotes(State& state, std::string notes);
  static void setEditedRecurrence(State& state, std::optional<std::vector<std::string>> recurrence);
  static void setEditedTitle(State& state, std::string title);

  // -- event rules
  // Out of office and focus time: their decline mode, no link, only the user's own entries;
  // any other type: no decline mode, nothing else changed.
  static void applyEventType(ZelCore::Event& event, ZelCore::EventType type);
  static void resetEventType(ZelCore::Event& event);
  // Falls back to the default type when the edited event's calendar takes no status events.
  static void resetUnsupportedEventType(State& state);
  // The account of a Google event (its source's e-mail); none for another provider.
  static std::optional<std::string> accountEmail(const ZelCore::Event& event);
  // The all-day switch's new bounds: whole days covering the event, or the kept timed range, or
  // 12:00 of the first day to 13:00 of the last.
  static State::TimedDateRange toggledDateRange(const ZelCore::Event& event, bool allDay,
                                                const std::optional<State::TimedDateRange>& previous);
  // The bounds after a day was picked for the start or the end (see the field edits' file).
  static State::TimedDateRange pickedDayRange(const ZelCore::Event& event, Platform::Date picked, bool isStart);

  // -- attendee lists
  static std::vector<ComparableAttendee> comparableAttendees(const std::vector<ZelCore::Participant>& attendees,
                                                             bool countingOwnStatus);
  static bool attendeeListsEqual(const std::vector<ZelCore::Participant>& a, const std::vector<ZelCore::Participant>& b,
                                 bool countingOwnStatus = true);
  // Whether a pending edit differs from its baseline; equal events answer `meetPending`.
  static bool pendingEditDiffers(const ZelCore::Event& edit, const ZelCore::Event& baseline, bool meetPending);
  static bool meetingURLChanged(const ZelCore::Event& a, const ZelCore::Event& b, bool skip);
  static std::optional<ZelCore::ResponseStatus> selfResponseStatus(const std::vector<ZelCore::Participant>& attendees);
  static bool containsAttendeeEmail(const std::vector<ZelCore::Participant>& attendees, const std::string& normalizedEmail);
  static std::vector<std::string> nonBlankStrings(const std::vector<std::string>& texts);
  static std::vector<GooglePersonSuggestion> suggestionsExcludingEmails(const std::vector<GooglePersonSuggestion>& suggestions,
                                                                        const std::set<std::string>& normalizedEmails);
  static std::vector<ZelCore::Participant> participantsExcludingEmail(const std::vector<ZelCore::Participant>& attendees,
                                                                      const std::string& normalizedEmail);
  static AvailabilityByEmail availabilityForEmails(const AvailabilityByEmail& entries, const std::set<std::string>& emails);
  // The user's own entry after the guests changed: an existing one keeps its answer, name, avatar
  // and comment (it is only marked as the user); without one an accepted entry is put first.
  static std::vector<ZelCore::Participant> ensuringOwnEntry(std::vector<ZelCore::Participant> attendees,
                                                           const ZelCore::Event& event);
  // The addresses, as given, whose cached profile is missing, without a picture or without a name.
  static std::vector<std::string> emailsNeedingProfileLookup(const std::vector<std::string>& emails, const Profiles& cache);
  // Merges the profiles into the cache by normalised e-mail; keeps the `limit` newest.
  static void mergeCachedPersonProfiles(Profiles& cache, const std::vector<CachedPersonProfile>& incoming,
                                        std::size_t limit = 1000);

  // -- availability of the attendees' calendars
  // Fits the entries to the attendees: none for a former one, an unknown one for a new one.
  static void syncParticipantAvailabilityStates(State& state, const std::vector<ZelCore::Participant>& attendees);
  // The one renewal of the availability display: fits the entries, then rewrites the suggestions
  // and the editor's overlay entry (on the attendee list of a Google event) or clears them.
  static void refreshAvailabilityPresentation(State& state);
  static std::vector<ParticipantAvailabilitySuggestion> refreshAvailabilitySuggestions(const State& state);
  static std::vector<PlannerAvailabilityOverlayParticipant> availabilityOverlayParticipants(const State& state);
  static void applyEditorOverlayEntry(PlannerAvailabilityOverlayState& overlay, const State& state,
                                      std::vector<PlannerAvailabilityOverlayParticipant> participants);
  static void clearEditorOverlayEntry(PlannerAvailabilityOverlayState& overlay);
  static ParticipantAvailabilityFetchWindow participantFetchWindow(const State& state);
  static std::vector<std::string> participantsNeedingAvailability(const State& state,
                                                                  const ParticipantAvailabilityFetchWindow& window);
  static void showAvailabilityOfNewAttendee(State& state, const std::string& normalizedEmail);
  // Reads every needed calendar at once through the event's account: the outcomes sorted by
  // address, the edited event left out of the busy times, working locations kept apart.
  [[nodiscard]] static Platform::Async<std::vector<ParticipantCalendarFetchOutcome>> fetchParticipantAvailabilityBatch(
      std::vector<std::string> needed, std::string accountEmail, ParticipantAvailabilityFetchWindow window,
      std::string editedEventID);

  // -- the meeting link
  // "https://" + the Meet host + "/new": the link of a conference still to be made.
  static const std::string& googleMeetPlaceholderURL();
  // Marks the newly created event's link as a conference still to be made.
  static void markCreatedEventMeetPending(Platform::IdentifiedArray<ZelCore::Event>& events, const std::string& newEventID);
  // Undoes the local traces of a created Google event whose conference failed (deletes it at
  // Google, error dropped; takes it out of "allEvents" and "pendingGoogleEventCreations"), then
  // throws `error` again.
  [[nodiscard]] static Platform::Async<void> rollBackCreatedGoogleEvent(std::string accountEmail, std::string calendarID,
                                                                        std::string newEventID, std::exception_ptr error);

  // -- the saves' provider work (each throws what its provider threw)
  // Creates a Google draft (its placeholder link never sent) and, with `addMeeting`, gives it a
  // Meet conference, rolling the creation back when that fails. Gives the new event's id.
  [[nodiscard]] static Platform::Async<std::string> saveDraftEffect(ZelCore::Event event, bool addMeeting);
  // Writes a pending edit of a stored event, addressed by the baseline: its changed fields, then a
  // queued conference, then a calendar move; a Google event of another kind is created anew.
  [[nodiscard]] static Platform::Async<PendingEventSaveOutcome> savePendingEditEffect(ZelCore::Event baseline,
                                                                                      ZelCore::Event edited,
                                                                                      bool addMeeting);
  // Creates the edited copy as a new Google event and deletes the old one; when that delete
  // fails, the new event is deleted again and the error thrown. Gives the new id.
  [[nodiscard]] static Platform::Async<std::string> replaceGoogleEvent(ZelCore::Event baseline, ZelCore::Event edited,
                                                                       bool addMeeting);
  // The join window: `date` at most 900 s before or after `now`.
  static bool isWithin15Minutes(std::optional<Platform::Date> date, Platform::Date now);
};

}  // namespace Vorna
