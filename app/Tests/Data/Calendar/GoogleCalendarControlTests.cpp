/*
 * Drives GoogleCalendarControl against an account manager that records its calls and answers from
 * preset fields, so that tests can assert which requests are sent and in what order. The fixture
 * registers that manager and an event cache as process-wide dependencies and runs each coroutine
 * to its end on its own loop. A typical step sets answers or failures, runs one operation, then
 * compares the recorded calls, the shared state under SharedKeys and the log lines. Reading the
 * calls with take() also empties them, so a step that skips it leaves its calls to the next
 * comparison. The recurring-event tests add a second fixture with a ready-made series and a list
 * of shown events.
 */
#include <gmock/gmock.h>

#include <stdexcept>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarEventStatus.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarResponseStatus.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::GoogleControlTesting {
namespace {

using Case = GoogleCalendarError::Case;
using Calls = std::vector<std::string>;
using Platform::GoogleApi::DateTimeText;
using ZelCore::CalendarSource;

// Serves both as the account's email and as the ID of one of its calendars, which is why many
// expected call lines name it twice in a row.
constexpr const char* ada = "ada@example.com";

// Puts "|" before a line only once some text is there, so {"a", "b"} gives "a|b" and an empty list
// gives "". The cutLines constant is written in this form.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : "|") + line;
  return text;
}

// The account manager as the control sees it: every call recorded as one line, each answer or
// failure set by the test. Nothing reaches a network.
class FakeAccountManager final : public GoogleAccountManager {
 public:
  Platform::Async<std::vector<GoogleAccount>> loadAccounts() override {
    record("loadAccounts");
    co_return accounts;
  }
  // The call and the event are stored before the preset failure is thrown, so a refused creation
  // still shows up in both records.
  Platform::Async<Platform::GoogleApi::Event> createCalendarEvent(std::string email, std::string calendarID,
                                                                 Platform::GoogleApi::Event event,
                                                                 std::string sendUpdates) override {
    record("create " + email + " " + calendarID + " " + event.summary().value_or("") + " " + sendUpdates);
    created.push_back(event);
    failIf(createFailure);
    // The reply echoes the request with only the ID exchanged. Setting createdID to nullopt
    // therefore gives a reply that is complete except for its ID.
    Platform::GoogleApi::Event reply = event;
    reply.setId(createdID);
    co_return reply;
  }
  Platform::Async<Platform::GoogleApi::Event> updateCalendarEvent(std::string email, std::string calendarID,
                                                                 std::string eventID,
                                                                 std::vector<GoogleCalendarEventField> updates,
                                                                 std::string sendUpdates) override {
    std::string line = "update " + email + " " + calendarID + " " + eventID;
    for (const auto& update : updates) {
      if (const auto* recurrence = std::get_if<GoogleCalendarEventField::Recurrence>(&update.change)) {
        line += " [" + joined(recurrence->rules) + "]";
      }
    }
    record(line + " " + sendUpdates);
    if (!updateFailures.empty()) {
      // The entry is copied and erased before it is thrown, so it counts for this update alone. A
      // reference to the front element would dangle after the erase.
      const auto failure = updateFailures.front();
      updateFailures.erase(updateFailures.begin());
      failIf(failure);
    }
    // The reply to an update is an event decoded from an empty object, so a test that passes shows
    // that the control needs nothing from it.
    co_return Platform::GoogleApi::Event::decode(Platform::Json::object());
  }
  Platform::Async<void> deleteCalendarEvent(std::string email, std::string calendarID, std::string eventID,
                                            std::string sendUpdates) override {
    record("delete " + email + " " + calendarID + " " + eventID + " " + sendUpdates);
    failIf(deleteFailure);
    co_return;
  }
  Platform::Async<Platform::GoogleApi::Event> fetchCalendarEvent(std::string email, std::string calendarID,
                                                                std::string eventID) override {
    record("fetch " + email + " " + calendarID + " " + eventID);
    failIf(fetchFailure);
    // Decoded anew at each call, so a test can change the series between two operations and the
    // next read sees the change.
    co_return Platform::GoogleApi::Event::decode(series);
  }
  Platform::Async<Platform::GoogleApi::Event> moveCalendarEvent(std::string email, std::string sourceCalendarID,
                                                               std::string eventID, std::string destinationCalendarID,
                                                               std::string sendUpdates) override {
    record("move " + email + " " + sourceCalendarID + " " + eventID + " " + destinationCalendarID + " " + sendUpdates);
    failIf(moveFailure);
    co_return Platform::GoogleApi::Event::decode(series);
  }
  Platform::Async<Platform::GoogleApi::Event> addGoogleMeetConference(std::string email, std::string calendarID,
                                                                     std::string eventID,
                                                                     std::string sendUpdates) override {
    record("meet " + email + " " + calendarID + " " + eventID + " " + sendUpdates);
    co_return Platform::GoogleApi::Event::decode(series);
  }
  // The range goes into its own list instead of the call line, which lets tests compare its dates
  // as values. Priorities other than high are all recorded as "other".
  Platform::Async<std::vector<ZelCore::Event>> fetchParticipantCalendarEvents(
      std::string email, std::string participantEmail, CalendarFetchRange range,
      GoogleCalendarRequestPriority priority) override {
    record("participant " + email + " " + participantEmail +
           (priority == GoogleCalendarRequestPriority::high ? " high" : " other"));
    ranges.push_back(range);
    co_return participantEvents;
  }

  // Hands over the calls made since the last take() and leaves an empty list behind. It does not
  // touch the created events or the ranges, which go on growing.
  Calls take() { return std::exchange(calls, {}); }

  // One connected account by default; a test clears the list to get the case where none is
  // available.
  std::vector<GoogleAccount> accounts{GoogleAccount{ada, "access", "refresh", Platform::Date(0), std::nullopt, ""}};
  Platform::Json series = Platform::Json::object();  // what every read (and a move, a Meet) answers
  std::optional<std::string> createdID = "created-1";
  // A null pointer means success. Unlike the update failures, these are not used up: once set,
  // each later call of that kind fails until the test changes the field.
  std::exception_ptr createFailure, deleteFailure, fetchFailure, moveFailure;
  std::vector<std::exception_ptr> updateFailures;  // one per update, in order; null succeeds
  std::vector<Platform::GoogleApi::Event> created;
  std::vector<CalendarFetchRange> ranges;
  std::vector<ZelCore::Event> participantEvents;
  Calls calls;

 private:
  void record(std::string call) { calls.push_back(std::move(call)); }
  // Rethrowing a null exception_ptr is undefined behaviour, so the check is what allows an unset
  // failure to stand for success.
  static void failIf(const std::exception_ptr& failure) {
    if (failure) std::rethrow_exception(failure);
  }
};

// The control with its sync recorded instead of run.
class SyncRecordingControl final : public GoogleCalendarControl {
 public:
  using GoogleCalendarControl::GoogleCalendarControl;
  // Overrides the virtual sync, so that the sync an update starts in the background ends up here
  // as a line of text, such as "incremental userInitiated".
  Platform::Async<void> syncCalendars(bool forceFullSync, GoogleCalendarRequestPriority priority) override {
    syncs.push_back(std::string(forceFullSync ? "full" : "incremental") +
                    (priority == GoogleCalendarRequestPriority::userInitiated ? " userInitiated" : " other"));
    co_return;
  }
  Calls syncs;
};

// Builds only the start and end of an event; callers add the ID, recurrence and other fields they
// need. The length may be a fraction: 0.5 hours gives an end 1800 seconds after the start.
Platform::Json timedBounds(Platform::Date start, double hours = 1) {
  return {{"start", {{"dateTime", DateTimeText::write(start)}, {"timeZone", "Europe/Berlin"}}},
          {"end", {{"dateTime", DateTimeText::write(start.addingTimeInterval(hours * 3600))}, {"timeZone", "Europe/Berlin"}}}};
}

// `id` is Google's; the event is keyed by Ada's key of it, as events read from Google are.
ZelCore::Event googleEvent(std::string id, Platform::Date start, std::optional<std::string> series = std::nullopt) {
  ZelCore::Event made = CalendarTesting::event(ZelCore::googleEventKey(ada, id), "ical-1", start);
  made.source = CalendarSource::googleCalendar(ada);
  made.calendarID = ada;
  made.title = "Standup";
  made.recurringEventId = std::move(series);
  return made;
}

// Makes an error that is not a GoogleCalendarError, which lets tests tell operations that turn a
// failure into their own case from those that pass it on unchanged.
std::exception_ptr failure(const char* text) { return std::make_exception_ptr(std::runtime_error(text)); }

// Holds the fakes and the control for one test and offers helpers that turn results, shared state
// and logs into values that are easy to compare.
class GoogleCalendarControlTest : public CalendarTesting::CalendarTest {
 protected:
  // Members are initialised before this body runs, so the control already exists when the two
  // values are registered.
  GoogleCalendarControlTest() {
    // Starts from the current defaults and writes the whole set back, so dependencies set earlier
    // stay as they were and only these two are replaced.
    auto values = Platform::DependencyValues::processDefault();
    values.set<GoogleAccountManagerKey>(manager);
    values.set<EventCacheManagerKey>(cache);
    Platform::DependencyValues::setProcessDefault(values);
  }

  // Returns the operation's result or lets its exception through to the test. Work that the
  // operation starts on the side may still be waiting afterwards; loop.runUntilIdle() lets it
  // finish.
  template <class T>
  T run(Platform::Async<T> op) {
    return loop.runToCompletion(std::move(op));
  }
  // Gives nullopt when the operation succeeds. Only GoogleCalendarError is caught, so an error of
  // another type escapes and fails the test instead of being mistaken for a case.
  template <class T>
  std::optional<Case> errorOf(Platform::Async<T> op) {
    try {
      (void)run(std::move(op));
    } catch (const GoogleCalendarError& error) {
      return error.errorCase();
    }
    return std::nullopt;
  }
  // Replaces the whole shown list, in the order given. Events left by an earlier step are gone,
  // which is what lets loops and later steps start from a known state.
  static void show(std::vector<ZelCore::Event> events) {
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>(std::move(events)));
  }
  static std::vector<std::string> shownIDs() {
    return CalendarTesting::ids(Platform::Shared(SharedKeys::allEvents).value().elements());
  }
  static std::optional<std::string> warningTitle() {
    const auto warning = Platform::Shared(SharedKeys::warning).value();
    return warning ? std::optional(warning->title) : std::nullopt;
  }
  // Keeps only the control's own log category. Levels other than error are all written as "info",
  // and values marked private appear in the message as "<private>".
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : logs.entries("GoogleCalendarControl")) {
      lines.push_back(std::string(entry.level == Platform::LogLevel::error ? "error " : "info ") + entry.message);
    }
    return lines;
  }

  Platform::LogRecorder logs;
  // Held here as well as registered as a dependency, so a test can change its answers between two
  // calls of the same control.
  std::shared_ptr<FakeAccountManager> manager = std::make_shared<FakeAccountManager>();
  std::shared_ptr<EventCacheManager> cache = std::make_shared<EventCacheManager>();
  std::shared_ptr<SyncRecordingControl> control = std::make_shared<SyncRecordingControl>();
};

// ---- single events ----

TEST_F(GoogleCalendarControlTest, AddingCreatesWithoutNotifyingAndRecordsThePendingCreation) {
  EXPECT_EQ(run(control->addEvent(googleEvent("draft", now()))), "ada@example.com/created-1")
      << "the key its copy in the planner has";
  // The last word is the sendUpdates value: a new event is created with "none", although addEvent
  // has no such argument to take it from.
  EXPECT_EQ(manager->take(), Calls{"create ada@example.com ada@example.com Standup none"});
  auto pending = Platform::Shared(SharedKeys::pendingGoogleEventCreations).value();
  EXPECT_EQ(pending, (std::map<std::string, Platform::Date>{{"ada@example.com/created-1", now()}}));

  SCOPED_TRACE("a reply without an id gives, and records, a new random one");
  manager->createdID = std::nullopt;
  // Moves the test clock on, so that the second pending entry carries a different time from the
  // first.
  advance(5);
  const std::string fresh = run(control->addEvent(googleEvent("draft", now())));
  // The ID is random, so only its length can be checked: 36 characters once googleEventID has
  // taken the account part off the key.
  EXPECT_EQ(ZelCore::googleEventID(ada, fresh).size(), 36U);
  pending = Platform::Shared(SharedKeys::pendingGoogleEventCreations).value();
  EXPECT_EQ(pending.size(), 2U);
  // The index operator inserts a missing key, so the size has to be checked first; after this line
  // it would no longer prove that two entries were recorded.
  EXPECT_EQ(pending[fresh], now());

  SCOPED_TRACE("an event of the local calendars fails before any request");
  (void)manager->take();
  EXPECT_EQ(errorOf(control->addEvent(CalendarTesting::event("local", "l", now()))), Case::failedToFetchEvents);
  EXPECT_THAT(manager->take(), ::testing::IsEmpty());
}

// An operation with a handler never reaches the account manager or the pending creations, and an
// exception from the handler arrives with its type unchanged.
TEST_F(GoogleCalendarControlTest, HandlersReplaceTheirOperationsAndDoNothingElse) {
  GoogleCalendarControl::Handlers handlers;
  handlers.addEvent = [](ZelCore::Event) -> Platform::Async<std::string> { co_return "from-handler"; };
  handlers.deleteEvent = [](std::string, std::string, std::string) -> Platform::Async<void> {
    throw std::runtime_error("refused by the handler");
    // This statement is never reached, but it makes the lambda a coroutine. The exception is then
    // stored in the returned Async and thrown when it is awaited, not at the call itself.
    co_return;
  };
  const auto handled = std::make_shared<SyncRecordingControl>(handlers);
  EXPECT_EQ(run(handled->addEvent(googleEvent("draft", now()))), "from-handler");
  EXPECT_THROW(run(handled->deleteEvent(ada, ada, "e1")), std::runtime_error);
  EXPECT_TRUE(Platform::Shared(SharedKeys::pendingGoogleEventCreations).value().empty());
  EXPECT_THAT(manager->take(), ::testing::IsEmpty());

  SCOPED_TRACE("the key's test value sends nothing");
  const auto stub = GoogleCalendarControlKey::testValue();
  EXPECT_TRUE(run(stub->updateEvent(ada, ada, "e1", {}, "none")));
  const std::string first = run(stub->addEvent(googleEvent("a", now())));
  const std::string second = run(stub->addEvent(googleEvent("b", now())));
  EXPECT_EQ(first.size(), 36U);
  EXPECT_NE(first, second);
  const auto availability = run(stub->fetchParticipantAvailability(ada, "Bo@Example.com", {now(), 3600}));
  EXPECT_EQ(availability, (GoogleParticipantCalendarAvailability{"Bo@Example.com", {}}));
  const ZelCore::Event placeholder = run(stub->addGoogleMeet(ada, ada, "e7", "none"));
  // The placeholder takes the event ID as given, without an account part, and starts and ends at
  // the current time, so it has no length.
  EXPECT_EQ(placeholder.id, "e7");
  EXPECT_EQ(placeholder.source, CalendarSource::googleCalendar(""));
  EXPECT_EQ(placeholder.startDate, now());
  EXPECT_EQ(placeholder.endDate, now());
  EXPECT_EQ(placeholder.eventID.size(), 36U);
  EXPECT_THAT(manager->take(), ::testing::IsEmpty());
  EXPECT_THAT(shownIDs(), ::testing::IsEmpty());
}

// An update asks for the accounts first and sends nothing when there are none. Only a successful
// update starts a sync, and the caller does not wait for it.
TEST_F(GoogleCalendarControlTest, AnUpdateChecksForAccountsThenSyncsInTheBackground) {
  const std::vector<GoogleCalendarEventField> fields{{GoogleCalendarEventField::Summary{"Retro"}}};
  EXPECT_TRUE(run(control->updateEvent(ada, "work", "e1", fields, "all")));
  EXPECT_EQ(manager->take(), (Calls{"loadAccounts", "update ada@example.com work e1 all"}));
  EXPECT_THAT(logLines(), ::testing::ElementsAre("info Updated event <private> for account <private>"));
  // The sync runs on its own, after the update returned.
  loop.runUntilIdle();
  EXPECT_EQ(control->syncs, Calls{"incremental userInitiated"});

  SCOPED_TRACE("a failed update is logged and reported as its own case; nothing is synced");
  manager->updateFailures = {failure("Google answered 500")};
  EXPECT_EQ(errorOf(control->updateEvent(ada, "work", "e1", fields, "none")), Case::failedToUpdateEvent);
  EXPECT_EQ(logLines().back(), "error Failed to update event <private> for account <private>: <private>");

  SCOPED_TRACE("a repeat rule refused before sending says so");
  // This error already is a GoogleCalendarError, and its case has to reach the caller as it is.
  // The plain runtime error in the step before became failedToUpdateEvent instead.
  manager->updateFailures = {std::make_exception_ptr(GoogleCalendarError(Case::invalidRecurrenceRule))};
  EXPECT_EQ(errorOf(control->updateEvent(ada, "work", "e1", fields, "none")), Case::invalidRecurrenceRule);

  SCOPED_TRACE("with no account connected nothing is sent");
  manager->accounts.clear();
  (void)manager->take();
  EXPECT_EQ(errorOf(control->updateEvent(ada, "work", "e1", fields, "none")), Case::noAccountsAvailable);
  EXPECT_EQ(manager->take(), Calls{"loadAccounts"});
  // Gives a sync wrongly started by one of the failed updates the chance to run. The count is
  // still 1, from the first update.
  loop.runUntilIdle();
  EXPECT_EQ(control->syncs.size(), 1U);
}

// moveEvent reports failure through its result and a warning instead of an exception, so one loop
// can cover success, a move that is not needed, and both kinds of refusal.
TEST_F(GoogleCalendarControlTest, MovingReportsWhetherItMovedAndWarnsOnFailure) {
  // An empty calls list means that no request may be sent, and a log of nullopt means that the row
  // must not add a line.
  struct Row {
    const char* name;
    ZelCore::Event event;
    const char* destination;
    std::exception_ptr failure;
    bool moved;
    Calls calls;
    std::optional<std::string> log;
  };
  const std::vector<Row> rows{
      {"a move to another calendar", googleEvent("e1", now()), "team", nullptr, true,
       {"move ada@example.com ada@example.com e1 team all"}, std::nullopt},
      {"the calendar it is in already sends nothing", googleEvent("e1", now()), ada, nullptr, true, {},
       "info Source and destination calendar are the same, no move needed"},
      {"a local event is not Google's to move", CalendarTesting::event("l1", "l", now()), "team", nullptr, false, {},
       "error Event source is not a Google Calendar event"},
      {"a refused move", googleEvent("e1", now()), "team", failure("403"), false,
       {"move ada@example.com ada@example.com e1 team all"}, "error Failed to move event <private>: <private>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Assigned for every row, null included, because a move failure stays set until it is
    // overwritten.
    manager->moveFailure = row.failure;
    // The log grows over all rows. Comparing with the count from before the move keeps an earlier
    // row's last line from passing as this row's.
    const std::size_t logged = logLines().size();
    EXPECT_EQ(run(control->moveEvent(row.event, row.destination, "all")), row.moved);
    EXPECT_EQ(manager->take(), row.calls);
    const auto lines = logLines();
    EXPECT_EQ(lines.size() > logged ? std::optional(lines.back()) : std::nullopt, row.log);
    EXPECT_EQ(warningTitle(), row.moved ? std::nullopt : std::optional<std::string>("Error moving event"));
    advance(3);  // the banner clears itself
    EXPECT_EQ(warningTitle(), std::nullopt);
  }
}

TEST_F(GoogleCalendarControlTest, AMeetConferenceReplacesTheEventInItsCalendarsColour) {
  manager->series = timedBounds(now());
  // Together with the bounds from the line above, this makes the reply readable as an event. The
  // ID also has to match a shown event for the replacement to find its place.
  manager->series["id"] = "e1";
  manager->series["iCalUID"] = "ical-1";
  manager->series["hangoutLink"] = "https://meet.google.com/abc-defg-hij";
  // The reply carries no colour. The control finds it by looking up the calendar ID "work" in this
  // list.
  Platform::Shared(SharedKeys::allCalendars)
      .set({ZelCore::UserCalendar(ZelCore::AccessRole::owner, "#123456", "work", "Work", CalendarSource::googleCalendar(ada))});
  show({googleEvent("other", now()), googleEvent("e1", now())});

  const ZelCore::Event changed = run(control->addGoogleMeet(ada, "work", "e1", "none"));
  EXPECT_EQ(manager->take(), Calls{"meet ada@example.com work e1 none"});
  EXPECT_EQ(changed.color, "#123456");
  EXPECT_EQ(changed.url, "https://meet.google.com/abc-defg-hij");
  // The changed event takes the old one's place: the list keeps its length and order, so the event
  // is neither appended nor shown twice.
  EXPECT_EQ(shownIDs(), (std::vector<std::string>{"other", "e1"}));
  EXPECT_EQ(Platform::Shared(SharedKeys::allEvents).value().find("ada@example.com/e1")->url, changed.url);

  SCOPED_TRACE("an unknown calendar takes the accent colour");
  EXPECT_EQ(run(control->addGoogleMeet(ada, "elsewhere", "e1", "none")).color, EventUtils::accentColorHex());

  SCOPED_TRACE("an event without readable bounds is a failed update");
  // Google has answered by then, but without a start and an end the reply cannot become an event,
  // so the call throws even though its request was sent.
  manager->series = Platform::Json{{"id", "e1"}};
  EXPECT_EQ(errorOf(control->addGoogleMeet(ada, "work", "e1", "none")), Case::failedToUpdateEvent);
}

TEST_F(GoogleCalendarControlTest, AvailabilityCoversWholeDaysAndKeepsTheAddressAsGiven) {
  const auto calendar = Platform::Calendar::current();
  const Platform::Date from = now();
  // Two days and one hour, starting at the current time. The expected range begins at the start of
  // the first day and ends at the start of the day in which the interval ends, so both times of
  // day are dropped.
  const Platform::DateInterval interval(from, 2 * 86400.0 + 3600);
  manager->participantEvents = {googleEvent("busy", from)};
  const auto availability = run(control->fetchParticipantAvailability(ada, "Bo.Smith@Example.COM", interval));
  EXPECT_EQ(availability.participantEmail, "Bo.Smith@Example.COM");
  EXPECT_EQ(CalendarTesting::ids(availability.events), std::vector<std::string>{"busy"});
  // The request spells the address exactly as the caller did, capitals included, and goes out with
  // high priority.
  EXPECT_EQ(manager->take(), Calls{"participant ada@example.com Bo.Smith@Example.COM high"});
  ASSERT_EQ(manager->ranges.size(), 1U);
  EXPECT_EQ(manager->ranges[0].startDate(), calendar.startOfDay(from));
  EXPECT_EQ(manager->ranges[0].endDate(), calendar.startOfDay(interval.end()));
}

// The recurrence lines come back word for word. The bounds are those of the series itself, not of
// one of its occurrences.
TEST_F(GoogleCalendarControlTest, ASeriesGivesItsLinesOrNoneAndItsOwnBounds) {
  const Platform::Date start = CalendarTesting::utc(2027, 1, 4, 9);
  struct Row {
    const char* name;
    Platform::Json series;
    std::optional<std::vector<std::string>> lines;
    Platform::Date start, end;
  };
  Platform::Json timed = timedBounds(start, 0.5);
  // The start, 09:00 UTC on Monday 4 January 2027, is 10:00 in Berlin. The excluded time therefore
  // names the occurrence one week later in local time, and its TZID part has to survive the
  // reading.
  timed["recurrence"] = {"RRULE:FREQ=WEEKLY;BYDAY=MO", "EXDATE;TZID=Europe/Berlin:20270111T100000"};
  // The dates have no time or zone, so each is read as noon UTC. The end date is taken as it
  // stands: 2027-01-06 gives the 6th at noon and is not moved back by a day.
  Platform::Json allDay{{"start", {{"date", "2027-01-04"}}}, {"end", {{"date", "2027-01-06"}}},
                        {"recurrence", {"RRULE:FREQ=YEARLY"}}};
  // A present but empty array has to give the same nullopt as a missing field, so callers have one
  // way to tell that there is no recurrence.
  Platform::Json emptyLines = timedBounds(start);
  emptyLines["recurrence"] = Platform::Json::array();
  const std::vector<Row> rows{
      {"a timed series", timed, std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=MO", "EXDATE;TZID=Europe/Berlin:20270111T100000"},
       start, start.addingTimeInterval(1800)},
      {"an all-day series, its dates at noon UTC", allDay, std::vector<std::string>{"RRULE:FREQ=YEARLY"},
       CalendarTesting::utc(2027, 1, 4, 12), CalendarTesting::utc(2027, 1, 6, 12)},
      {"no recurrence", timedBounds(start), std::nullopt, start, start.addingTimeInterval(3600)},
      {"an empty list counts as none", emptyLines, std::nullopt, start, start.addingTimeInterval(3600)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    manager->series = row.series;
    EXPECT_EQ(run(control->fetchSeriesRecurrence(ada, "work", "s1")),
              (GoogleSeriesDetails{row.lines, row.start, row.end}));
    EXPECT_EQ(manager->take(), Calls{"fetch ada@example.com work s1"});
  }
}

// Writing a status and reading it back must give the same status, which would also fail if two of
// them shared one text.
TEST(GoogleCalendarWireTexts, EachStatusReadsBackFromItsExactText) {
  for (const auto status : allGoogleCalendarResponseStatuses) {
    EXPECT_EQ(googleCalendarResponseStatus(rawValue(status)), status);
  }
  for (const auto status : allGoogleCalendarEventStatuses) {
    EXPECT_EQ(googleCalendarEventStatus(rawValue(status)), status);
  }
  // The loops above would accept any spelling used the same way in both directions, so these lines
  // pin the actual text. Matching is case-sensitive, and unknown text gives nullopt instead of a
  // default.
  EXPECT_EQ(rawValue(GoogleCalendarResponseStatus::needsAction), "needsAction");
  EXPECT_EQ(rawValue(GoogleCalendarEventStatus::cancelled), "cancelled");
  EXPECT_EQ(googleCalendarResponseStatus("Accepted"), std::nullopt);
  EXPECT_EQ(googleCalendarEventStatus("none"), std::nullopt);
  EXPECT_EQ(GoogleCalendarError::name(Case::invalidRecurrenceRule), "invalidRecurrenceRule");
}

// ---- one occurrence of a series ----

class GoogleRecurringControlTest : public GoogleCalendarControlTest {
 protected:
  // Sets up a daily series of ten from 4 January 2027, 09:00 UTC, with 6 January excluded, which
  // is why no event of that day is among those shown.
  GoogleRecurringControlTest() {
    manager->series = timedBounds(CalendarTesting::utc(2027, 1, 4, 9));
    manager->series["id"] = "s1";
    manager->series["recurrence"] = {"RRULE:FREQ=DAILY;COUNT=10", "EXDATE:20270106T090000Z"};
    show({monday, occurrence, sameInstant, later, googleEvent("unrelated", CalendarTesting::utc(2027, 1, 9, 9))});
  }
  // Day 1 of "s1", day 2 (the one chosen), the series' own event at that instant, and day 4.
  ZelCore::Event monday = googleEvent("s1_20270104T090000Z", CalendarTesting::utc(2027, 1, 4, 9), "s1");
  ZelCore::Event occurrence = googleEvent("s1_20270105T090000Z", CalendarTesting::utc(2027, 1, 5, 9), "s1");
  // Has no series ID and can only be matched by its own ID, "s1". Deleting the whole series from
  // an occurrence leaves it shown, while cutting at its start time removes it.
  ZelCore::Event sameInstant = googleEvent("s1", CalendarTesting::utc(2027, 1, 5, 9));
  ZelCore::Event later = googleEvent("s1_20270107T090000Z", CalendarTesting::utc(2027, 1, 7, 9), "s1");
  // The cut ends the series one second before the chosen occurrence: a start of 09:00:00 on 5
  // January gives UNTIL=20270105T085959Z. COUNT has to go, since iCalendar allows only one of the
  // two in a rule. The EXDATE line stays, although its day now lies after the end.
  static constexpr const char* cutLines = "RRULE:FREQ=DAILY;UNTIL=20270105T085959Z|EXDATE:20270106T090000Z";
};

TEST_F(GoogleRecurringControlTest, DeletingByScopeTouchesGoogleThenTheShownEvents) {
  struct Row {
    const char* name;
    RecurringEventDeletionScope scope;
    Calls calls;
    std::vector<std::string> shown;
  };
  // The calls are listed in the order they must happen. For this and the following, the series is
  // read, then cut, and only then is the chosen occurrence deleted, so a failure on the way leaves
  // that occurrence in place.
  const std::vector<Row> rows{
      {"this occurrence only", RecurringEventDeletionScope::thisInstanceOnly,
       {"delete ada@example.com ada@example.com s1_20270105T090000Z all"},
       {"s1_20270104T090000Z", "s1", "s1_20270107T090000Z", "unrelated"}},
      {"the whole series", RecurringEventDeletionScope::allEvents, {"delete ada@example.com ada@example.com s1 all"},
       {"s1", "unrelated"}},
      {"this and the following: the series is cut first, the earlier day stays",
       RecurringEventDeletionScope::thisAndFollowing,
       {"fetch ada@example.com ada@example.com s1",
        std::string("update ada@example.com ada@example.com s1 [") + cutLines + "] all",
        "delete ada@example.com ada@example.com s1_20270105T090000Z all"},
       {"s1_20270104T090000Z", "unrelated"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row removes events from the shared list, so the full set is put back before the next
    // one.
    show({monday, occurrence, sameInstant, later, googleEvent("unrelated", CalendarTesting::utc(2027, 1, 9, 9))});
    run(control->deleteRecurringEvent(occurrence, row.scope, "all"));
    EXPECT_EQ(manager->take(), row.calls);
    EXPECT_EQ(shownIDs(), row.shown);
  }

  SCOPED_TRACE("an event without a series id deleted whole takes its own id and its occurrences");
  // The chosen event is the series itself here, so its own ID takes the part of the series ID: it
  // disappears together with the events that name it as their series.
  show({monday, occurrence, sameInstant, later});
  run(control->deleteRecurringEvent(sameInstant, RecurringEventDeletionScope::allEvents, "none"));
  EXPECT_EQ(manager->take(), Calls{"delete ada@example.com ada@example.com s1 none"});
  EXPECT_THAT(shownIDs(), ::testing::IsEmpty());

  SCOPED_TRACE("a local event fails before any request, whatever the scope");
  EXPECT_EQ(errorOf(control->deleteRecurringEvent(CalendarTesting::event("l", "l", now()),
                                                  RecurringEventDeletionScope::thisInstanceOnly, "none")),
            Case::failedToDeleteEvent);
  EXPECT_THAT(manager->take(), ::testing::IsEmpty());
}

TEST_F(GoogleRecurringControlTest, AFailedCutDeletesNothing) {
  // Fails the first update only, which is the cut. The error reaches the caller as the plain
  // runtime error, not turned into a case as updateEvent does.
  manager->updateFailures = {failure("Google answered 503")};
  EXPECT_THROW(run(control->deleteRecurringEvent(occurrence, RecurringEventDeletionScope::thisAndFollowing, "none")),
               std::runtime_error);
  EXPECT_EQ(manager->take(), (Calls{"fetch ada@example.com ada@example.com s1",
                                    std::string("update ada@example.com ada@example.com s1 [") + cutLines + "] none"}));
  // All five events are still shown, because the list is changed only after Google has accepted
  // the requests.
  EXPECT_EQ(shownIDs().size(), 5U);

  SCOPED_TRACE("a rule that cannot be cut well sends nothing");
  // SOMETIMES is not an iCalendar frequency. The rule is known only once the series has been read,
  // so the fetch is recorded and nothing after it.
  manager->series["recurrence"] = {"RRULE:FREQ=SOMETIMES"};
  EXPECT_EQ(errorOf(control->deleteRecurringEvent(occurrence, RecurringEventDeletionScope::thisAndFollowing, "none")),
            Case::invalidRecurrenceRule);
  EXPECT_EQ(manager->take(), Calls{"fetch ada@example.com ada@example.com s1"});

  SCOPED_TRACE("a series without lines only loses the occurrence");
  // With no recurrence there is nothing to shorten, so the update is left out and the deletion
  // follows the fetch directly.
  manager->series.erase("recurrence");
  run(control->deleteRecurringEvent(occurrence, RecurringEventDeletionScope::thisAndFollowing, "none"));
  EXPECT_EQ(manager->take(), (Calls{"fetch ada@example.com ada@example.com s1",
                                    "delete ada@example.com ada@example.com s1_20270105T090000Z none"}));
}

TEST_F(GoogleRecurringControlTest, AnEditCutsTheSeriesAndStartsANewOneFromTheEditedCopy) {
  ZelCore::Event edited = occurrence.copy({.title = std::string("Planning")});
  // Set on purpose, along with the series ID inherited from the occurrence, so the test can show
  // that both are dropped. Otherwise the new event would still be tied to the old series.
  edited.originalStartTime = occurrence.startDate;
  const std::string createdID = run(control->editRecurringEvent(occurrence, edited, ada, "all"));
  EXPECT_EQ(createdID, "ada@example.com/created-1");
  // The caller's "all" reaches only the cut; the creation is sent with "none". No deletion
  // follows, since the shortened series no longer contains the chosen day.
  EXPECT_EQ(manager->take(), (Calls{"fetch ada@example.com ada@example.com s1",
                                    std::string("update ada@example.com ada@example.com s1 [") + cutLines + "] all",
                                    "create ada@example.com ada@example.com Planning none"}));
  ASSERT_EQ(manager->created.size(), 1U);
  const auto& made = manager->created[0];
  // The edited copy has no lines of its own: the new series repeats as the old one did.
  EXPECT_EQ(made.recurrence(), (std::vector<std::string>{"RRULE:FREQ=DAILY;COUNT=10", "EXDATE:20270106T090000Z"}));
  EXPECT_EQ(made.recurringEventId(), std::nullopt);
  EXPECT_EQ(made.originalStartTime(), std::nullopt);
  // The chosen day, the event at the same instant and the later day are gone. The newly created
  // event is not added to the list by the edit itself.
  EXPECT_EQ(shownIDs(), (std::vector<std::string>{"s1_20270104T090000Z", "unrelated"}));

  SCOPED_TRACE("the edited copy's own lines win; a series without lines is not cut");
  // take() does not empty this list, so without the clear the check at index 0 would look at the
  // first edit's event again.
  manager->created.clear();
  manager->series.erase("recurrence");
  // 5 January 2027 is a Tuesday, so the new rule fits the start of the edited event.
  edited.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=TU"};
  (void)run(control->editRecurringEvent(occurrence, edited, ada, "all"));
  EXPECT_EQ(manager->take(), (Calls{"fetch ada@example.com ada@example.com s1",
                                    "create ada@example.com ada@example.com Planning none"}));
  EXPECT_EQ(manager->created.at(0).recurrence(), edited.recurrence);
}

TEST_F(GoogleRecurringControlTest, AFailedCreationGivesTheSeriesItsLinesBack) {
  // Stays in force for the second edit below as well, since creation failures are not used up.
  manager->createFailure = failure("Google answered 500");
  const auto shownBefore = shownIDs();
  EXPECT_THROW(run(control->editRecurringEvent(occurrence, occurrence, ada, "none")), std::runtime_error);
  // The final update sends back the lines read at the start, COUNT=10 included, and so undoes the
  // cut. Without it the series would have lost its remaining days with no new series to replace
  // them.
  EXPECT_EQ(manager->take(),
            (Calls{"fetch ada@example.com ada@example.com s1",
                   std::string("update ada@example.com ada@example.com s1 [") + cutLines + "] none",
                   "create ada@example.com ada@example.com Standup none",
                   "update ada@example.com ada@example.com s1 [RRULE:FREQ=DAILY;COUNT=10|EXDATE:20270106T090000Z] none"}));
  // The shown events are touched only after the creation succeeds, so a failed edit leaves them
  // exactly as they were.
  EXPECT_EQ(shownIDs(), shownBefore);

  SCOPED_TRACE("a failed restore is logged; the creation's error is what the caller gets");
  // The null entry lets the cut through, and the second entry then fails the update that tries to
  // restore the lines.
  manager->updateFailures = {nullptr, failure("Google answered 503")};
  EXPECT_THROW(run(control->editRecurringEvent(occurrence, occurrence, ada, "none")), std::runtime_error);
  EXPECT_EQ(logLines().back(), "error Failed to restore the recurrence of event <private> for account <private>");

  SCOPED_TRACE("a new rule that is not well formed is refused before the cut");
  (void)manager->take();
  ZelCore::Event edited = occurrence;
  // The stored series is well formed here and only the edited copy is not. The new lines are
  // checked after the fetch but before the first change, so there is nothing to undo.
  edited.recurrence = std::vector<std::string>{"RRULE:FREQ=SOMETIMES"};
  EXPECT_EQ(errorOf(control->editRecurringEvent(occurrence, edited, ada, "none")), Case::invalidRecurrenceRule);
  EXPECT_EQ(manager->take(), Calls{"fetch ada@example.com ada@example.com s1"});
}

}  // namespace
}  // namespace Vorna::GoogleControlTesting
