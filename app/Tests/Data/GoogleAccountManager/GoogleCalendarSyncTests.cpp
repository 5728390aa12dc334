/*
 * Checks how Google events are read: a full sync over a window, an incremental sync from a token,
 * and the account-wide fetch that picks between them for each listed calendar. The sync token ties
 * these together. A sync hands back the next token without storing it, so the tests store tokens
 * by hand where a later step needs them, and a token Google reports as expired is removed. Later
 * cases cover the guard against endless paging that the listings share, and the default window.
 * The fixture signs ada in before each test body runs.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <memory>
#include <optional>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleListingPages.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleCalendarTestSupport.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/GoogleApi/ApiError.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna::CalendarSyncTesting {
namespace {

using GoogleAccountTesting::ada;
using GoogleAccountTesting::bob;
using Platform::GoogleApi::DateTimeText;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Outcome = GoogleCalendarIncrementalSyncOutcome;

// Counted in seconds from 2001-01-01 UTC: 9,479 days of 86,400 seconds, plus 30,600 for 08:30.
constexpr double now = 819'016'200.0;  // 2026-12-15T08:30:00Z

// The event starts an hour after now, moved by the offset in days, and lasts 30 minutes: with
// offset 0 it runs from 09:30 to 10:00 UTC. It carries no id; a test that needs one takes it from
// what addEvent returns.
Platform::Json timedEvent(const std::string& summary, double startOffsetDays = 0) {
  const Platform::Date start(now + startOffsetDays * 86400 + 3600);
  return {{"summary", summary},
          {"start", {{"dateTime", DateTimeText::write(start)}}},
          {"end", {{"dateTime", DateTimeText::write(start.addingTimeInterval(1800))}}}};
}

std::vector<std::string> titles(const std::vector<ZelCore::Event>& events) {
  std::vector<std::string> found;
  for (const auto& event : events) found.push_back(event.title);
  return found;
}

// Goes through the same decoder as a list reply, so the sync gets an entry of the kind it meets in
// a real fetch, here with only an id and a colour id.
Platform::GoogleApi::CalendarListEntry entry(const std::string& id) {
  return Platform::GoogleApi::CalendarListEntry::decode(Platform::Json{{"id", id}, {"colorId", "2"}});
}

class GoogleCalendarSyncTest : public GoogleAccountTesting::GoogleCalendarTest {
 protected:
  GoogleCalendarSyncTest() { signIn(ada); }

  // Tokens are kept per account and calendar; this helper looks at ada's only.
  std::optional<std::string> storedToken(const std::string& calendarID) { return run(tokens->token(ada, calendarID)); }
  std::vector<std::string> eventCalls() const {
    std::vector<std::string> calls;
    for (const auto& call : calendarCalls()) {
      // Leaves out the requests for colours and the calendar list, which an account-wide fetch
      // makes as well.
      if (call.ends_with("/events")) calls.push_back(call);
    }
    return calls;
  }
  // Without a progress vector the handler stays empty, so fetchEvents has to cope with one that
  // can't be called. The vector is held by pointer and must outlive the fetch, which it does
  // because run returns only with the outcomes.
  GoogleAccountManager::FetchOutcomes fetch(std::vector<std::tuple<std::string, int, int>>* progress = nullptr) {
    GoogleAccountManager::FetchProgress handler;
    if (progress) handler = [progress](const std::string& email, int done, int total) { progress->emplace_back(email, done, total); };
    return run(manager->fetchEvents(ada, GoogleCalendarRequestPriority::low, handler));
  }
};

// The remainder i % 20 puts the 260 events 0 to 19 days ahead, inside the window's 30, and they
// take two pages. The event 400 days back is outside the window, and workingLocation isn't among
// the types asked for, so 260 of the 262 events come back.
TEST_F(GoogleCalendarSyncTest, AFullSyncReadsEveryPageOfTheWindowAndReturnsItsToken) {
  for (int i = 0; i < 260; ++i) fake.calendar().addEvent(ada, timedEvent("E" + std::to_string(i), i % 20));
  fake.calendar().addEvent(ada, timedEvent("Long ago", -400));
  Platform::Json working = timedEvent("Desk");
  working["eventType"] = "workingLocation";
  fake.calendar().addEvent(ada, working);
  const auto window = CalendarFetchRange::customRange(Platform::Date(now - 30 * 86400), Platform::Date(now + 30 * 86400));

  // The calendar to read is ada's, but the entry carries another id. That lets the checks tell the
  // two apart: the events are fetched from the first and labelled with the second.
  const auto result =
      run(manager->fullSyncOneCalendar(ada, ada, entry("listed-id"), window, GoogleCalendarRequestPriority::normal));

  EXPECT_EQ(result.changedEvents.size(), 260U);
  EXPECT_THAT(result.cancelledEventIDs, IsEmpty());
  ASSERT_TRUE(result.nextSyncToken.has_value());
  EXPECT_EQ(storedToken(ada), std::nullopt);  // whoever applies the result stores its token
  // Mapped in the entry's calendar and colour (colour id 2 of the fake's palette is not fetched:
  // the accent colour), from the account.
  EXPECT_EQ(result.changedEvents[0].calendarID, "listed-id");
  EXPECT_EQ(result.changedEvents[0].source, ZelCore::CalendarSource::googleCalendar(ada));

  const auto requests = calendarRequests();
  ASSERT_EQ(requests.size(), 2U);
  const auto& first = requests[0];
  EXPECT_EQ(first.queryItem("timeMin"), DateTimeText::write(window.startDate()));
  EXPECT_EQ(first.queryItem("timeMax"), DateTimeText::write(window.endDate()));
  EXPECT_EQ(first.queryItem("singleEvents"), "true");
  EXPECT_EQ(first.queryItem("showHiddenInvitations"), "true");
  EXPECT_EQ(first.queryItem("showDeleted"), std::nullopt);
  // No page size is sent, so the service's default decides where the pages break.
  EXPECT_EQ(first.queryItem("maxResults"), std::nullopt);
  // The query repeats eventTypes once per type, so the whole range of equal keys is read; a lookup
  // of a single value would not show the full set.
  const auto [begin, end] = first.query.equal_range("eventTypes");
  std::vector<std::string> types;
  for (auto it = begin; it != end; ++it) types.push_back(it->second);
  EXPECT_THAT(types, ElementsAre("default", "birthday", "fromGmail", "outOfOffice", "focusTime"));
  // The page token is added to the same query and doesn't replace it: the second request still
  // carries the window.
  EXPECT_EQ(requests[1].queryItem("timeMin"), first.queryItem("timeMin"));
  EXPECT_TRUE(requests[1].queryItem("pageToken").has_value());
}

// The full sync's token marks the point from which changes count. The delete and the create come
// after it, so the incremental sync reports just those two, and the untouched "Kept" is absent.
TEST_F(GoogleCalendarSyncTest, AnIncrementalSyncGivesWhatChangedAndTheNextTokenWithoutStoringIt) {
  fake.calendar().addEvent(ada, timedEvent("Kept"));
  const std::string doomed = fake.calendar().addEvent(ada, timedEvent("Doomed"));
  const auto window = CalendarFetchRange::customRange(Platform::Date(now - 86400), Platform::Date(now + 86400));
  const auto full = run(manager->fullSyncOneCalendar(ada, ada, entry(ada), window, GoogleCalendarRequestPriority::normal));
  run(manager->deleteCalendarEvent(ada, ada, doomed, "none"));
  (void)run(manager->createCalendarEvent(ada, ada, Platform::GoogleApi::Event::decode(timedEvent("New")), "none"));
  // Stored by hand so that the check further down can see the incremental sync leave it in place
  // while returning a newer one.
  run(tokens->setToken(*full.nextSyncToken, ada, ada));

  const auto changes = run(manager->fetchCalendarEventsIncrementalWithToken(*full.nextSyncToken, ada, ada, entry(ada),
                                                                            GoogleCalendarRequestPriority::normal));

  EXPECT_THAT(titles(changes.changedEvents), ElementsAre("New"));
  EXPECT_THAT(changes.cancelledEventIDs, ElementsAre(doomed));
  ASSERT_TRUE(changes.nextSyncToken.has_value());
  EXPECT_NE(changes.nextSyncToken, full.nextSyncToken);
  EXPECT_EQ(storedToken(ada), full.nextSyncToken);
  const auto last = calendarRequests().back();
  EXPECT_EQ(last.queryItem("syncToken"), full.nextSyncToken);
  // Deleted events are reported only because the request asks for them. The window is left out,
  // since Google doesn't accept timeMin together with a sync token.
  EXPECT_EQ(last.queryItem("showDeleted"), "true");
  EXPECT_EQ(last.queryItem("timeMin"), std::nullopt);
}

// A 410 means Google no longer accepts the token, so the token is dropped and the error becomes
// syncTokenExpired, naming the calendar and the account. A 401 or 500 says nothing against the
// token, so it stays and the ApiError passes through unchanged.
TEST_F(GoogleCalendarSyncTest, AnIncrementalSyncThatFailsKeepsOrDropsTheTokenByTheAnswer) {
  struct Row {
    const char* name;
    int status;
    bool tokenStays;
  };
  const Row rows[] = {{"expired", 410, false}, {"unauthorized", 401, true}, {"server error", 500, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set again for each row, because the 410 row removes it and the rows after it need one to
    // keep.
    run(tokens->setToken("old-token", ada, ada));
    fake.fault("/calendar/v3/calendars/ada@example.com/events", Platform::GoogleTestFault::withStatus(row.status));
    std::exception_ptr failure;
    try {
      (void)run(manager->fetchCalendarEventsIncrementalWithToken("old-token", ada, ada, entry(ada),
                                                                 GoogleCalendarRequestPriority::normal));
    } catch (...) {
      failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    // Rethrown to sort the failure by its type: an account error is right for 410 alone, and an
    // ApiError must carry the status the fake answered with.
    try {
      std::rethrow_exception(failure);
    } catch (const GoogleAccountError& error) {
      EXPECT_EQ(row.status, 410);
      EXPECT_EQ(error.errorCase(), GoogleAccountError::Case::syncTokenExpired);
      EXPECT_EQ(error.calendarID(), ada);
      EXPECT_EQ(error.email(), ada);
    } catch (const Platform::GoogleApi::ApiError& error) {
      EXPECT_EQ(error.code(), row.status);
    }
    EXPECT_EQ(storedToken(ada).has_value(), row.tokenStays);
  }
}

// A 403 costs only the calendar it concerns: that one is logged and left out of the outcomes, and
// the calendars after it are still synced. With no stored tokens each calendar gets a full sync
// over the default window, which is why the event 700 days ahead is found and the one at 1,200
// days is not.
TEST_F(GoogleCalendarSyncTest, AnAccountsFetchSyncsEveryCalendarAndSkipsOneGoogleRefuses) {
  fake.calendar().addEvent(ada, timedEvent("Mine"));
  fake.calendar().addCalendar(ada, {.id = "refused", .summary = "Refused"});
  fake.calendar().addEvent("refused", timedEvent("Hidden"));
  fake.calendar().addCalendar(ada, {.id = "work", .summary = "Work"});
  fake.calendar().addEvent("work", timedEvent("Work", 700));  // within three years on
  fake.calendar().addEvent("work", timedEvent("Far", 1200));  // beyond
  fake.fault("/calendar/v3/calendars/refused/events", Platform::GoogleTestFault::withStatus(403));
  // Created before the fetch so that the message about the skipped calendar falls within its
  // lifetime.
  const Platform::LogRecorder log;
  std::vector<std::tuple<std::string, int, int>> progress;

  const auto outcomes = fetch(&progress);

  ASSERT_EQ(outcomes.size(), 2U);
  EXPECT_EQ(outcomes[0].first, ada);
  EXPECT_THAT(titles(outcomes[0].second.result().changedEvents), ElementsAre("Mine"));
  EXPECT_EQ(outcomes[1].first, "work");
  EXPECT_THAT(titles(outcomes[1].second.result().changedEvents), ElementsAre("Work"));
  EXPECT_TRUE(std::holds_alternative<Outcome::Success>(outcomes[1].second.value));
  EXPECT_TRUE(outcomes[1].second.result().nextSyncToken.has_value());
  // The first report, 0 of 3, comes before a calendar is finished. The refused one counts as done
  // too, so the reports reach 3 of 3 although only two outcomes are returned.
  EXPECT_THAT(progress, ElementsAre(std::tuple{std::string(ada), 0, 3}, std::tuple{std::string(ada), 1, 3},
                                    std::tuple{std::string(ada), 2, 3}, std::tuple{std::string(ada), 3, 3}));
  EXPECT_TRUE(std::ranges::any_of(log.entries("GoogleAccountManager"), [](const Platform::LogEntry& entry) {
    return entry.level == Platform::LogLevel::error && entry.message.starts_with("Skipping Google calendar");
  }));
  // Nothing in the fetch stores a token.
  EXPECT_EQ(storedToken(ada), std::nullopt);
  EXPECT_EQ(storedToken("work"), std::nullopt);
}

// The first fetch has no tokens and does full syncs. In the second, "work" has a good token and
// gets only its changes, while ada's token is refused and that calendar is read in full again
// within the same fetch.
TEST_F(GoogleCalendarSyncTest, AStoredTokenGoesIncrementalAndAnExpiredOneFallsBackToAFullSync) {
  fake.calendar().addCalendar(ada, {.id = "work", .summary = "Work"});
  fake.calendar().addEvent(ada, timedEvent("Mine"));
  fake.calendar().addEvent("work", timedEvent("Work"));
  auto first = fetch();
  ASSERT_EQ(first.size(), 2U);
  // Plays the part of whoever applies the outcomes, storing each token under its account and
  // calendar. It has to run before ada's token is replaced below, or it would overwrite the
  // replacement.
  for (const auto& [calendar, outcome] : first) run(tokens->setToken(*outcome.result().nextSyncToken, ada, calendar));
  fake.calendar().addEvent("work", timedEvent("Later"));

  // The primary calendar's token is one Google no longer knows.
  run(tokens->setToken("forgotten", ada, ada));
  const auto second = fetch();

  ASSERT_EQ(second.size(), 2U);
  // A fallback is told apart from a plain Success by its own alternative, because its events are
  // the whole window and not a set of changes to add to what is already there.
  const auto* expired = std::get_if<Outcome::TokenExpired>(&second[0].second.value);
  ASSERT_NE(expired, nullptr);
  EXPECT_EQ(expired->calendarId, ada);
  EXPECT_EQ(expired->email, ada);
  EXPECT_THAT(titles(expired->fullSyncResult.changedEvents), ElementsAre("Mine"));
  EXPECT_TRUE(expired->fullSyncResult.nextSyncToken.has_value());
  EXPECT_EQ(storedToken(ada), std::nullopt);  // the old one went; the new one travels with the result
  const auto* changed = std::get_if<Outcome::Success>(&second[1].second.value);
  ASSERT_NE(changed, nullptr);
  // "Later" was added after the first fetch. A full sync would have returned "Work" as well, so
  // its absence shows that the stored token was used.
  EXPECT_THAT(titles(changed->result.changedEvents), ElementsAre("Later"));
  // The sync succeeded, yet the store still has the token from the first fetch: moving on to the
  // next one is left to the caller.
  EXPECT_EQ(storedToken("work"), first[1].second.result().nextSyncToken);
}

// Unlike a 403, a 500 ends the fetch with its error, and what was already read from ada's calendar
// isn't returned. Calendars are read one after another in list order, so "after" is never asked
// for.
TEST_F(GoogleCalendarSyncTest, AnyOtherFailureFailsTheWholeFetch) {
  fake.calendar().addCalendar(ada, {.id = "broken", .summary = "Broken"});
  fake.calendar().addCalendar(ada, {.id = "after", .summary = "After"});
  fake.fault("/calendar/v3/calendars/broken/events", Platform::GoogleTestFault::withStatus(500));

  const auto error = failure<Platform::GoogleApi::ApiError>(manager->fetchEvents(ada, GoogleCalendarRequestPriority::low));

  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code(), 500);
  EXPECT_THAT(eventCalls(), ElementsAre("GET /calendar/v3/calendars/ada@example.com/events",
                                        "GET /calendar/v3/calendars/broken/events"));
}

TEST_F(GoogleCalendarSyncTest, AListWithoutCalendarsOrIDsIsSyncedAsItStands) {
  fake.calendar().addEvent(ada, timedEvent("Mine"));
  const std::string listPath = "/calendar/v3/users/me/calendarList";
  fake.route("GET", listPath, [](const Platform::RecordedRequest&) {
    return Platform::TestResponse::json(R"({"kind":"calendar#calendarList","items":[]})");
  });
  std::vector<std::tuple<std::string, int, int>> progress;
  // With no calendars the progress handler is still called once, with 0 of 0, and no events
  // request goes out.
  EXPECT_THAT(fetch(&progress), IsEmpty());
  EXPECT_THAT(progress, ElementsAre(std::tuple{std::string(ada), 0, 0}));

  // An entry without an id is the account's primary calendar; its events are mapped without one.
  fake.route("GET", listPath, [](const Platform::RecordedRequest&) {
    return Platform::TestResponse::json(
        R"({"kind":"calendar#calendarList","items":[{"kind":"calendar#calendarListEntry","summary":"Mine"}]})");
  });
  const auto outcomes = fetch();
  ASSERT_EQ(outcomes.size(), 1U);
  // The alias "primary" serves both as the key of the outcome and as the calendar in the request
  // path, while the events themselves keep an empty calendar id. Code that matches events to
  // outcomes by id has to allow for this difference.
  EXPECT_EQ(outcomes[0].first, "primary");
  ASSERT_EQ(outcomes[0].second.result().changedEvents.size(), 1U);
  EXPECT_EQ(outcomes[0].second.result().changedEvents[0].calendarID, "");
  EXPECT_THAT(eventCalls(), ElementsAre("GET /calendar/v3/calendars/primary/events"));
}

// A listing whose replies hand back a token it already followed ends with failedToFetchEvents
// instead of going round for ever, in each of the four listings. The fake answers the nth request
// of the listing with one item and the nth token of the row (none past the last).
TEST_F(GoogleCalendarSyncTest, ARepeatedPageTokenEndsEachListing) {
  enum class Listing { full, incremental, participant, calendarList };
  struct Row {
    const char* name;
    Listing listing;
    // Reply n, counted from 0, hands out tokens[n]. A row fails when its last token has already
    // come in an earlier reply.
    std::vector<std::string> tokens;
    bool fails;
  };
  const std::vector<Row> rows{
      {"full: the same token again at once", Listing::full, {"a", "a"}, true},
      {"full: a token of two pages before", Listing::full, {"a", "b", "a"}, true},
      {"full: distinct tokens end", Listing::full, {"a", "b", "c"}, false},
      {"incremental: the same token again", Listing::incremental, {"a", "b", "b"}, true},
      {"participant: the same token again", Listing::participant, {"a", "a"}, true},
      {"calendar list: the same token again", Listing::calendarList, {"a", "b", "a"}, true},
      {"calendar list: distinct tokens end", Listing::calendarList, {"a", "b"}, false},
  };
  const std::string carol = "carol@example.com";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = row.listing == Listing::calendarList ? "/calendar/v3/users/me/calendarList"
                             : row.listing == Listing::participant ? "/calendar/v3/calendars/" + carol + "/events"
                                                                   : "/calendar/v3/calendars/ada@example.com/events";
    // Held by both the handler and this loop: the handler counts the requests, and the loop reads
    // the total once the listing has ended. The tokens are copied into the handler, so it doesn't
    // depend on the row.
    auto served = std::make_shared<std::atomic<std::size_t>>(0);
    fake.route("GET", path, [served, tokens = row.tokens, isList = row.listing == Listing::calendarList](
                                const Platform::RecordedRequest&) {
      // This number picks the token and also names the item, so items from different pages differ
      // and can't be taken for one another.
      const std::size_t n = (*served)++;
      Platform::Json page = isList ? Platform::Json{{"kind", "calendar#calendarList"},
                                                    {"items", {{{"kind", "calendar#calendarListEntry"},
                                                                {"id", "c" + std::to_string(n)}}}}}
                                   : Platform::Json{{"kind", "calendar#events"},
                                                    {"items", {timedEvent("E" + std::to_string(n))}},
                                                    {"nextSyncToken", "sync"}};
      if (isList) page.erase("nextSyncToken");
      if (n < tokens.size()) page["nextPageToken"] = tokens[n];
      return Platform::TestResponse::json(page.dump());
    });
    const auto window = CalendarFetchRange::customRange(Platform::Date(now - 86400), Platform::Date(now + 86400));
    std::exception_ptr failure;
    std::size_t items = 0;
    try {
      switch (row.listing) {
        case Listing::full:
          items = run(manager->fullSyncOneCalendar(ada, ada, entry(ada), window, GoogleCalendarRequestPriority::normal))
                      .changedEvents.size();
          break;
        case Listing::incremental:
          // The token is passed as an argument and isn't put in the store first; the listing works
          // from the argument.
          items = run(manager->fetchCalendarEventsIncrementalWithToken("stored", ada, ada, entry(ada),
                                                                            GoogleCalendarRequestPriority::normal))
                      .changedEvents.size();
          break;
        case Listing::participant:
          items = run(manager->fetchParticipantCalendarEvents(ada, carol, window, GoogleCalendarRequestPriority::normal))
                      .size();
          break;
        case Listing::calendarList:
          items = run(manager->fetchCalendarList(ada, GoogleCalendarRequestPriority::normal)).size();
          break;
      }
    } catch (...) {
      failure = std::current_exception();
    }
    // Each page is asked for once: a repeated token is never sent.
    const std::size_t asked = row.fails ? row.tokens.size() : row.tokens.size() + 1;
    // With a, b, a the third reply repeats a token, so the listing stops after 3 requests. With a,
    // b, c each token leads to one more page and the fourth reply has none, which makes 4.
    EXPECT_EQ(served->load(), asked);
    if (!row.fails) {
      EXPECT_FALSE(failure);
      // Each page holds one item, so the count also shows that no page was lost or read twice.
      EXPECT_EQ(items, asked);
      continue;
    }
    ASSERT_TRUE(failure);
    try {
      std::rethrow_exception(failure);
    } catch (const GoogleCalendarError& error) {
      EXPECT_EQ(error.errorCase(), GoogleCalendarError::Case::failedToFetchEvents);
    } catch (const std::exception& other) {
      // Recorded here and not let out of the loop, so an unexpected error in one row doesn't keep
      // the remaining rows from running.
      ADD_FAILURE() << "another error: " << other.what();
    }
  }
}

// The limit every listing shares: 1,000 pages are read, a token on the 1,000th asks for one too
// many; a token seen before ends it at any page.
TEST(GoogleListingPages, MoreThanAThousandPagesOrATokenSeenBeforeEndTheListing) {
  struct Row {
    const char* name;
    // Each of these pages passes a new token, page-0, page-1 and so on, and the row's last token
    // belongs to the page after them. With 999 fresh pages that is the 1,000th, where no token is
    // allowed even if it is new.
    std::size_t freshPages;  // pages whose token is new
    std::optional<std::string> last;  // the token of the page after them
    bool fails;
  };
  const Row rows[] = {{"1,000 pages, the last without a token", 999, std::nullopt, false},
                      {"a token on the 1,000th page", 999, "page-999", true},
                      {"the first token again on page 3", 2, "page-0", true},
                      {"one page", 0, std::nullopt, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The guard remembers the tokens and the number of pages of one listing, so each row needs its
    // own; a shared one would reject page-0 in the next row.
    GoogleListingPages pages;
    for (std::size_t n = 0; n < row.freshPages; ++n) {
      // A new token comes straight back as the one to ask for next. nullopt, in and out, means the
      // listing is complete.
      ASSERT_EQ(pages.follow("page-" + std::to_string(n)), "page-" + std::to_string(n));
    }
    if (row.fails) {
      try {
        (void)pages.follow(row.last);
        ADD_FAILURE() << "no error";
      } catch (const GoogleCalendarError& error) {
        EXPECT_EQ(error.errorCase(), GoogleCalendarError::Case::failedToFetchEvents);
      }
    } else {
      EXPECT_EQ(pages.follow(row.last), std::nullopt);
    }
  }
}

// The start day is 29 February 2024, which neither 2022 nor 2027 has, so both ends fall on 28
// February and don't run over into March.
TEST(GoogleSyncWindow, TwoYearsBackAndThreeOnInWholeYears) {
  // The calendar is passed in with a named zone, so the result doesn't depend on the zone of the
  // machine running the test.
  const auto calendar = CalendarTesting::calendarIn("Europe/Berlin");
  const auto window = GoogleAccountManager::defaultSyncWindow(CalendarTesting::utc(2024, 2, 29, 9), calendar);
  EXPECT_EQ(window.kind(), CalendarFetchRange::Kind::customRange);
  EXPECT_EQ(window.startDate(calendar), CalendarTesting::wallTime(calendar, 2022, 2, 28));
  EXPECT_EQ(window.endDate(calendar), CalendarTesting::wallTime(calendar, 2027, 2, 28));
}

}  // namespace
}  // namespace Vorna::CalendarSyncTesting
