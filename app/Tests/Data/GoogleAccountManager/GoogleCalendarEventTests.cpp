/*
 * Checks the manager's calendar operations against the fake Google service: creating, updating,
 * moving and deleting events, adding a conference, reading a participant's events, syncing and
 * queueing requests. A test places Google's copy in the fake and, where it matters, the app's copy
 * in the shared event list, runs one operation and then compares the answer, the local copy and
 * the recorded requests. Failures are made by faults or replaced routes in the fake, which shows
 * what happens to the local copy when Google refuses. Cache writes may finish after the operation,
 * so the loop is drained before the cache is read.
 */
#include <gmock/gmock.h>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleCalendarTestSupport.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "platform/GoogleApi/ApiError.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/Http/HttpError.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::CalendarEventTesting {
namespace {

using GoogleAccountTesting::ada;
using GoogleAccountTesting::bob;
using Platform::GoogleApi::DateTimeText;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Field = GoogleCalendarEventField;
using Case = GoogleAccountError::Case;
using ZelCore::CalendarSource;

constexpr double now = 819'016'200.0;  // the fake's and the test's clock: 2026-12-15T08:30:00Z

// Makes a one-hour event that starts the given number of hours after `now`; the default of 2 gives
// 10:30 to 11:30 UTC. It carries no id, so a test that has to name the event later sets one
// itself.
Platform::Json timedEvent(const std::string& summary, double startOffsetHours = 2) {
  const Platform::Date start(now + startOffsetHours * 3600);
  return {{"summary", summary},
          {"start", {{"dateTime", DateTimeText::write(start)}, {"timeZone", "Europe/Berlin"}}},
          {"end", {{"dateTime", DateTimeText::write(start.addingTimeInterval(3600))}, {"timeZone", "Europe/Berlin"}}}};
}

// Ada's copy in "allEvents" of the event Google knows by `id`.
std::optional<ZelCore::Event> shownEvent(const std::string& id) {
  // Takes a copy of the shared list and returns the event by value, so the pointer from find() is
  // not used beyond the copy's life.
  const auto events = Platform::Shared(SharedKeys::allEvents).value();
  if (const auto* found = events.find(ZelCore::googleEventKey(ada, id))) return *found;
  return std::nullopt;
}
// Looks for a part of the message, and only among the entries of the account manager's own log
// category.
bool logged(const Platform::LogRecorder& log, std::string_view text) {
  return std::ranges::any_of(log.entries("GoogleAccountManager"),
                             [&](const Platform::LogEntry& entry) { return entry.message.find(text) != std::string::npos; });
}

class GoogleCalendarEventTest : public GoogleAccountTesting::GoogleCalendarTest {
 protected:
  // Only Ada is signed in from the start. A test that needs Bob's token signs him in itself.
  GoogleCalendarEventTest() { signIn(ada); }

  // Puts Google's copy of a stored event into "allEvents", as a sync would.
  void showStored(const std::string& calendarID, const std::string& eventID) {
    const auto json = fake.calendar().storedEvent(calendarID, eventID);
    ASSERT_TRUE(json.has_value());
    // Goes through the app's own conversion, so the local copy has the key and fields under which
    // the manager will look for it.
    auto local = EventUtils::makeEvent(Platform::GoogleApi::Event::decode(*json), calendarID, "#111111", ada);
    ASSERT_TRUE(local.has_value());
    Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.upsert(*local); });
  }
  std::vector<std::string> cachedIDs() { return CalendarTesting::ids(run(cache->loadCachedEvents())); }
};

// The first half follows a new event into the shared list and the cache. The second half shows the
// limits: creating or reading an event must not overwrite a copy that is already shown.
TEST_F(GoogleCalendarEventTest, ACreatedEventJoinsTheSharedEventsAndTheCacheInItsCalendarsColour) {
  // The calendar is put in the list only for its colour, which the created event has to take over
  // below.
  Platform::Shared(SharedKeys::allCalendars)
      .set({ZelCore::UserCalendar(ZelCore::AccessRole::owner, "#123456", ada, "Ada", CalendarSource::googleCalendar(ada))});
  auto event = Platform::GoogleApi::Event::decode(timedEvent("Planning"));

  const auto created = run(manager->createCalendarEvent(ada, ada, event, "none"));

  ASSERT_TRUE(created.id().has_value());
  EXPECT_EQ(created.summary(), "Planning");
  const auto requests = calendarRequests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/calendar/v3/calendars/ada@example.com/events");
  EXPECT_EQ(requests[0].queryItem("sendUpdates"), "none");
  const auto shown = shownEvent(*created.id());
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->color, "#123456");
  EXPECT_EQ(shown->source, CalendarSource::googleCalendar(ada));
  // The shared list was already right before this point. The cache is checked only after the
  // queued work has run.
  loop.runUntilIdle();
  EXPECT_THAT(cachedIDs(), ElementsAre(*created.id()));

  // An id already shown keeps what is shown; reading changes nothing local.
  Platform::Json again = timedEvent("Planning again");
  again["id"] = "fixedid1";
  // A local copy under the same key as the event about to be created, but with another title, so
  // that an overwrite would be visible.
  auto kept = CalendarTesting::event(ZelCore::googleEventKey(ada, "fixedid1"), "fixedid1", Platform::Date(now));
  kept.source = CalendarSource::googleCalendar(ada);
  kept.title = "Shown";
  Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.append(kept); });
  (void)run(manager->createCalendarEvent(ada, ada, Platform::GoogleApi::Event::decode(again), "none"));
  EXPECT_EQ(shownEvent("fixedid1")->title, "Shown");
  // The answer carries Google's title while the shared copy keeps its own, so the read result goes
  // to the caller alone.
  const auto read = run(manager->fetchCalendarEvent(ada, ada, "fixedid1"));
  EXPECT_EQ(read.summary(), "Planning again");
  EXPECT_EQ(shownEvent("fixedid1")->title, "Shown");
}

// A deletion wants the event gone, so Google's answers that it does not exist or is already
// deleted end without an error and the local copy goes as well. Only the log tells the three rows
// apart.
TEST_F(GoogleCalendarEventTest, ADeletionSucceedsWhenGoogleNoLongerHasTheEvent) {
  struct Row {
    const char* name;
    bool stored;       // the fake holds the event
    bool deletedOnce;  // and it was deleted already ("Resource has been deleted", 410)
    bool succeeds;
  };
  const Row rows[] = {
      {"held", true, false, true},
      {"unknown to Google (404)", false, false, true},
      {"deleted before (410)", true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::LogRecorder log;
    // Gives "gone0", "gone1" and "gone2", so no row meets an event an earlier one deleted. The
    // index comes from the element's address, which works because the loop takes the rows by
    // reference.
    std::string id = std::string("gone") + std::to_string(&row - rows);
    if (row.stored) {
      Platform::Json json = timedEvent("Doomed");
      json["id"] = id;
      fake.calendar().addEvent(ada, json);
      // This first deletion makes the one under test meet an event that is already deleted.
      if (row.deletedOnce) run(manager->deleteCalendarEvent(ada, ada, id, "none"));
    }
    // Put in place after the first deletion, which would otherwise have removed the local copy
    // before the real check.
    auto local = CalendarTesting::event(ZelCore::googleEventKey(ada, id), id, Platform::Date(now));
    local.source = CalendarSource::googleCalendar(ada);
    local.calendarID = ada;
    Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.upsert(local); });
    run(cache->saveEvents({local}));
    // Drops the entries from the preparation. In the last row the first deletion was a success and
    // would otherwise be counted below.
    log.clear();

    run(manager->deleteCalendarEvent(ada, ada, id, "all"));
    loop.runUntilIdle();

    EXPECT_FALSE(shownEvent(id).has_value());
    EXPECT_THAT(cachedIDs(), ::testing::Not(::testing::Contains(id)));
    // Turning one side into a std::string makes this compare the text and not two pointers.
    EXPECT_EQ(logged(log, "Deleted Google Calendar event"), row.name == std::string("held"));
    EXPECT_EQ(logged(log, "Failed to delete Google Calendar event"), row.name != std::string("held"));
    EXPECT_EQ(calendarRequests().back().queryItem("sendUpdates"), "all");
  }
}

// Three failures that do not mean "already gone": a server error, no connection and an unknown
// account. The first two are followed by a check that the event is still shown.
TEST_F(GoogleCalendarEventTest, ADeletionThatFailsOtherwiseKeepsTheLocalCopy) {
  Platform::Json json = timedEvent("Kept");
  json["id"] = "keptid";
  fake.calendar().addEvent(ada, json);
  showStored(ada, "keptid");

  fake.fault("/calendar/v3/calendars/ada@example.com/events/keptid", Platform::GoogleTestFault::withStatus(500));
  const auto refused = failure<Platform::GoogleApi::ApiError>(manager->deleteCalendarEvent(ada, ada, "keptid", "none"));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->code(), 500);
  EXPECT_TRUE(shownEvent("keptid").has_value());

  // Nothing listens there: a transport failure is never "already deleted".
  Platform::HttpTestServer closed;
  // The address is taken while the server runs and used after it has stopped, which gives a port
  // where connecting fails.
  const std::string nowhere = closed.url("");
  closed.stop();
  ::setenv("VORNA_GOOGLE_SERVICE", nowhere.c_str(), 1);
  EXPECT_TRUE(failure<Platform::HttpError>(manager->deleteCalendarEvent(ada, ada, "keptid", "none")).has_value());
  EXPECT_TRUE(shownEvent("keptid").has_value());

  // The service address still leads nowhere, so getting this error and not a transport error shows
  // that the account is looked up before a request is tried.
  const auto unknown = failure<GoogleAccountError>(manager->deleteCalendarEvent("carol@example.com", ada, "keptid", "none"));
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->errorCase(), Case::accountNotFound);
}

TEST_F(GoogleCalendarEventTest, AnUpdateSendsOnlyWhatChangedAndShowsItAtOnce) {
  Platform::Json json = timedEvent("Old title");
  json["id"] = "upd1";
  json["description"] = "Agenda";
  // The entry marked as self is the one the response status applies to. Bob's entry is there to
  // show that it passes through unchanged.
  json["attendees"] = {{{"email", ada}, {"self", true}, {"responseStatus", "needsAction"}},
                       {{"email", bob}, {"responseStatus", "accepted"}}};
  fake.calendar().addEvent(ada, json);
  showStored(ada, "upd1");

  const auto patched = run(manager->updateCalendarEvent(
      ada, ada, "upd1", {{Field::Summary{"New title"}}, {Field::AttendeeResponseStatus{ZelCore::ResponseStatus::declined}}},
      "all"));

  EXPECT_EQ(patched.summary(), "New title");
  // The event is read first, because the patch is worked out from the difference between Google's
  // copy and the wanted changes.
  EXPECT_THAT(calendarCalls(), ElementsAre("GET /calendar/v3/calendars/ada@example.com/events/upd1",
                                           "PATCH /calendar/v3/calendars/ada@example.com/events/upd1"));
  const Platform::Json patch = Platform::parseJson(calendarRequests()[1].body);
  // Title and attendees only: the description was not changed and must not be sent.
  EXPECT_EQ(patch.size(), 2U);
  EXPECT_EQ(patch["summary"], "New title");
  EXPECT_EQ(patch["attendees"][0]["responseStatus"], "declined");
  // In a patch Google replaces an array as a whole. Bob therefore has to be sent along with his
  // own status, or he would drop off the attendee list.
  EXPECT_EQ(patch["attendees"][1]["responseStatus"], "accepted");
  EXPECT_EQ(calendarRequests()[1].queryItem("sendUpdates"), "all");
  const auto shown = shownEvent("upd1");
  EXPECT_EQ(shown->title, "New title");
  EXPECT_EQ(shown->attendees[0].status, ZelCore::ResponseStatus::declined);
}

TEST_F(GoogleCalendarEventTest, AnUpdateThatChangesNothingOnlyReads) {
  Platform::Json json = timedEvent("Same");
  json["id"] = "same1";
  fake.calendar().addEvent(ada, json);

  // The wanted title equals the stored one, so no patch is left to send and the event just read is
  // the result.
  const auto read = run(manager->updateCalendarEvent(ada, ada, "same1", {{Field::Summary{"Same"}}}, "none"));

  EXPECT_EQ(read.summary(), "Same");
  EXPECT_THAT(calendarCalls(), ElementsAre("GET /calendar/v3/calendars/ada@example.com/events/same1"));
}

// An update is shown before Google has agreed to it. If Google refuses, the old copy comes back,
// but only while the shown one is still the copy the update put there.
TEST_F(GoogleCalendarEventTest, ARefusedUpdateTakesBackTheShownChangeUnlessItWasReplacedSince) {
  Platform::Json json = timedEvent("Before");
  json["id"] = "ref1";
  fake.calendar().addEvent(ada, json);
  const std::string path = "/calendar/v3/calendars/ada@example.com/events/ref1";

  struct Row {
    const char* name;
    bool replacedMeanwhile;
    const char* shownAfter;
  };
  const Row rows[] = {{"refused", false, "Before"}, {"refused, replaced meanwhile", true, "From a sync"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Brings the shown title back to "Before" for the second row. Google's copy still has it, as
    // the patch never goes through.
    showStored(ada, "ref1");
    // Google answers the patch only after a sync has put its own copy in, when the row says so.
    fake.route("PATCH", path, [replace = row.replacedMeanwhile](const Platform::RecordedRequest&) {
      if (replace) {
        Platform::Shared(SharedKeys::allEvents).withLock([](auto& events) {
          // Starts from what is shown at that moment and changes the title, so the list no longer
          // holds the copy the update wrote. The lock is needed because the fake answers from its
          // own thread.
          auto copy = *events.find(ZelCore::googleEventKey(ada, "ref1"));
          copy.title = "From a sync";
          events.upsert(copy);
        });
      }
      return Platform::GoogleTestServer::errorReply(403, "You need to have writer access to this calendar.",
                                                   "requiredAccessLevel", "PERMISSION_DENIED");
    });
    const auto refused = failure<Platform::GoogleApi::ApiError>(
        manager->updateCalendarEvent(ada, ada, "ref1", {{Field::Summary{"After"}}}, "none"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->code(), 403);
    // In the first row the title goes from "Before" to "After" and back. In the second it goes
    // from "After" to "From a sync" and stays there, since going back would throw away newer data.
    EXPECT_EQ(shownEvent("ref1")->title, row.shownAfter);
  }
}

TEST_F(GoogleCalendarEventTest, AConferenceIsAskedForOnlyWhenTheEventHasNoVideoLink) {
  Platform::Json plain = timedEvent("Call");
  plain["id"] = "conf1";
  fake.calendar().addEvent(ada, plain);
  Platform::Json linked = timedEvent("Linked");
  linked["id"] = "conf2";
  // This event already has a video link, so asking for a conference should end with the read.
  linked["hangoutLink"] = "https://meet.google.com/abc-defg-hij";
  fake.calendar().addEvent(ada, linked);

  const auto withMeeting = run(manager->addGoogleMeetConference(ada, ada, "conf1", "none"));
  EXPECT_TRUE(EventUtils::conferenceURL(withMeeting).has_value());
  auto requests = calendarRequests();
  ASSERT_EQ(requests.size(), 2U);
  // A PUT replaces the whole event, so the body has to repeat the other fields as well; the title
  // is checked for that below.
  EXPECT_EQ(requests[1].method, "PUT");
  // Google ignores conference data in a request unless this version is given.
  EXPECT_EQ(requests[1].queryItem("conferenceDataVersion"), "1");
  const Platform::Json body = Platform::parseJson(requests[1].body);
  const Platform::Json& ask = body["conferenceData"]["createRequest"];
  EXPECT_EQ(ask["conferenceSolutionKey"]["type"], "hangoutsMeet");
  // Google uses this id to recognise a repeated request, so it has to be a proper unique value.
  EXPECT_TRUE(Platform::UUID::fromString(ask["requestId"].get<std::string>()).has_value());
  EXPECT_EQ(body["summary"], "Call");

  const auto asRead = run(manager->addGoogleMeetConference(ada, ada, "conf2", "none"));
  EXPECT_EQ(asRead.hangoutLink(), "https://meet.google.com/abc-defg-hij");
  // Two requests came from the first event, so the second one added a single read and no write.
  EXPECT_EQ(calendarRequests().size(), 3U);
}

class GoogleEventMoveTest : public GoogleCalendarEventTest {
 protected:
  // Gives Ada one calendar of her own as a valid destination and two of Bob's in her list with
  // roles too weak to receive an event.
  GoogleEventMoveTest() {
    fake.calendar().addCalendar(ada, {.id = "team", .summary = "Team"});
    fake.calendar().addCalendar(bob, {.id = "bobs-read", .summary = "Read"});
    fake.calendar().listCalendar(ada, "bobs-read", "reader");
    fake.calendar().addCalendar(bob, {.id = "bobs-busy", .summary = "Busy"});
    fake.calendar().listCalendar(ada, "bobs-busy", "freeBusyReader");
  }
  // Returns the id to use in later calls. The type matters because some kinds of event cannot be
  // moved.
  std::string addEvent(const std::string& id, const char* type = "default") {
    Platform::Json json = timedEvent("Moving");
    json["id"] = id;
    json["eventType"] = type;
    return fake.calendar().addEvent(ada, json);
  }
  // A recorded call is the method and the path without the query, so a move ends in "/move" even
  // though its destination is sent as a query item.
  std::size_t moveRequests() const {
    const auto calls = calendarCalls();
    return static_cast<std::size_t>(std::ranges::count_if(calls, [](const std::string& call) { return call.ends_with("/move"); }));
  }
};

TEST_F(GoogleEventMoveTest, AMovedEventLeavesItsCalendarHereToo) {
  addEvent("mv1");
  showStored(ada, "mv1");

  const auto moved = run(manager->moveCalendarEvent(ada, ada, "mv1", "team", "none"));

  EXPECT_EQ(moved.id(), "mv1");
  // The calendar list and the event are read before the move, so that the destination's role and
  // the event's type can be judged first.
  EXPECT_THAT(calendarCalls(), ElementsAre("GET /calendar/v3/colors", "GET /calendar/v3/users/me/calendarList",
                                           "GET /calendar/v3/calendars/ada@example.com/events/mv1",
                                           "POST /calendar/v3/calendars/ada@example.com/events/mv1/move"));
  EXPECT_EQ(calendarRequests().back().queryItem("destination"), "team");
  // The event is found under the same key as before, which holds the account and the event id;
  // only its calendar has changed.
  EXPECT_EQ(shownEvent("mv1")->calendarID, "team");
  EXPECT_TRUE(fake.calendar().storedEvent("team", "mv1").has_value());
}

// The first three rows fail because of the destination, the last two because of the event's type.
// The error names the reason, and no move request may go out.
TEST_F(GoogleEventMoveTest, AMoveGoogleWouldRefuseIsNotSent) {
  struct Row {
    const char* name;
    const char* destination;
    const char* type;
    Case error;
  };
  const Row rows[] = {
      {"a calendar not in the list", "elsewhere", "default", Case::destinationCalendarNotFound},
      {"a reader's calendar", "bobs-read", "default", Case::insufficientCalendarAccess},
      {"a free/busy calendar", "bobs-busy", "default", Case::insufficientCalendarAccess},
      {"focus time", "team", "focusTime", Case::invalidEventTypeForMove},
      {"a birthday", "team", "birthday", Case::invalidEventTypeForMove},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Gives "ref0" to "ref4", so the rows do not share an event in the fake.
    const std::string id = addEvent(std::string("ref") + std::to_string(&row - rows), row.type);
    const auto error = failure<GoogleAccountError>(manager->moveCalendarEvent(ada, ada, id, row.destination, "none"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), row.error);
    // Counts over the whole test, so it must still be zero after the last row.
    EXPECT_EQ(moveRequests(), 0U);
  }
}

TEST_F(GoogleEventMoveTest, AReadThatFailsLeavesTheJudgementToGoogle) {
  addEvent("mv2");
  // The event's own path answers 404, so its type cannot be judged beforehand. The move is sent
  // all the same and gets its normal answer.
  fake.fault("/calendar/v3/calendars/ada@example.com/events/mv2", Platform::GoogleTestFault::withStatus(404));

  (void)run(manager->moveCalendarEvent(ada, ada, "mv2", "team", "none"));

  EXPECT_EQ(moveRequests(), 1U);
}

TEST_F(GoogleCalendarEventTest, AParticipantsEventsComeEveryPageInTheirColour) {
  fake.calendar().shareCalendar(bob, ada, "reader");
  // The start hours run from 0 to 47 after `now`, so even the last event ends within the three
  // days asked for below.
  for (int i = 0; i < 255; ++i) fake.calendar().addEvent(bob, timedEvent("Busy " + std::to_string(i), i % 48));
  for (const char* type : {"birthday", "fromGmail", "outOfOffice", "workingLocation"}) {
    Platform::Json json = timedEvent(type, 5);
    json["eventType"] = type;
    fake.calendar().addEvent(bob, json);
  }

  // The address comes padded and in mixed case. The path and the calendar id below must both show
  // it trimmed and in lower case.
  const auto events = run(manager->fetchParticipantCalendarEvents(
      ada, " Bob@Example.COM\n", CalendarFetchRange::customRange(Platform::Date(now - 86400), Platform::Date(now + 3 * 86400)),
      GoogleCalendarRequestPriority::low));

  // Of the four special kinds only "outOfOffice" and "workingLocation" are among the types asked
  // for, so 255 + 2 = 257.
  EXPECT_EQ(events.size(), 257U);  // neither the birthday nor the mail's event
  for (const auto& event : events) {
    EXPECT_EQ(event.calendarID, bob);
    EXPECT_EQ(event.color, PlannerAvailabilityOverlayParticipant::colorHexFor(bob));
    // The source is the account that read the events, not the participant who owns the calendar.
    EXPECT_EQ(event.source, CalendarSource::googleCalendar(ada));
  }
  const auto requests = calendarRequests();
  // 257 events do not fit on one page, so a second request with a page token follows. No page size
  // is sent, which leaves it to the service.
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].path, "/calendar/v3/calendars/bob@example.com/events");
  // The type is a repeated query key. equal_range gives the values in the order they were sent, so
  // the order can be checked as well.
  const auto [first, last] = requests[0].query.equal_range("eventTypes");
  std::vector<std::string> types;
  for (auto it = first; it != last; ++it) types.push_back(it->second);
  EXPECT_THAT(types, ElementsAre("default", "outOfOffice", "focusTime", "workingLocation"));
  EXPECT_EQ(requests[0].queryItem("singleEvents"), "true");
  EXPECT_EQ(requests[0].queryItem("showHiddenInvitations"), "true");
  EXPECT_EQ(requests[0].queryItem("maxResults"), std::nullopt);
  EXPECT_TRUE(requests[1].queryItem("pageToken").has_value());

  // A calendar not shared with the account is Google's refusal, not an empty list.
  const auto refused = failure<Platform::GoogleApi::ApiError>(manager->fetchParticipantCalendarEvents(
      ada, "carol@example.com", CalendarFetchRange::day(Platform::Date(now)), GoogleCalendarRequestPriority::low));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->code(), 404);
}

// Runs two full syncs side by side and checks that no request goes out with the other account's
// token, although one token has to be refreshed on the way.
TEST_F(GoogleCalendarEventTest, TwoAccountsInterleavedEachSendTheirOwnToken) {
  // 300 events are more than one page, so either sync needs two requests and has a point where the
  // other can come in between.
  for (int i = 0; i < 300; ++i) {
    fake.calendar().addEvent(ada, timedEvent("Ada " + std::to_string(i), i % 24));
    fake.calendar().addEvent(bob, timedEvent("Bob " + std::to_string(i), i % 24));
  }
  // Ada's token runs out within the minute, Bob's is new: hers is refreshed before her requests go.
  *seconds = now + 3550;
  // Bob signs in after the clock was moved, so his token counts from the later time while Ada's is
  // nearly used up.
  signIn(bob);
  // Taken before the syncs start, to be compared with the stored token at the end.
  const auto stale = GoogleAccount::decodeList(item(GoogleAccountManager::fakeAccountsKey).value());

  const auto window = CalendarFetchRange::customRange(Platform::Date(now - 86400), Platform::Date(now + 2 * 86400));
  // The comparison at the end goes by position, so the first entry has to be Ada's.
  ASSERT_EQ(stale[0].email, ada);
  const auto entry = [](const char* id) { return Platform::GoogleApi::CalendarListEntry::decode(Platform::Json{{"id", id}}); };
  // Both syncs are spawned before either is waited for. They share the loop, which starts to turn
  // only in run() below.
  auto adas = Platform::spawn(loop.executor(), manager->fullSyncOneCalendar(ada, ada, entry(ada), window,
                                                                            GoogleCalendarRequestPriority::normal));
  auto bobs = Platform::spawn(loop.executor(), manager->fullSyncOneCalendar(bob, bob, entry(bob), window,
                                                                            GoogleCalendarRequestPriority::normal));
  // Waits for one and then the other, which does not put them in sequence because both are already
  // started. The handles are taken by value so that the coroutine keeps its own copies while it is
  // suspended.
  const auto both = [](Platform::TaskHandle<GoogleCalendarIncrementalSyncResult> a,
                       Platform::TaskHandle<GoogleCalendarIncrementalSyncResult> b) -> Platform::Async<std::pair<std::size_t, std::size_t>> {
    auto first = a.value();
    auto x = co_await std::move(first);
    auto second = b.value();
    auto y = co_await std::move(second);
    co_return std::pair{x.changedEvents.size(), y.changedEvents.size()};
  };
  const auto [adaCount, bobCount] = run(both(adas, bobs));

  EXPECT_EQ(adaCount, 300U);
  EXPECT_EQ(bobCount, 300U);
  const auto requests = calendarRequests();
  // Two pages for either account make four requests. The refresh of Ada's token is not among these
  // calendar requests.
  ASSERT_EQ(requests.size(), 4U);
  for (const auto& request : requests) {
    // The path tells whose calendar was asked for and the token tells who asked; the two must name
    // the same account.
    const std::string owner = request.path.find(ada) != std::string::npos ? ada : bob;
    const auto caller = fake.caller(request);
    ASSERT_TRUE(caller.has_value());
    EXPECT_EQ(caller->email, owner);
  }
  // The new token must also have been stored, not just used for the requests.
  EXPECT_NE(stale[0].accessToken, GoogleAccount::decodeList(item(GoogleAccountManager::fakeAccountsKey).value())[0].accessToken);
}

// A request that never reaches Google must still finish its operation with an error, or the caller
// would wait for ever.
TEST_F(GoogleCalendarEventTest, ARequestTheQueueDropsOrCannotAuthorizeStillEnds) {
  const Platform::LogRecorder log;
  // Both values are refused by the queue, while the cost of 1 used elsewhere in these tests is
  // accepted.
  for (const int units : {0, 501}) {
    SCOPED_TRACE(units);
    const auto dropped = failure<GoogleCalendarError>(manager->enqueueCalendarQuery(
        Platform::GoogleApi::Query::colorsGet(), ada, units, GoogleCalendarRequestPriority::normal, "test(units:)"));
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(dropped->errorCase(), GoogleCalendarError::Case::failedToFetchEvents);
  }
  EXPECT_THAT(calendarRequests(), IsEmpty());

  const auto nobody = failure<GoogleAccountError>(manager->enqueueCalendarQuery(
      Platform::GoogleApi::Query::colorsGet(), "carol@example.com", 1, GoogleCalendarRequestPriority::normal, "test(nobody:)"));
  ASSERT_TRUE(nobody.has_value());
  EXPECT_EQ(nobody->errorCase(), Case::accountNotFound);
  // The log names the caller by the label passed in, which is why the calls here use labels of
  // their own.
  EXPECT_TRUE(logged(log, "Missing Google Calendar authorizer for test(nobody:)"));
  EXPECT_THAT(calendarRequests(), IsEmpty());
}

TEST_F(GoogleCalendarEventTest, AReplyOfAnotherKindFailsATypedQueryOnly) {
  const Platform::LogRecorder log;
  // The fault is set for two replies: one for the typed query and one for the query without a
  // result.
  fake.fault("/calendar/v3/colors", Platform::GoogleTestFault::wrongKind(), 2);
  const auto typed = failure<GoogleCalendarError>(manager->enqueueCalendarQuery(
      Platform::GoogleApi::Query::colorsGet(), ada, 1, GoogleCalendarRequestPriority::normal, "test(typed:)"));
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->errorCase(), GoogleCalendarError::Case::failedToFetchEvents);
  EXPECT_TRUE(logged(log, "Google Calendar query returned an unexpected response type in test(typed:)"));

  // The same unexpected reply is no error here, as nobody asks for its content. run() would
  // rethrow a failure and fail the test.
  run(manager->enqueueCalendarQueryVoid(Platform::GoogleApi::Query::colorsGet(), ada, 1,
                                        GoogleCalendarRequestPriority::normal, "test(void:)"));
}

// Decides which errors let a deletion count as done. A 404 is enough by its code; otherwise the
// error must come from Google's API and say that the thing is deleted or not found.
TEST(GoogleNotFoundOrDeleted, OnlyGooglesOwnAnswersCount) {
  using Platform::GoogleApi::ApiError;
  EXPECT_TRUE(GoogleAccountManager::isNotFoundOrDeletedError(ApiError::fromReply(404, "")));
  EXPECT_TRUE(GoogleAccountManager::isNotFoundOrDeletedError(
      ApiError(ApiError::Kind::status, 400, "deleted", "Resource has been deleted")));
  // The code 400 says nothing by itself, so the message decides here, and its capital letters must
  // not matter.
  EXPECT_TRUE(GoogleAccountManager::isNotFoundOrDeletedError(ApiError(ApiError::Kind::status, 400, "", "Calendar Not Found")));
  // A 410 is not enough by its code. The deletion test above passes because its reply also says
  // that the resource has been deleted.
  EXPECT_FALSE(GoogleAccountManager::isNotFoundOrDeletedError(ApiError(ApiError::Kind::status, 410, "", "Gone")));
  // The text contains "not found", but a failed connection tells nothing about the event, so the
  // kind of error comes before the wording.
  EXPECT_FALSE(GoogleAccountManager::isNotFoundOrDeletedError(
      Platform::HttpError(Platform::HttpError::Kind::couldNotConnect, "host not found")));
  EXPECT_FALSE(GoogleAccountManager::isNotFoundOrDeletedError(GoogleAccountError(Case::accountNotFound)));
}

}  // namespace
}  // namespace Vorna::CalendarEventTesting
