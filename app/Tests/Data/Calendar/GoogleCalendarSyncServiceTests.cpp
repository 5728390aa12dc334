// The Google sync end to end: the real account manager and HTTP client against the local fake
// Google service, with the changes another device makes sent to the fake directly.

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Tests/Data/Calendar/GoogleCalendarSyncTestSupport.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleCalendarTestSupport.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna::GoogleSyncServiceTesting {
namespace {

using GoogleSyncTesting::googleEvent;
using GoogleAccountTesting::ada;
using GoogleAccountTesting::bob;
using Platform::GoogleApi::DateTimeText;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr double now = 819'016'200.0;  // 2026-12-15T08:30:00Z, the fixture's date

Platform::Json timedEvent(const std::string& summary, double startOffsetHours = 1) {
  const Platform::Date start(now + startOffsetHours * 3600);
  return {{"summary", summary},
          {"start", {{"dateTime", DateTimeText::write(start)}}},
          {"end", {{"dateTime", DateTimeText::write(start.addingTimeInterval(1800))}}}};
}

std::vector<std::string> titles(const std::vector<ZelCore::Event>& events) {
  std::vector<std::string> found;
  for (const auto& event : events) found.push_back(event.title);
  return found;
}

class GoogleCalendarSyncServiceTest : public GoogleAccountTesting::GoogleCalendarTest {
 protected:
  GoogleCalendarSyncServiceTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<GoogleAccountManagerKey>(manager);
    Platform::DependencyValues::setProcessDefault(values);
    signIn(ada);
  }
  void sync() { run(control->syncCalendars(false, GoogleCalendarRequestPriority::normal)); }
  std::vector<std::string> liveTitles() const { return titles(Platform::Shared(SharedKeys::allEvents).value().elements()); }
  std::vector<std::string> cachedTitles() { return titles(run(cache->loadCachedEvents())); }
  std::optional<std::string> storedToken(const std::string& calendarID) { return run(tokens->token(ada, calendarID)); }
  // The listings of the calendar's events, in order.
  std::vector<Platform::RecordedRequest> listings(const std::string& calendarID) const {
    std::vector<Platform::RecordedRequest> found;
    for (auto& request : calendarRequests()) {
      if (request.method == "GET" && request.path == "/calendar/v3/calendars/" + calendarID + "/events") {
        found.push_back(std::move(request));
      }
    }
    return found;
  }
  // What another device of the account does: a deletion straight to the fake.
  void deleteElsewhere(const std::string& calendarID, const std::string& eventID) {
    Platform::RecordedRequest request;
    request.method = "DELETE";
    request.segments = {"calendars", calendarID, "events", eventID};
    const Platform::GoogleTestCaller caller{ada, GoogleAccountManager::makeAuthorizationRequest().scopes, false};
    ASSERT_EQ(fake.calendar().answer(request, caller).status, 204);
  }

  // The start times (hours from the fixture's date) of the series' instances the fake now lists.
  std::vector<double> listedStarts(const std::string& seriesID) {
    Platform::RecordedRequest request;
    request.method = "GET";
    request.segments = {"calendars", ada, "events"};
    request.query = {{"singleEvents", "true"}};
    const Platform::GoogleTestCaller caller{ada, GoogleAccountManager::makeAuthorizationRequest().scopes, false};
    const auto response = fake.calendar().answer(request, caller);
    EXPECT_EQ(response.status, 200) << response.body;
    std::vector<double> starts;
    const Platform::Json page = Platform::parseJson(response.body);
    for (const auto& item : page.at("items")) {
      if (item.value("recurringEventId", "") != seriesID || item.value("status", "") == "cancelled") continue;
      const auto start = DateTimeText::readDateTime(item.at("start").at("dateTime").get<std::string>());
      if (start) starts.push_back((start->timeIntervalSinceReferenceDate() - now) / 3600);
    }
    std::ranges::sort(starts);
    return starts;
  }

  std::shared_ptr<GoogleCalendarControl> control = std::make_shared<GoogleCalendarControl>();
};

// "This and following" on a moved instance cuts the series where the instance stands in it, its
// original start: moved earlier, it keeps the days before it; moved later, the days between go.
TEST_F(GoogleCalendarSyncServiceTest, ThisAndFollowingOfAMovedInstanceCutsAtItsOriginalStart) {
  struct Row {
    const char* name;
    double movedTo;  // hours from the fixture's date; the second day starts at 25
  };
  const Row rows[] = {
      {"moved before the first day's start", -1},
      {"moved past the fourth day", 3 * 24 + 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::Json daily = timedEvent(row.name, 1);
    daily["recurrence"] = Platform::Json::array({"RRULE:FREQ=DAILY;COUNT=5"});
    const std::string series = fake.calendar().addEvent(ada, daily);
    sync();
    std::string secondDay;
    for (const auto& event : Platform::Shared(SharedKeys::allEvents).value()) {
      if (event.recurringEventId == series && event.startDate == Platform::Date(now + 25 * 3600)) {
        secondDay = ZelCore::googleEventID(event);
      }
    }
    ASSERT_FALSE(secondDay.empty());
    Platform::Json moved = timedEvent(row.name, row.movedTo);
    moved["id"] = secondDay;
    moved["recurringEventId"] = series;
    moved["originalStartTime"] = timedEvent(row.name, 25)["start"];
    fake.calendar().addEvent(ada, moved);
    sync();
    const auto shown = Platform::Shared(SharedKeys::allEvents).value();
    const ZelCore::Event* instance = shown.find(ZelCore::googleEventKey(ada, secondDay));
    ASSERT_TRUE(instance);
    ASSERT_EQ(instance->startDate, Platform::Date(now + row.movedTo * 3600));

    run(control->deleteRecurringEvent(*instance, RecurringEventDeletionScope::thisAndFollowing, "none"));

    EXPECT_EQ(listedStarts(series), std::vector<double>{1}) << "only the first day stays on the service";
    std::vector<double> kept;
    for (const auto& event : Platform::Shared(SharedKeys::allEvents).value()) {
      if (event.recurringEventId == series) kept.push_back((event.startDate.timeIntervalSinceReferenceDate() - now) / 3600);
    }
    EXPECT_EQ(kept, std::vector<double>{1}) << "and in the planner";
  }
}

// One calendar through its life: a full sync, an incremental one from the stored token with what
// another device changed meanwhile, and a full one again once Google no longer takes the token.
// (One test: each start of the fake costs seconds.)
TEST_F(GoogleCalendarSyncServiceTest, AFullSyncThenIncrementalChangesThenAnExpiredToken) {
  fake.calendar().addEvent(ada, timedEvent("Standup"));
  const std::string doomed = fake.calendar().addEvent(ada, timedEvent("Doomed", 2));
  Platform::Json daily = timedEvent("Daily", 3);
  daily["recurrence"] = Platform::Json::array({"RRULE:FREQ=DAILY;COUNT=3"});
  const std::string series = fake.calendar().addEvent(ada, daily);
  Platform::Json weekly = timedEvent("Weekly", 4);
  weekly["recurrence"] = Platform::Json::array({"RRULE:FREQ=WEEKLY;COUNT=2"});
  const std::string weeklySeries = fake.calendar().addEvent(ada, weekly);

  sync();

  EXPECT_THAT(liveTitles(), UnorderedElementsAre("Standup", "Doomed", "Daily", "Daily", "Daily", "Weekly", "Weekly"));
  EXPECT_THAT(cachedTitles(), UnorderedElementsAre("Standup", "Doomed", "Daily", "Daily", "Daily", "Weekly", "Weekly"));
  const auto firstToken = storedToken(ada);
  ASSERT_TRUE(firstToken.has_value());
  EXPECT_EQ(listings(ada).back().queryItem("syncToken"), std::nullopt);

  // Elsewhere: one event deleted, one occurrence of the daily series cancelled, the weekly series
  // deleted as a whole, one event added.
  std::string secondDay;
  for (const auto& event : Platform::Shared(SharedKeys::allEvents).value()) {
    if (event.startDate == Platform::Date(now + 27 * 3600)) secondDay = ZelCore::googleEventID(event);
  }
  ASSERT_THAT(secondDay, ::testing::StartsWith(series + "_"));
  Platform::Json cancelled = timedEvent("Daily", 27);
  cancelled["id"] = secondDay;
  cancelled["recurringEventId"] = series;
  cancelled["originalStartTime"] = cancelled["start"];
  cancelled["status"] = "cancelled";
  fake.calendar().addEvent(ada, cancelled);
  deleteElsewhere(ada, doomed);
  deleteElsewhere(ada, weeklySeries);
  fake.calendar().addEvent(ada, timedEvent("Lunch", 5));

  sync();

  EXPECT_EQ(listings(ada).back().queryItem("syncToken"), firstToken);
  EXPECT_THAT(liveTitles(), UnorderedElementsAre("Standup", "Daily", "Daily", "Lunch"));
  EXPECT_THAT(cachedTitles(), UnorderedElementsAre("Standup", "Daily", "Daily", "Lunch"));
  const auto secondToken = storedToken(ada);
  ASSERT_TRUE(secondToken.has_value());
  EXPECT_NE(secondToken, firstToken);

  // A copy Google no longer has, left behind by changes an old token would have missed, goes
  // with the purge when Google asks for a full sync (410).
  Platform::Shared(SharedKeys::allEvents).append(googleEvent("stale", ada, ada, Platform::Date(now)));
  run(cache->saveNow());
  fake.calendar().invalidateSyncTokens();

  sync();

  const auto requests = listings(ada);
  ASSERT_GE(requests.size(), 2U);
  EXPECT_EQ(requests[requests.size() - 2].queryItem("syncToken"), secondToken);
  EXPECT_EQ(requests.back().queryItem("syncToken"), std::nullopt);
  EXPECT_TRUE(requests.back().queryItem("timeMin").has_value());
  EXPECT_THAT(liveTitles(), UnorderedElementsAre("Standup", "Daily", "Daily", "Lunch"));
  EXPECT_THAT(cachedTitles(), UnorderedElementsAre("Standup", "Daily", "Daily", "Lunch"));
  std::vector<double> dailyStarts;
  for (const auto& event : Platform::Shared(SharedKeys::allEvents).value()) {
    if (event.title == "Daily") dailyStarts.push_back(event.startDate.timeIntervalSinceReferenceDate() - now);
  }
  EXPECT_THAT(dailyStarts, UnorderedElementsAre(3 * 3600, 2 * 86400 + 3 * 3600));
  ASSERT_TRUE(storedToken(ada).has_value());
  EXPECT_NE(storedToken(ada), secondToken);
}

TEST_F(GoogleCalendarSyncServiceTest, ACalendarGoogleRefusesIsSkippedAndTheOthersLand) {
  fake.calendar().addEvent(ada, timedEvent("Mine"));
  fake.calendar().addCalendar(ada, {.id = "refused", .summary = "Refused"});
  fake.calendar().addEvent("refused", timedEvent("Hidden"));
  fake.calendar().addCalendar(ada, {.id = "work", .summary = "Work"});
  fake.calendar().addEvent("work", timedEvent("Work", 2));
  fake.fault("/calendar/v3/calendars/refused/events", Platform::GoogleTestFault::withStatus(403));
  const Platform::LogRecorder log;

  sync();

  EXPECT_THAT(liveTitles(), UnorderedElementsAre("Mine", "Work"));
  EXPECT_THAT(cachedTitles(), ElementsAre("Mine", "Work"));
  EXPECT_TRUE(storedToken(ada).has_value());
  EXPECT_TRUE(storedToken("work").has_value());
  EXPECT_EQ(storedToken("refused"), std::nullopt);
  EXPECT_THAT(log.entries("GoogleCalendarControl"), IsEmpty());

  // The next run lists the refused calendar in full again and takes it in once Google lets it.
  sync();
  EXPECT_THAT(liveTitles(), UnorderedElementsAre("Mine", "Work", "Hidden"));
  EXPECT_EQ(listings("refused").back().queryItem("syncToken"), std::nullopt);
}

// Google gives an invitation the same id in every attendee's calendar. Two connected accounts
// invited to one meeting see two events, each changed, moved and deleted on its own account,
// in the planner, the cache file and on the service.
TEST_F(GoogleCalendarSyncServiceTest, TheSameInvitationInTwoAccountsStaysTwoEvents) {
  signIn(bob);
  fake.calendar().addCalendar(ada, {.id = "work", .summary = "Work"});
  Platform::Json invitation = timedEvent("Review");
  invitation["id"] = "invite1";
  invitation["iCalUID"] = "invite1@example.com";
  fake.calendar().addEvent(ada, invitation);
  fake.calendar().addEvent(bob, invitation);
  const auto copyOf = [](const std::string& email) -> std::optional<ZelCore::Event> {
    for (const auto& event : Platform::Shared(SharedKeys::allEvents).value()) {
      if (event.source.email() == email && ZelCore::googleEventID(event) == "invite1") return event;
    }
    return std::nullopt;
  };
  // The invitation's title as the owner of the calendar reads it from the service.
  const auto onService = [this](const std::string& calendarID) -> std::string {
    Platform::RecordedRequest request;
    request.method = "GET";
    request.segments = {"calendars", calendarID, "events", "invite1"};
    const Platform::GoogleTestCaller caller{calendarID == bob ? bob : ada,
                                            GoogleAccountManager::makeAuthorizationRequest().scopes, false};
    const auto response = fake.calendar().answer(request, caller);
    if (response.status != 200) return "none";
    const Platform::Json read = Platform::parseJson(response.body);
    return read.value("status", "") == "cancelled" ? "none" : read.value("summary", "");
  };

  sync();

  ASSERT_TRUE(copyOf(ada) && copyOf(bob)) << "both copies are held";
  EXPECT_NE(copyOf(ada)->id, copyOf(bob)->id);
  EXPECT_THAT(cachedTitles(), ElementsAre("Review", "Review"));

  // Bob's copy renamed: Ada's keeps its title, here and on the service.
  EXPECT_TRUE(run(control->updateEvent(bob, bob, copyOf(bob)->id,
                                       {GoogleCalendarEventField{GoogleCalendarEventField::Summary{"Bob's review"}}},
                                       "none")));
  EXPECT_EQ(copyOf(bob)->title, "Bob's review");
  EXPECT_EQ(copyOf(ada)->title, "Review");
  EXPECT_EQ(onService(bob), "Bob's review");
  EXPECT_EQ(onService(ada), "Review");

  // Ada's copy moved to her other calendar: Bob's stays where it is.
  EXPECT_TRUE(run(control->moveEvent(*copyOf(ada), "work", "none")));
  ASSERT_TRUE(copyOf(ada) && copyOf(bob));
  EXPECT_EQ(copyOf(ada)->calendarID, "work");
  EXPECT_EQ(copyOf(bob)->calendarID, bob);

  // Ada's copy deleted: Bob's stays in the planner, the file and on the service.
  run(control->deleteEvent(ada, "work", copyOf(ada)->id));
  run(cache->saveNow());
  EXPECT_FALSE(copyOf(ada));
  ASSERT_TRUE(copyOf(bob));
  EXPECT_THAT(liveTitles(), ElementsAre("Bob's review"));
  EXPECT_THAT(cachedTitles(), ElementsAre("Bob's review"));
  EXPECT_EQ(onService("work"), "none");
  EXPECT_EQ(onService(bob), "Bob's review");

  // A later sync brings nothing of Ada's back and keeps Bob's.
  sync();
  EXPECT_FALSE(copyOf(ada));
  EXPECT_TRUE(copyOf(bob));
}

}  // namespace
}  // namespace Vorna::GoogleSyncServiceTesting
