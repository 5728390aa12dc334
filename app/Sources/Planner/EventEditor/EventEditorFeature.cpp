/*
 * Answers what the event editor shows and permits, and routes its actions. Reads go through
 * editedEvent, which picks one event from several layers: the copy of a recurring edit, the
 * pending edit, the shared draft, then the stored event. The checks for changes compare the
 * pending layers with a baseline or with the stored event, which decides whether there is
 * something to save. The attendee functions work out which entries are the user and shape the list
 * for display. The reducer selects a handler by the action's type and leaves the work to it.
 */
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"

#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

using ZelCore::Event;
using ZelCore::Participant;
namespace Text = Platform::Text;

// The picker starts on the `date` dependency's now, so a test that pins it gets equal States.
EventEditorFeature::State::State(std::string eventID)
    : datePickerSelectedDate(Platform::Dependency<Platform::DateKey>{}()()), id(std::move(eventID)) {}

// Returns a copy, because the list read here is a local value and a pointer into it would not
// outlive the call.
std::optional<Event> EventEditorFeature::State::storedEvent() const {
  const auto events = allEvents.value();
  if (const Event* stored = events.find(id)) return *stored;
  return std::nullopt;
}

// The draft is shared, so its existence is not enough: it counts for this editor when the ids
// match.
bool EventEditorFeature::State::isEditingDraft() const {
  const auto draft = draftEvent.value();
  return draft && draft->id == id;
}

// The order is the rule here: a recurring edit hides a pending edit, which hides the draft and the
// stored event. An event comes back in any case, so code that must know whether a real one exists
// has to ask storedEvent or isEditingDraft.
Event EventEditorFeature::State::editedEvent() const {
  if (pendingRecurringEdit) return *pendingRecurringEdit;
  if (pendingEventEdit) return *pendingEventEdit;
  if (auto draft = draftEvent.value(); draft && draft->id == id) return std::move(*draft);
  if (auto stored = storedEvent()) return std::move(*stored);
  // Nothing to show: a placeholder that is never stored, so each read gets new ids.
  const Platform::Date now = Platform::Date::now();
  // The local source matters: Google steps such as AddGoogleMeetConfirmed check the source and
  // stop at this placeholder.
  return Event(Event::Init{
      .autoDeclineMode = std::nullopt,
      .attendees = {},
      .calendarID = "",
      .color = "",
      .creator = std::nullopt,
      .endDate = now,
      .eventID = Platform::UUID().uuidString(),
      .id = Platform::UUID().uuidString(),
      .isAllDay = false,
      .location = std::nullopt,
      .notes = "",
      .organizer = std::nullopt,
      .position = 0,
      .recurrence = std::nullopt,
      .recurringEventId = std::nullopt,
      .source = ZelCore::CalendarSource::appleCalendar(),
      .startDate = now,
      .status = ZelCore::EventStatus::confirmed,
      .title = "Error",
      .type = ZelCore::EventType::defaultEvent,
      .url = std::nullopt,
  });
}

bool EventEditorFeature::State::hasPendingEventEditChanges() const {
  if (!pendingEventEdit) return false;
  // With a baseline, a change that reached the stored event from elsewhere is not taken for the
  // user's edit. Without a baseline and a stored event the answer is false.
  if (pendingEventEditBaseline) return pendingEditDiffers(*pendingEventEdit, *pendingEventEditBaseline, pendingAddGoogleMeetOnSave);
  const auto stored = storedEvent();
  return stored && pendingEditDiffers(*pendingEventEdit, *stored, pendingAddGoogleMeetOnSave);
}

bool EventEditorFeature::State::hasPendingRecurringEditChanges() const {
  if (!pendingRecurringEdit) return false;
  const auto stored = storedEvent();
  if (!stored) return false;
  const Event& edit = *pendingRecurringEdit;
  // Rules fetched for the series take precedence over the stored occurrence's own, since the copy
  // was filled with those same rules.
  const ZelCore::RecurrenceLines recurrenceBaseline =
      recurringEditRecurrenceBaseline ? ZelCore::RecurrenceLines(*recurringEditRecurrenceBaseline) : stored->recurrence;
  return edit.title != stored->title || edit.notes != stored->notes || edit.isAllDay != stored->isAllDay ||
         edit.startDate != stored->startDate || edit.endDate != stored->endDate || edit.calendarID != stored->calendarID ||
         edit.location != stored->location || edit.recurrence != recurrenceBaseline ||
         !attendeeListsEqual(edit.attendees, stored->attendees) || edit.url != stored->url;
}

// True for the main calendar of a Google account that the user can write to. A calendar missing
// from the list gives false.
bool EventEditorFeature::State::supportsGoogleStatusEvents() const {
  const Event event = editedEvent();
  const auto calendars = allCalendars.value();
  const ZelCore::UserCalendar* calendar = calendars.find(event.calendarID);
  if (calendar == nullptr) return false;
  if (calendar->accessRole != ZelCore::AccessRole::owner && calendar->accessRole != ZelCore::AccessRole::writer) return false;
  if (!calendar->calendarSource.isGoogle()) return false;
  const auto& account = calendar->calendarSource.email();
  // Google accepts "primary" as a name for the main calendar, whose real id is the account's email
  // address. A shared team calendar has another id and is refused even if the user may write to
  // it.
  return calendar->id == "primary" || (account && calendar->id == *account);
}

bool EventEditorFeature::State::canSelectEventType(ZelCore::EventType type) const {
  // Changing the kind means re-creating the event, and saving a series has no such step.
  if (hasPendingRecurringEdit()) return false;
  if (type == ZelCore::EventType::defaultEvent) return true;
  return supportsGoogleStatusEvents();
}

// Asks before a change to out of office or focus time when the event has a queued conference, a
// link or a guest other than the user. An event with the user as sole attendee and no link changes
// without a question.
bool EventEditorFeature::State::eventTypeChangeNeedsConfirmation(ZelCore::EventType type) const {
  if (type != ZelCore::EventType::outOfOffice && type != ZelCore::EventType::focusTime) return false;
  if (pendingAddGoogleMeetOnSave) return true;
  const Event event = editedEvent();
  if (event.url) return true;
  for (const Participant& attendee : event.attendees) {
    if (!attendee.isSelf()) return true;
  }
  return false;
}

// --- the user in an event and the attendees shown

std::set<std::string> EventEditorFeature::State::selfEmailAddresses(const Event& event) {
  // Collects normalized addresses for comparison. The creator and the organizer count if they are
  // marked as the user, and empty addresses are left out so that a person without an email is not
  // matched.
  std::set<std::string> out;
  auto add = [&out](std::string_view email) {
    std::string normalized = ZelCore::normalizedEmail(email);
    if (!normalized.empty()) out.insert(std::move(normalized));
  };
  if (const auto account = accountEmail(event)) add(*account);
  if (event.creator && event.creator->isSelf()) add(event.creator->email());
  if (event.organizer && event.organizer->isSelf()) add(event.organizer->email());
  return out;
}

// Picks one address to show: the account's, then the creator's, then the organizer's. It is
// trimmed but not normalized, so unlike the set above it is not meant for comparing.
std::optional<std::string> EventEditorFeature::State::selfEmailAddress(const Event& event) {
  if (const auto account = accountEmail(event)) {
    if (std::string trimmed = Text::trimmingWhitespaceAndNewlines(*account); !trimmed.empty()) return trimmed;
  }
  for (const auto* person : {&event.creator, &event.organizer}) {
    if (!*person || !(*person)->isSelf()) continue;
    if (std::string trimmed = Text::trimmingWhitespaceAndNewlines((*person)->email()); !trimmed.empty()) return trimmed;
  }
  return std::nullopt;
}

std::string EventEditorFeature::State::selfDisplayName(const std::optional<std::string>& name) {
  if (!name) return "You";
  std::string trimmed = Text::trimmingWhitespaceAndNewlines(*name);
  // A blank name and "unknown" in any letter case count as no name, so " UNKNOWN " becomes "You".
  if (trimmed.empty() || Text::lowercased(trimmed) == "unknown") return "You";
  return trimmed;
}

namespace {
bool isUser(const Participant& attendee, const std::set<std::string>& selfAddresses) {
  if (attendee.isSelf()) return true;
  const std::string email = attendee.normalizedEmail();
  return !email.empty() && selfAddresses.contains(email);
}
}  // namespace

// Shapes the list in steps: nothing if the user is alone, the list unchanged for a local event,
// and for Google an entry for the user, renamed in place or added.
std::vector<Participant> EventEditorFeature::State::editorAttendees(const Event& event, const Profiles& profiles) {
  const bool google = event.source.isGoogle();
  std::vector<Participant> list = google ? AttendeesList::normalizedParticipants(event.attendees, profiles) : event.attendees;
  if (list.empty()) return list;
  const std::set<std::string> self = selfEmailAddresses(event);
  bool everyoneIsUser = true;
  for (const Participant& attendee : list) everyoneIsUser = everyoneIsUser && isUser(attendee, self);
  // An event whose attendees are all the user shows no attendees: a list of just the user becomes
  // empty.
  if (everyoneIsUser) return {};
  if (!google) return list;
  for (Participant& attendee : list) {
    if (!isUser(attendee, self)) continue;
    // The first entry found for the user is rebuilt with a display name and the self mark, and
    // keeps its place, comment and status.
    attendee = Participant(attendee.avatarURL(), attendee.comment, selfDisplayName(attendee.displayName()),
                           attendee.email(), true, attendee.status);
    return list;
  }
  const auto address = selfEmailAddress(event);
  if (!address) return list;
  const auto& organizer = event.organizer;
  // The user was not in the list, so an accepted entry goes in front: guests A and B become the
  // user, A, B.
  list.insert(list.begin(),
              Participant(organizer ? organizer->avatarURL() : std::nullopt, std::nullopt,
                          selfDisplayName(organizer ? std::optional(organizer->displayName()) : std::nullopt), *address,
                          true, ZelCore::ResponseStatus::accepted));
  return list;
}

std::vector<Participant> EventEditorFeature::State::otherAttendees(const Event& event, const Profiles& profiles) {
  const std::set<std::string> self = selfEmailAddresses(event);
  std::vector<Participant> out;
  // The loop keeps the returned list alive until it ends, so its elements can be moved out.
  for (Participant& attendee : editorAttendees(event, profiles)) {
    if (!isUser(attendee, self)) out.push_back(std::move(attendee));
  }
  return out;
}

std::vector<std::string> EventEditorFeature::State::attendeeEmails(const std::vector<Participant>& attendees) {
  std::vector<std::string> out;
  out.reserve(attendees.size());
  for (const Participant& attendee : attendees) out.push_back(attendee.email());
  return out;
}

// Order, duplicates and empty addresses are kept, so an index here matches the same index in
// attendees.
std::vector<std::string> EventEditorFeature::State::normalizedAttendeeEmails(const std::vector<Participant>& attendees) {
  std::vector<std::string> out;
  out.reserve(attendees.size());
  for (const Participant& attendee : attendees) out.push_back(attendee.normalizedEmail());
  return out;
}

// Looks at the self mark alone; an attendee who matches the user by address but lacks the mark is
// not found.
bool EventEditorFeature::State::containsSelfAttendee(const std::vector<Participant>& attendees) {
  for (const Participant& attendee : attendees) {
    if (attendee.isSelf()) return true;
  }
  return false;
}

// --- the reducer: each topic's file handles its own cases

EventEditorFeature::Effect EventEditorFeature::reduce(State& state, const Action& action) const {
  using Platform::OneOf;
  // The type is tested at compile time, and the handler receives the whole action and visits it
  // again. A new action must be listed with the handler that has its case: unlisted it goes to
  // reduceFields, and listed under reduceSave or reduceRecurring without a case it silently does
  // nothing.
  return std::visit(
      [&](const auto& value) -> Effect {
        using C = std::remove_cvref_t<decltype(value)>;
        if constexpr (OneOf<C, AttendeeAvatarsResponse, AttendeeSearchResponse, AttendeeSearchTextChanged, AttendeeRemoved,
                            AttendeeSelected, PersistAttendeesResponse, ReconnectGoogleForPeopleResponse,
                            UpdateResponseStatus, ClearAttendeeSearch, LoadAttendeeAvatars, PerformAttendeeSearch,
                            ReconnectGoogleForPeopleTapped>) {
          return reduceAttendees(state, action);
        } else if constexpr (OneOf<C, AttendeeSuggestionSelected, ParticipantAvailabilityBatchResponse,
                                   ToggleParticipantCalendarVisibility, PlannerDisplayRangeChanged,
                                   RefreshParticipantAvailability>) {
          return reduceAvailability(state, action);
        } else if constexpr (OneOf<C, FetchedSeriesRecurrence, SaveRecurringEdit, CancelRecurringEdit>) {
          return reduceRecurring(state, action);
        } else if constexpr (OneOf<C, DeleteRecurringButtonTapped, DismissDraftAttempted, DeleteButtonTapped,
                                   DiscardDraftConfirmed, DiscardDraftConfirmationDismissed>) {
          return reduceDelete(state, action);
        } else if constexpr (OneOf<C, AddGoogleMeetResponse, SaveDraftEventResponse, SavePendingEventEditResponse,
                                   SaveVideoCallLink, AddGoogleMeetConfirmed, CheckEventWithin15minutes, SaveDraftEvent,
                                   SavePendingEventEdit, SaveFlowDismissed>) {
          return reduceSave(state, action);
        } else if constexpr (std::is_same_v<C, Platform::BindingAction<State>>) {
          return {};  // the binding step has applied it
        } else {
          return reduceFields(state, action);
        }
      },
      action);
}

}  // namespace Vorna
