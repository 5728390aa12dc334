// The editor's small rules: the edit routing, the event-type rules, attendee comparison and the
// list operations the reducer uses, and the profile cache merge.

#include <algorithm>
#include <utility>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/GooglePeopleControl/MeetingParticipants.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Planner/EventEditor/AttendeeListComparison.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Dependencies/DependencyKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

using ZelCore::Event;
using ZelCore::Participant;
namespace Text = Platform::Text;

// --- comparable attendees

ComparableAttendee ComparableAttendee::of(const Participant& participant, bool countingOwnStatus) {
  // Reduces a participant to what counts as a difference. The picture is left out, and surrounding
  // whitespace in the name and comment is ignored.
  ComparableAttendee out;
  if (participant.comment) out.comment = Text::trimmingWhitespaceAndNewlines(*participant.comment);
  out.displayName = Text::trimmingWhitespaceAndNewlines(participant.displayName());
  out.email = participant.normalizedEmail();
  out.isSelf = participant.isSelf();
  // The user's own reply is masked as none unless the caller counts it, so answering an invitation
  // need not look like an edit of the guest list. Other people's replies are kept in both cases.
  out.status = participant.isSelf() && !countingOwnStatus ? ZelCore::ResponseStatus::none : participant.status;
  return out;
}

std::string ComparableAttendee::sortKey() const {
  std::string key;
  // The 7 is the first separator plus the longest ending: 1 for '|' and 6 for "|false". With
  // "|true" one character stays spare.
  key.reserve(email.size() + displayName.size() + 7);
  key += email;
  key += '|';
  key += displayName;
  // Comment and status are not part of the key, so two entries that differ only in those sort as
  // equals.
  key += isSelf ? "|true" : "|false";
  return key;
}

// Gives the list an order that depends on the people in it, so two lists with the same attendees
// in a different sequence can be compared element by element.
std::vector<ComparableAttendee> EventEditorFeature::comparableAttendees(const std::vector<Participant>& attendees,
                                                                        bool countingOwnStatus) {
  // Each key is built once, not at every comparison of the sort.
  std::vector<std::pair<std::string, ComparableAttendee>> keyed;
  keyed.reserve(attendees.size());
  for (const Participant& attendee : attendees) {
    ComparableAttendee comparable = ComparableAttendee::of(attendee, countingOwnStatus);
    // The key is taken before the attendee is moved into the pair on the next line, as a
    // moved-from object no longer has dependable text.
    std::string key = comparable.sortKey();
    keyed.emplace_back(std::move(key), std::move(comparable));
  }
  // A stable sort keeps entries with equal keys in their input order, which makes the result
  // predictable when an address appears twice.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ComparableAttendee> out;
  out.reserve(keyed.size());
  for (auto& entry : keyed) out.push_back(std::move(entry.second));
  return out;
}

bool EventEditorFeature::attendeeListsEqual(const std::vector<Participant>& a, const std::vector<Participant>& b,
                                            bool countingOwnStatus) {
  // The comparable form keeps one entry per attendee, duplicates included, so lists of different
  // lengths cannot be equal.
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the common case of an untouched list costs no sorting
  // As comparableAttendees(a) == comparableAttendees(b), without making them.
  const auto difference = AttendeeListComparison::compare(a, b);
  // A difference limited to the user's own replies still counts as equal, unless the caller asked
  // for those to be counted.
  return difference == AttendeeListComparison::Difference::none ||
         (!countingOwnStatus && difference == AttendeeListComparison::Difference::ownRepliesOnly);
}

// Tells whether saving would change anything. Colour and source are not compared on their own; a
// move shows up through calendarID. A new editable field must be added here, or an edit to it
// alone goes unnoticed.
bool EventEditorFeature::pendingEditDiffers(const Event& edit, const Event& baseline, bool meetPending) {
  const auto mode = [](const Event& event) {
    // A missing mode and an explicit declineNone mean the same here, so switching automatic
    // declining on and off again leaves no difference.
    return event.autoDeclineMode.value_or(ZelCore::EventAutoDeclineMode::declineNone);
  };
  if (edit.title != baseline.title || edit.notes != baseline.notes) return true;
  if (edit.isAllDay != baseline.isAllDay) return true;
  if (edit.startDate != baseline.startDate || edit.endDate != baseline.endDate) return true;
  if (edit.location != baseline.location || edit.recurrence != baseline.recurrence) return true;
  if (edit.calendarID != baseline.calendarID || edit.type != baseline.type) return true;
  if (mode(edit) != mode(baseline)) return true;
  if (!attendeeListsEqual(edit.attendees, baseline.attendees)) return true;
  if (edit.url != baseline.url) return true;
  // A queued Meet conference is not in the event's fields yet, so it is counted separately, after
  // the fields have proved equal.
  return meetPending;
}

bool EventEditorFeature::meetingURLChanged(const Event& a, const Event& b, bool skip) { return !skip && a.url != b.url; }

// The first entry marked as the user decides. An empty result means the user is not in the list,
// which differs from being listed with the status none.
std::optional<ZelCore::ResponseStatus> EventEditorFeature::selfResponseStatus(const std::vector<Participant>& attendees) {
  for (const Participant& attendee : attendees) {
    if (attendee.isSelf()) return attendee.status;
  }
  return std::nullopt;
}

// The given address must already be normalized: only the attendee's side is normalized here, and
// the comparison is exact.
bool EventEditorFeature::containsAttendeeEmail(const std::vector<Participant>& attendees,
                                               const std::string& normalizedEmail) {
  return std::any_of(attendees.begin(), attendees.end(),
                     [&](const Participant& attendee) { return attendee.normalizedEmail() == normalizedEmail; });
}

std::vector<std::string> EventEditorFeature::nonBlankStrings(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& text : texts) {
    // The trimmed text serves only for the test. Texts that pass are kept as written, with their
    // surrounding spaces.
    if (!Text::trimmingWhitespaceAndNewlines(text).empty()) out.push_back(text);
  }
  return out;
}

std::vector<GooglePersonSuggestion> EventEditorFeature::suggestionsExcludingEmails(
    const std::vector<GooglePersonSuggestion>& suggestions, const std::set<std::string>& normalizedEmails) {
  std::vector<GooglePersonSuggestion> out;
  for (const GooglePersonSuggestion& suggestion : suggestions) {
    // The suggestion's address is normalized before the lookup, so the set must hold normalized
    // addresses too.
    if (!normalizedEmails.contains(ZelCore::normalizedEmail(suggestion.email))) out.push_back(suggestion);
  }
  return out;
}

std::vector<Participant> EventEditorFeature::participantsExcludingEmail(const std::vector<Participant>& attendees,
                                                                        const std::string& normalizedEmail) {
  std::vector<Participant> out;
  for (const Participant& attendee : attendees) {
    // Removes each matching entry, so duplicates of one address go together. An empty address
    // would remove all attendees that have none.
    if (attendee.normalizedEmail() != normalizedEmail) out.push_back(attendee);
  }
  return out;
}

EventEditorFeature::AvailabilityByEmail EventEditorFeature::availabilityForEmails(const AvailabilityByEmail& entries,
                                                                                 const std::set<std::string>& emails) {
  AvailabilityByEmail out;
  for (const auto& [email, entry] : entries) {
    // Keys are matched exactly as they stand, so both sides must use the same form of address.
    // Emails without an entry are simply absent from the result.
    if (emails.contains(email)) out.emplace(email, entry);
  }
  return out;
}

// Makes sure the list marks the account's user as self. Without an account address there is nobody
// to look for, and the list comes back unchanged.
std::vector<Participant> EventEditorFeature::ensuringOwnEntry(std::vector<Participant> attendees, const Event& event) {
  const auto account = accountEmail(event);
  if (!account) return attendees;
  const std::string self = ZelCore::normalizedEmail(*account);
  if (self.empty()) return attendees;
  const auto match = std::find_if(attendees.begin(), attendees.end(), [&](const Participant& attendee) {
    const std::string address = attendee.normalizedEmail();
    // The address decides wherever there is one. The self mark counts only for an entry without an
    // address, so an entry marked as self under another address is not taken for this account.
    return address.empty() ? attendee.isSelf() : address == self;
  });
  if (match != attendees.end()) {
    // The user's reply, name, picture and comment are theirs: only the mark is added.
    if (!match->isSelf()) {
      *match = Participant(match->avatarURL(), match->comment, match->displayName(),
                           Text::trimmingWhitespaceAndNewlines(match->email()).empty() ? *account : match->email(), true,
                           match->status);
    }
    return attendees;
  }
  // The organizer tells the user's name and picture only when the organizer is the user.
  std::optional<Participant> profile;
  // The organizer may be recognised by the mark or by the address. In other cases the profile
  // stays empty, so another person's name is not given to the user.
  if (event.organizer && (event.organizer->isSelf() || event.organizer->normalizedEmail() == self)) profile = event.organizer;
  return ensuringSelfParticipant(std::move(attendees), *account, profile);
}

// --- the edit routing

void EventEditorFeature::beginPendingEventEdit(State& state) {
  // An edit already under way is kept with its baseline. Taking the baseline again would lose the
  // values the edit is compared with.
  if (state.pendingEventEdit) return;
  // A draft and a series edit have working copies of their own, so a pending edit beside them
  // would be a second one.
  if (state.isEditingDraft() || state.hasPendingRecurringEdit()) return;
  auto stored = state.storedEvent();
  if (!stored) return;
  // Edit and baseline start out equal. The copy must come first, because the next line moves the
  // stored event away.
  state.pendingEventEdit = *stored;
  state.pendingEventEditBaseline = std::move(*stored);
}

void EventEditorFeature::updateDraftIfEdited(std::optional<Event>& draft, const State& state, const Change& change) {
  // The draft is shared, so it may be gone or belong to another event by now. Then the change is
  // dropped.
  if (!draft || draft->id != state.id) return;
  // The change runs on a copy that replaces the draft only when finished, so a change that throws
  // leaves the draft as it was.
  Event copy = *draft;
  change(copy);
  draft = std::move(copy);
}

// The single route for edits, in a fixed order: series edit, then draft, then a pending edit of
// the stored event. The change runs before this returns, which is why the setters below may
// capture their arguments by reference.
void EventEditorFeature::updateEditedEvent(State& state, const Change& change) {
  if (state.hasPendingRecurringEdit()) {
    change(*state.pendingRecurringEdit);
    return;
  }
  if (state.isEditingDraft()) {
    state.draftEvent.withLock([&](std::optional<Event>& draft) { updateDraftIfEdited(draft, state, change); });
    return;
  }
  beginPendingEventEdit(state);
  // There may still be no pending edit when no stored event was found, and the change is then
  // dropped without an error.
  if (state.pendingEventEdit) change(*state.pendingEventEdit);
}

void EventEditorFeature::setEditedAttendees(State& state, std::vector<Participant> attendees) {
  updateEditedEvent(state, [&](Event& event) { event.attendees = attendees; });
}

void EventEditorFeature::setEditedCalendar(State& state, std::string calendarID, std::string color,
                                           ZelCore::CalendarSource source) {
  // The three values describe one calendar and are set in one change, so the event does not
  // combine one calendar's id with another's colour or source.
  updateEditedEvent(state, [&](Event& event) {
    event.calendarID = calendarID;
    event.color = color;
    event.source = source;
  });
}

void EventEditorFeature::setEditedLocation(State& state, std::optional<std::string> location) {
  // An empty optional removes the location.
  updateEditedEvent(state, [&](Event& event) { event.location = location; });
}

void EventEditorFeature::setEditedNotes(State& state, std::string notes) {
  updateEditedEvent(state, [&](Event& event) { event.notes = notes; });
}

void EventEditorFeature::setEditedRecurrence(State& state, std::optional<std::vector<std::string>> recurrence) {
  updateEditedEvent(state, [&](Event& event) { event.recurrence = recurrence; });
}

void EventEditorFeature::setEditedTitle(State& state, std::string title) {
  updateEditedEvent(state, [&](Event& event) { event.title = title; });
}

// --- event rules

void EventEditorFeature::applyEventType(Event& event, ZelCore::EventType type) {
  using ZelCore::EventType;
  event.type = type;
  // Types other than out of office and focus time have no declining mode. They return here and
  // keep their link and guests.
  if (type != EventType::outOfOffice && type != EventType::focusTime) {
    event.autoDeclineMode.reset();
    return;
  }
  // The mode starts over with the type: out of office declines new conflicts from the start, while
  // focus time declines nothing until the user asks for it.
  event.autoDeclineMode = type == EventType::outOfOffice ? ZelCore::EventAutoDeclineMode::declineOnlyNewConflictingInvitations
                                                         : ZelCore::EventAutoDeclineMode::declineNone;
  event.url.reset();
  // Only the user's own entry remains. Going back to the default type later does not restore the
  // removed guests or the link.
  std::erase_if(event.attendees, [](const Participant& attendee) { return !attendee.isSelf(); });
}

// Gives the same result as applyEventType with the default type: link and attendees stay as they
// are.
void EventEditorFeature::resetEventType(Event& event) {
  event.type = ZelCore::EventType::defaultEvent;
  event.autoDeclineMode.reset();
}

std::optional<std::string> EventEditorFeature::accountEmail(const Event& event) {
  if (!event.source.isGoogle()) return std::nullopt;
  const auto& email = event.source.email();
  // A blank address is treated as missing. A usable one is returned as stored, so callers that
  // compare it must normalize it first.
  if (!email || Text::trimmingWhitespaceAndNewlines(*email).empty()) return std::nullopt;
  return email;
}

// --- profiles

std::vector<std::string> EventEditorFeature::emailsNeedingProfileLookup(const std::vector<std::string>& emails,
                                                                        const Profiles& cache) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& email : emails) {
    const std::string key = ZelCore::normalizedEmail(email);
    // The insertion doubles as the duplicate test. Two spellings with the same normalized form
    // give one lookup, in the spelling that came first.
    if (key.empty() || !seen.insert(key).second) continue;
    const auto found = cache.find(key);
    // A cached profile is looked up again while it lacks a picture or a name, so an incomplete
    // entry does not stay that way for good.
    if (found == cache.end() || !found->second.remoteAvatarURL ||
        Text::trimmingWhitespaceAndNewlines(found->second.displayName).empty()) {
      out.push_back(email);
    }
  }
  return out;
}

void EventEditorFeature::mergeCachedPersonProfiles(Profiles& cache, const std::vector<CachedPersonProfile>& incoming,
                                                   std::size_t limit) {
  for (const CachedPersonProfile& profile : incoming) {
    std::string key = ZelCore::normalizedEmail(profile.email);
    if (key.empty()) continue;
    const auto found = cache.find(key);
    // An unknown person is stored whole. For a known one the lines below fill in fields one by
    // one.
    if (found == cache.end()) {
      cache.emplace(std::move(key), profile);
      continue;
    }
    CachedPersonProfile& cached = found->second;
    // Only values that are present overwrite, so a poorer answer cannot erase a name or picture
    // already known.
    if (!profile.displayName.empty()) cached.displayName = profile.displayName;
    if (!profile.email.empty()) cached.email = profile.email;
    if (profile.remoteAvatarURL) cached.remoteAvatarURL = profile.remoteAvatarURL;
    // The later time wins, so merging older data does not make an entry look stale to the trimming
    // below.
    cached.lastUpdated = std::max(cached.lastUpdated, profile.lastUpdated);
  }
  if (cache.size() <= limit) return;
  std::vector<CachedPersonProfile> ordered;
  ordered.reserve(cache.size());
  // The profiles are moved out, which leaves emptied values in the map until it is cleared and
  // refilled below.
  for (auto& [key, profile] : cache) ordered.push_back(std::move(profile));
  // Newest first, so the cut removes those updated longest ago. With five entries and a limit of
  // three, the two oldest go.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const CachedPersonProfile& a, const CachedPersonProfile& b) { return a.lastUpdated > b.lastUpdated; });
  // The size check above guarantees more entries than the limit, so this position lies inside the
  // list.
  ordered.erase(ordered.begin() + static_cast<std::ptrdiff_t>(limit), ordered.end());
  cache.clear();
  for (CachedPersonProfile& profile : ordered) {
    // The key is derived again from the profile's address, before the profile is moved into the
    // map on the next line.
    std::string key = ZelCore::normalizedEmail(profile.email);
    cache.insert_or_assign(std::move(key), std::move(profile));
  }
}

// --- the meeting link

const std::string& EventEditorFeature::googleMeetPlaceholderURL() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::string url = "https://" + std::string(MeetingLinkDisplayInfo::googleMeetHost) + "/new";
  return url;
}

void EventEditorFeature::markCreatedEventMeetPending(Platform::IdentifiedArray<Event>& events,
                                                     const std::string& newEventID) {
  Event* created = events.findMutable(newEventID);
  // An event that is no longer in the list is passed over without an error.
  if (created != nullptr) created->url = googleMeetPlaceholderURL();
}

// Undoes a creation that failed later on, then passes on the error that caused it. It has no
// normal return, so the caller must expect an exception. The arguments are taken by value because
// the coroutine may outlive the caller's variables.
Platform::Async<void> EventEditorFeature::rollBackCreatedGoogleEvent(std::string accountEmail, std::string calendarID,
                                                                     std::string newEventID, std::exception_ptr error) {
  try {
    auto deleting = Platform::Dependency<GoogleCalendarControlKey>{}()->deleteEvent(accountEmail, calendarID, newEventID);
    co_await std::move(deleting);
  } catch (...) {
    // A cancellation leaves at once, in place of the original error and before the local cleanup.
    // Other failures of the deletion are swallowed, so that the original error is the one
    // reported.
    if (Platform::isCancellation(std::current_exception())) throw;
    // The created event stays at Google; its local traces go all the same.
  }
  Platform::Shared(SharedKeys::allEvents).remove(newEventID);
  Platform::Shared(SharedKeys::pendingGoogleEventCreations).withLock([&](std::map<std::string, Platform::Date>& pending) {
    // Erasing an id that is not in the map does nothing, so this also holds when the entry has
    // already gone.
    pending.erase(newEventID);
  });
  // The caller must pass a real exception: rethrowing a null pointer is undefined behaviour.
  std::rethrow_exception(error);
}

}  // namespace Vorna
