// The changes of a Google event written into the object the update sends, and into the event's
// copy in "allEvents" so that the planner shows them at once.

#include <utility>
#include <variant>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Platform::GoogleApi::EventDateTime;
using Field = GoogleCalendarEventField;

// Joins several lambdas into one callable, so that std::visit can pick the one whose parameter
// matches the alternative a variant holds. The using line puts the call operators of all bases
// into one overload set; without it a call would be ambiguous between the bases.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Applies `change` to the local copy of the event, when "allEvents" holds one.
template <class Change>
void changeLocal(const std::string& eventID, Change change) {
  // The lookup and the edit happen under one lock, so the pointer found stays valid while the
  // change runs. An event that is not in the list is left alone, and then just the object meant
  // for Google changes.
  Platform::Shared(SharedKeys::allEvents).withLock([&](Platform::IdentifiedArray<ZelCore::Event>& events) {
    if (ZelCore::Event* local = events.findMutable(eventID)) change(*local);
  });
}

// The moment a bound stands for: a timed bound gives its own instant, a date gives the anchor used
// for all-day events. The result is empty when the bound is absent or holds neither, and the
// caller must choose a fallback.
std::optional<Platform::Date> instantOf(const std::optional<EventDateTime>& bound) {
  if (!bound) return std::nullopt;
  if (const auto instant = bound->dateTime()) return instant;
  if (const auto day = bound->date()) return EventUtils::allDayAnchor(*day);
  return std::nullopt;
}

// A new bound at `instant`. Google refuses a repeating event's timed bound without a zone, so a
// bound keeps the zone it had, and a timed one without gets the user's.
EventDateTime boundAt(Platform::Date instant, bool allDay, const std::optional<EventDateTime>& old,
                      const Platform::TimeZone& zone) {
  // Taken from the old bound before either form is built, because a date bound carries the zone
  // along too.
  std::optional<std::string> timeZone = old ? old->timeZone() : std::nullopt;
  // Here the instant is read as an all-day value, the counterpart of the anchor that instantOf
  // returns. A timed bound that has to become a date goes through asDateBound instead.
  if (allDay) return EventDateTime::ofDate(EventUtils::allDayDate(instant, zone), std::move(timeZone));
  return EventDateTime::ofDateTime(instant, timeZone ? std::move(timeZone) : std::optional(zone.identifier()));
}

// The type is optional. An event without one equals neither name and so counts as an ordinary
// event.
bool isStatusEvent(const Platform::GoogleApi::Event& event) {
  const auto type = event.eventType();
  return type == "outOfOffice" || type == "focusTime";
}

// A bound made a date: a date stays, a timed bound takes the date its instant has in the zone
// (never read as an anchor: east of UTC+12 a local midnight falls on one).
EventDateTime asDateBound(Platform::Date instant, const std::optional<EventDateTime>& old, const Platform::TimeZone& zone) {
  std::optional<std::string> timeZone = old ? old->timeZone() : std::nullopt;
  if (old) {
    // An existing date is passed on as it is. Turning it into an instant and back could move it to
    // a neighbouring day.
    if (const auto day = old->date()) return EventDateTime::ofDate(*day, std::move(timeZone));
  }
  // The day is the one the user sees: 23:30 on 4 March in a zone one hour ahead of UTC gives 4
  // March, and so does 00:30 on 4 March, though in UTC that is still 3 March.
  return EventDateTime::ofDate(EventUtils::localDate(instant, zone), std::move(timeZone));
}

// Rewrites both bounds in one form, dates or times, since Google does not accept an event that
// mixes them. Both old bounds are read before either is set.
void setAllDay(Platform::GoogleApi::Event& event, bool allDay, const Platform::TimeZone& zone) {
  const auto oldStart = event.start();
  const auto oldEnd = event.end();
  // A missing start falls back to the current time and a missing end to the start, so both bounds
  // can be written whatever the event held.
  const Platform::Date start = instantOf(oldStart).value_or(Platform::Dependency<Platform::DateKey>{}()());
  const Platform::Date end = instantOf(oldEnd).value_or(start);
  // A status event is always timed.
  const bool asDates = allDay && !isStatusEvent(event);
  // For a focus time event asDates is false even when all-day was asked for, so its bounds go
  // through boundAt and stay timed.
  event.setStart(asDates ? asDateBound(start, oldStart, zone) : boundAt(start, false, oldStart, zone));
  event.setEnd(asDates ? asDateBound(end, oldEnd, zone) : boundAt(end, false, oldEnd, zone));
}

// Moves one bound and leaves the other as it is. The event's present form decides how the instant
// is written, so an all-day change placed earlier in the same list of updates already counts here.
void setBound(Platform::GoogleApi::Event& event, bool isStart, Platform::Date instant, const Platform::TimeZone& zone) {
  const auto start = event.start();
  const auto end = event.end();
  // One bound holding a date is enough to treat the event as all-day, which keeps the new bound in
  // the same form as the one that stays.
  const bool allDay = (start && start->date()) || (end && end->date());
  if (isStart) {
    event.setStart(boundAt(instant, allDay, start, zone));
  } else {
    event.setEnd(boundAt(instant, allDay, end, zone));
  }
}

// Sets the type and keeps the property objects in step with it: focus time and out of office each
// keep their own object and clear the other's, and other types clear both.
void setStatusProperties(Platform::GoogleApi::Event& event, ZelCore::EventType type, ZelCore::EventAutoDeclineMode mode) {
  event.setEventType(std::string(ZelCore::rawValue(type)));
  if (type != ZelCore::EventType::outOfOffice && type != ZelCore::EventType::focusTime) {
    event.setFocusTimeProperties(std::nullopt);
    event.setOutOfOfficeProperties(std::nullopt);
    return;
  }
  // Google's word for an event that blocks its time, so a status event shows its owner as busy.
  // The early return above leaves this value untouched for other types.
  event.setTransparency("opaque");
  const std::string declining(ZelCore::rawValue(mode));
  if (type == ZelCore::EventType::focusTime) {
    event.setFocusTimeProperties(Platform::Json{{"autoDeclineMode", declining}, {"chatStatus", "doNotDisturb"}});
    event.setOutOfOfficeProperties(std::nullopt);
  } else {
    event.setOutOfOfficeProperties(Platform::Json{{"autoDeclineMode", declining}});
    event.setFocusTimeProperties(std::nullopt);
  }
}

}  // namespace

// Builds Google's form of a guest from the planner's. It also serves applyEventUpdates when a
// whole guest list is replaced.
Platform::GoogleApi::EventAttendee GoogleAccountManager::makeGoogleAttendee(const ZelCore::Participant& participant) {
  Platform::GoogleApi::EventAttendee attendee;
  attendee.setEmail(participant.email());
  attendee.setDisplayName(participant.displayName());
  attendee.setComment(participant.comment);
  attendee.setSelf(participant.isSelf());
  const auto status = participant.status;
  // Just these three answers are passed on by name. Any other status, an unanswered invitation
  // among them, is sent as "needsAction", the value Google uses for a guest who has not replied.
  const bool answered = status == ZelCore::ResponseStatus::accepted || status == ZelCore::ResponseStatus::tentative ||
                        status == ZelCore::ResponseStatus::declined;
  attendee.setResponseStatus(answered ? std::string(ZelCore::rawValue(status)) : std::string("needsAction"));
  return attendee;
}

// Applies the updates in the order given, each to the object for Google and, where the planner
// shows the value, to the local copy. A later update sees what an earlier one did: a type set
// first decides whether a following all-day change may use dates. The id is the key of the copy in
// "allEvents", which updateNow builds separately from Google's own id.
void GoogleAccountManager::applyEventUpdates(Platform::GoogleApi::Event& event, const std::string& eventID,
                                             const std::vector<GoogleCalendarEventField>& updates) {
  // Read once, so that all bounds written by one call use the same zone even if the user's zone
  // changes meanwhile.
  const Platform::TimeZone zone = Platform::TimeZone::current();
  for (const GoogleCalendarEventField& update : updates) {
    std::visit(
        Overloaded{
            [&](const Field::Summary& change) {
              event.setSummary(change.text);
              changeLocal(eventID, [&](ZelCore::Event& local) { local.title = change.text; });
            },
            [&](const Field::Description& change) {
              event.setDescription(change.text);
              changeLocal(eventID, [&](ZelCore::Event& local) { local.notes = change.text; });
            },
            [&](const Field::Location& change) {
              event.setLocation(change.text);
              changeLocal(eventID, [&](ZelCore::Event& local) { local.location = change.text; });
            },
            [&](const Field::Status& change) { event.setStatus(change.text); },
            [&](const Field::IsAllDay& change) {
              setAllDay(event, change.value, zone);
              changeLocal(eventID, [&](ZelCore::Event& local) { local.isAllDay = change.value; });
            },
            [&](const Field::StartDate& change) {
              setBound(event, true, change.date, zone);
              changeLocal(eventID, [&](ZelCore::Event& local) { local.startDate = change.date; });
            },
            [&](const Field::EndDate& change) {
              setBound(event, false, change.date, zone);
              changeLocal(eventID, [&](ZelCore::Event& local) { local.endDate = change.date; });
            },
            [&](const Field::Attendees& change) {
              std::vector<Platform::GoogleApi::EventAttendee> attendees;
              for (const auto& participant : change.participants) attendees.push_back(makeGoogleAttendee(participant));
              // The list replaces the earlier one as a whole, so a guest left out of the change is
              // removed from the event.
              event.setAttendees(std::move(attendees));
              changeLocal(eventID, [&](ZelCore::Event& local) { local.attendees = change.participants; });
            },
            [&](const Field::AttendeeResponseStatus& change) {
              if (auto attendees = event.attendees()) {
                bool changed = false;
                for (auto& attendee : *attendees) {
                  // The flag is optional, and a guest without it counts as somebody else, so other
                  // guests' answers stay as they are.
                  if (attendee.self() != true) continue;
                  attendee.setResponseStatus(std::string(ZelCore::rawValue(change.status)));
                  changed = true;
                }
                // The answers were changed in the list taken from the event, so it has to be set
                // back. Without an own entry in it nothing is written.
                if (changed) event.setAttendees(std::move(attendees));
              }
              changeLocal(eventID, [&](ZelCore::Event& local) {
                for (auto& attendee : local.attendees) {
                  if (attendee.isSelf()) attendee.status = change.status;
                }
              });
            },
            [&](const Field::ConferenceLink& change) {
              // A missing description is treated as empty text, so the line with the link can be
              // put into an event that had no notes.
              const std::string before = event.description().value_or("");
              const std::string rewritten = EventUtils::notesWithVideoCallLine(before, change.url);
              event.setDescription(rewritten);
              changeLocal(eventID, [&](ZelCore::Event& local) {
                local.url = change.url;
                // The link is stored in any case, but the notes are replaced just when the
                // rewriting changed the text.
                if (rewritten != before) local.notes = rewritten;
              });
            },
            [&](const Field::Recurrence& change) {
              // An empty rule list clears the field, which makes the event a single one. The
              // planner's copy is not touched by this change.
              event.setRecurrence(change.rules.empty() ? std::nullopt : std::optional(change.rules));
            },
            [&](const Field::StatusEventProperties& change) {
              setStatusProperties(event, change.type, change.autoDeclineMode);
              changeLocal(eventID, [&](ZelCore::Event& local) {
                local.type = change.type;
                local.autoDeclineMode = change.autoDeclineMode;
              });
            },
        },
        update.change);
  }
}

}  // namespace Vorna
