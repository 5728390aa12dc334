/*
 * Makes fakes that share one CallLog, so a test can check the order of calls across providers and
 * not just within one. RecordingProviders creates the log, hands it to each fake, and install puts
 * the fakes under their dependency keys; a test then sets the switches on the fakes' public
 * members, runs the feature and reads calls(). An override writes its line before it decides
 * whether to throw, so a refused call still shows in the log. PrintTo supplies the texts from
 * which the field names in the manager's update lines are cut.
 */
#pragma once

// Recording stand-ins for what the event editor's saves and deletes reach through their keys: the
// calendar manager, the Google and the local calendar controls, the event cache and the nudge
// scheduler. Every call lands, in order, in one shared log of lines such as
// "manager.update g1 work [summary,startDate,endDate] thisEvent" or "google.move g1 work->home none";
// the last arguments of each call are kept whole beside it. Failures are switched on per call.

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarEventField.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManagerClient.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/CalendarStore/CalendarSpan.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"

namespace Vorna {

// "summary(Review)", "startDate(1773133200)": for the failure messages of lists of changes.
inline void PrintTo(const CalendarEventField& field, std::ostream* out) {
  using F = CalendarEventField;
  // The alternatives are told apart by exact type, and the last branch takes whatever is not named
  // above it. A new kind of change therefore needs its own branch: without one it would either
  // fail to compile for lack of a `url` or be printed as a conferenceLink.
  std::visit(
      [out](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, F::Summary>) *out << "summary(" << change.text << ")";
        else if constexpr (std::is_same_v<T, F::CalendarID>) *out << "calendarID(" << change.id << ")";
        else if constexpr (std::is_same_v<T, F::Description>) *out << "description(" << change.text << ")";
        else if constexpr (std::is_same_v<T, F::Location>) *out << "location(" << change.text << ")";
        else if constexpr (std::is_same_v<T, F::Status>) *out << "status(" << change.text << ")";
        else if constexpr (std::is_same_v<T, F::IsAllDay>) *out << "isAllDay(" << change.value << ")";
        else if constexpr (std::is_same_v<T, F::StartDate>) *out << "startDate(" << change.date.timeIntervalSince1970() << ")";
        else if constexpr (std::is_same_v<T, F::EndDate>) *out << "endDate(" << change.date.timeIntervalSince1970() << ")";
        else if constexpr (std::is_same_v<T, F::Recurrence>) *out << "recurrence(" << change.rules.size() << " lines)";
        else if constexpr (std::is_same_v<T, F::Attendees>) *out << "attendees(" << change.participants.size() << ")";
        else if constexpr (std::is_same_v<T, F::AttendeeResponseStatus>) {
          *out << "attendeeResponseStatus(" << ZelCore::rawValue(change.status) << ")";
        } else if constexpr (std::is_same_v<T, F::StatusEventProperties>) {
          *out << "statusEventProperties(" << ZelCore::rawValue(change.type) << ", "
               << ZelCore::rawValue(change.autoDeclineMode) << ")";
        } else {
          *out << "conferenceLink(" << change.url.value_or("none") << ")";
        }
      },
      field.change);
}

namespace EditorTesting {

// The case names of the changes, "[summary,startDate,endDate]".
inline std::string fieldNames(const std::vector<CalendarEventField>& fields) {
  // Prints each change with PrintTo and keeps what stands before the first "(", so
  // "summary(Review)" becomes "summary" and brackets inside a title do no harm. The text of
  // PrintTo is thus part of the log format: a change there alters the expected lines of tests.
  std::string names = "[";
  for (const auto& field : fields) {
    std::ostringstream text;
    PrintTo(field, &text);
    const std::string whole = text.str();
    // The string starts as "[", so a size above 1 means that a name is already in it and a comma
    // is due. An empty list gives "[]".
    names += (names.size() > 1 ? "," : "") + whole.substr(0, whole.find('('));
  }
  return names + "]";
}

// Whatever is not thisEvent reads as futureEvents, so a third span would be logged under the wrong
// name until it is added here.
inline const char* spanName(Platform::CalendarSpan span) {
  return span == Platform::CalendarSpan::thisEvent ? "thisEvent" : "futureEvents";
}

// The switch has no default, which lets the compiler warn when a scope is added without a name.
// The "?" is reached just by a value outside the listed cases.
inline const char* scopeName(RecurringEventDeletionScope scope) {
  switch (scope) {
    case RecurringEventDeletionScope::thisInstanceOnly: return "thisInstanceOnly";
    case RecurringEventDeletionScope::allEvents: return "allEvents";
    case RecurringEventDeletionScope::thisAndFollowing: return "thisAndFollowing";
  }
  return "?";
}

// Held by shared pointer in the fakes, so their lines interleave in the order the calls ran.
// Nothing in it clears the lines; they add up until the holder empties them.
struct CallLog {
  std::vector<std::string> lines;
  void add(std::string line) { lines.push_back(std::move(line)); }
};

// A type of its own, so that a failure switched on here can be told from a runtime_error raised
// elsewhere.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RecordingCalendarManager : CalendarManagerClient {
  explicit RecordingCalendarManager(std::shared_ptr<CallLog> calls) : log(std::move(calls)) {}
  // The line names the event by providerEventID(), while deleteSingleEvent below uses the plain
  // id. For an event whose two ids differ, the update and the deletion lines will not match.
  Platform::Async<bool> updateEvent(ZelCore::Event event, std::vector<CalendarEventField> fields,
                                    Platform::CalendarSpan span) const override {
    log->add("manager.update " + event.providerEventID() + " " + event.calendarID + " " + fieldNames(fields) + " " +
             spanName(span));
    // Recorded before the refusal is checked, so `updates` counts attempts and not successes.
    updates.push_back({event, fields, span});
    // The body is a coroutine, so the exception goes to its promise and not straight out of the
    // call expression.
    if (refuseUpdate) throw Refusal("update refused");
    co_return true;
  }
  Platform::Async<void> deleteSingleEvent(ZelCore::Event event) const override {
    log->add("manager.deleteSingle " + event.id + " " + event.calendarID);
    deletions.push_back(event);
    co_return;
  }
  struct Update {
    ZelCore::Event event;
    std::vector<CalendarEventField> fields;
    Platform::CalendarSpan span;
  };
  std::shared_ptr<CallLog> log;
  bool refuseUpdate = false;
  // Mutable because the overrides that fill them are const, as the base class declares them.
  mutable std::vector<Update> updates;
  mutable std::vector<ZelCore::Event> deletions;
};

// Derives from the control itself, built over stub handlers. A method that is not overridden here
// runs the base's code with those stubs and leaves no line in the log.
struct RecordingGoogleCalendar : GoogleCalendarControl {
  explicit RecordingGoogleCalendar(std::shared_ptr<CallLog> calls)
      : GoogleCalendarControl(GoogleCalendarControl::stubHandlers()), log(std::move(calls)) {}

  // The steps follow the order a caller can observe: the attempt is logged and kept, then it may
  // fail, then the id is recorded as pending, then the event may appear in the shared list, and
  // last the id is returned.
  Platform::Async<std::string> addEvent(ZelCore::Event event) override {
    // The " url" suffix tells that a link was sent with the new event, not which one; the link
    // itself is in `added`.
    log->add("google.add " + event.calendarID + " " + event.title + (event.url ? " url" : ""));
    added.push_back(event);
    // Thrown before any shared value is touched, so after a refused insert neither the pending
    // creations nor allEvents know the id.
    if (refuseAdd) throw Refusal("insert refused");
    // The id is not counted up. A test that adds two events and needs to tell them apart must
    // change newID in between, or the second takes the first one's place in the map.
    const std::string id = newID;
    // As the control does: the new id is recorded as just created.
    Platform::Shared{SharedKeys::pendingGoogleEventCreations}.withLock(
        [&id](std::map<std::string, Platform::Date>& created) { created[id] = Platform::Date(0); });
    // Both ids of the copy are set to the new one, so it can be found by either. The rest comes
    // from the event sent in, and an upsert replaces an entry that already has this id.
    if (publishAdded) {
      ZelCore::Event made = event;
      made.id = id;
      made.eventID = id;
      Platform::Shared{SharedKeys::allEvents}.withLock(
          [&made](Platform::IdentifiedArray<ZelCore::Event>& events) { events.upsert(made); });
    }
    co_return id;
  }
  Platform::Async<bool> updateEvent(std::string accountEmail, std::string calendarID, std::string eventID,
                                    std::vector<GoogleCalendarEventField> fields, std::string sendUpdates) override {
    // The account and the changed fields are left out of the line, so a test cannot see from the
    // log which fields were sent.
    log->add("google.update " + eventID + " " + calendarID + " " + sendUpdates);
    (void)accountEmail;
    (void)fields;
    co_return true;
  }
  Platform::Async<void> deleteEvent(std::string accountEmail, std::string calendarID, std::string eventID) override {
    log->add("google.delete " + accountEmail + " " + calendarID + " " + eventID);
    // Refused by event id and not by a single flag, so one deletion in a sequence can fail while
    // the others pass: with "E2" in the set, deleting E1 works and deleting E2 throws.
    if (refusedDeletes.contains(eventID)) throw Refusal("delete refused");
    co_return;
  }
  Platform::Async<bool> moveEvent(ZelCore::Event event, std::string destinationCalendarID,
                                  std::string sendUpdates) override {
    log->add("google.move " + event.id + " " + event.calendarID + "->" + destinationCalendarID + " " + sendUpdates);
    moved.push_back(event);
    // With `moves` off the call reports false without throwing, which is a different path for the
    // caller than a Refusal. The event is kept in `moved` in both cases.
    co_return moves;
  }
  Platform::Async<ZelCore::Event> addGoogleMeet(std::string accountEmail, std::string calendarID, std::string eventID,
                                                std::string sendUpdates) override {
    log->add("google.meet " + accountEmail + " " + calendarID + " " + eventID + " " + sendUpdates);
    if (refuseMeet) throw Refusal("conference refused");
    // Only the id, the calendar and the link are filled in. A test that expects a title or dates
    // in the answer has to get them from elsewhere.
    ZelCore::Event withMeet;
    withMeet.id = eventID;
    withMeet.calendarID = calendarID;
    withMeet.url = "https://meet.google.com/abc-defg-hij";
    co_return withMeet;
  }
  Platform::Async<GoogleSeriesDetails> fetchSeriesRecurrence(std::string accountEmail, std::string calendarID,
                                                             std::string eventID) override {
    log->add("google.series " + accountEmail + " " + calendarID + " " + eventID);
    // `series` is empty at first, so reading a series fails until the test supplies its details.
    if (!series) throw Refusal("series unreadable");
    co_return *series;
  }
  Platform::Async<void> deleteRecurringEvent(ZelCore::Event occurrence, RecurringEventDeletionScope scope,
                                             std::string sendUpdates) override {
    log->add("google.deleteRecurring " + occurrence.id + " " + occurrence.calendarID + " " + scopeName(scope) + " " +
             sendUpdates);
    if (refuseRecurringDelete) throw Refusal("delete refused");
    co_return;
  }
  Platform::Async<std::string> editRecurringEvent(ZelCore::Event occurrence, ZelCore::Event edited,
                                                  std::string accountEmail, std::string sendUpdates) override {
    // Of the edited copy just the title is logged and nothing is stored, so other edited fields
    // cannot be checked through this fake.
    log->add("google.editRecurring " + occurrence.id + " " + edited.title + " " + accountEmail + " " + sendUpdates);
    if (refuseRecurringEdit) throw Refusal("edit refused");
    co_return "split-1";
  }

  std::shared_ptr<CallLog> log;
  std::string newID = "new-1";
  bool publishAdded = false;  // the created event shows in "allEvents" at once
  bool refuseAdd = false, refuseMeet = false, refuseRecurringDelete = false, refuseRecurringEdit = false;
  bool moves = true;
  std::set<std::string> refusedDeletes;
  std::optional<GoogleSeriesDetails> series;
  std::vector<ZelCore::Event> added, moved;
};

// Its overrides are const, so the one thing recorded besides the log, `deleted`, is mutable. Added
// and moved events leave just their log lines.
struct RecordingLocalCalendar : AppleCalendarControl {
  explicit RecordingLocalCalendar(std::shared_ptr<CallLog> calls) : AppleCalendarControl(false), log(std::move(calls)) {}

  Platform::Async<std::string> addEvent(ZelCore::Event event) const override {
    log->add("local.add " + event.calendarID + " " + event.title);
    if (refuseAdd) throw Refusal("store refused");
    co_return "local-new";
  }
  Platform::Async<bool> moveEvent(std::string eventID, std::string calendarID) const override {
    log->add("local.move " + eventID + "->" + calendarID);
    co_return moves;
  }
  // Makes up an occurrence from the arguments: asked for "S1", it answers with id "store-S1",
  // eventID "S1" and both start and original start at the given date. No event has to be stored
  // first.
  Platform::Async<std::optional<ZelCore::Event>> findOccurrence(std::string eventIdentifier,
                                                                Platform::Date date) const override {
    // The cast drops fractions of a second, which keeps the logged time a plain whole number.
    log->add("local.find " + eventIdentifier + " " + std::to_string(static_cast<long long>(date.timeIntervalSince1970())));
    if (!hasOccurrence) co_return std::nullopt;
    ZelCore::Event found;
    found.id = "store-" + eventIdentifier;
    found.eventID = eventIdentifier;
    found.startDate = date;
    // deleteEvent below looks at this field, so an occurrence found here is logged without " from
    // the first".
    found.originalStartTime = date;
    co_return found;
  }
  Platform::Async<std::optional<ZelCore::Event>> findEvent(std::string eventID,
                                                           std::optional<Platform::Date> occurrence) const override {
    log->add("local.findEvent " + eventID + (occurrence ? " at an occurrence" : ""));
    // The arguments affect the log line alone; the answer is whatever the test put in seriesStart,
    // or nothing.
    co_return seriesStart;
  }
  Platform::Async<void> deleteEvent(ZelCore::Event event, Platform::CalendarSpan span) const override {
    log->add("local.delete " + event.id + " " + spanName(span) + (event.originalStartTime ? "" : " from the first"));
    deleted.push_back(event);
    // Checked before missingOnDelete, so with both switches on the general refusal wins.
    if (refuseDelete) throw Refusal("store refused");
    if (missingOnDelete) {
      // Thrown as the store's own error with its code, not as a Refusal, so that code which
      // handles an event already gone can recognise it.
      throw Platform::CalendarStoreError(Platform::CalendarStoreError::Code::eventNotFound,
                                         "The event is no longer in the calendar.");
    }
    co_return;
  }

  std::shared_ptr<CallLog> log;
  bool refuseAdd = false, refuseDelete = false, moves = true, hasOccurrence = true;
  bool missingOnDelete = false;  // the store no longer has the occurrence asked for
  std::optional<ZelCore::Event> seriesStart;  // what findEvent gives: the series' first occurrence
  mutable std::vector<ZelCore::Event> deleted;
};

// Neither call takes arguments, so the log lines hold all there is to check, chiefly where they
// fall between the provider calls.
struct RecordingEventCache : EventCacheManager {
  explicit RecordingEventCache(std::shared_ptr<CallLog> calls) : log(std::move(calls)) {}
  Platform::Async<void> saveNow() override {
    log->add("cache.saveNow");
    co_return;
  }
  Platform::Async<void> upsertEvents() override {
    log->add("cache.upsert");
    co_return;
  }
  std::shared_ptr<CallLog> log;
};

struct RecordingNudges : EventNudgeScheduler {
  explicit RecordingNudges(std::shared_ptr<CallLog> calls) : log(std::move(calls)) {}
  Platform::Async<void> cancelNudges(std::string eventID) const override {
    log->add("nudges.cancel " + eventID);
    co_return;
  }
  std::shared_ptr<CallLog> log;
};

// All of them over one log, put under their keys in the process's dependency values.
struct RecordingProviders {
  // Has to stay the first member: members are initialised in the order of their declaration, and
  // each fake below copies this pointer when it is made.
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<RecordingCalendarManager> manager = std::make_shared<RecordingCalendarManager>(log);
  std::shared_ptr<RecordingGoogleCalendar> google = std::make_shared<RecordingGoogleCalendar>(log);
  std::shared_ptr<RecordingLocalCalendar> local = std::make_shared<RecordingLocalCalendar>(log);
  std::shared_ptr<RecordingEventCache> cache = std::make_shared<RecordingEventCache>(log);
  std::shared_ptr<RecordingNudges> nudges = std::make_shared<RecordingNudges>(log);

  // The keys share ownership with this struct, whose pointers keep their concrete types. A test
  // can therefore still flip a switch or read a record after installing.
  void install(Platform::DependencyValues& values) const {
    values.set<CalendarManagerKey>(manager);
    values.set<GoogleCalendarControlKey>(google);
    values.set<AppleCalendarControlKey>(local);
    values.set<EventCacheManagerKey>(cache);
    values.set<EventNudgeSchedulerKey>(nudges);
  }
  // A reference to the live list: lines added by later calls appear in it too.
  const std::vector<std::string>& calls() const { return log->lines; }
};

}  // namespace EditorTesting
}  // namespace Vorna
