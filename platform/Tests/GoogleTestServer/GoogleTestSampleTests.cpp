/*
 * Seeds a fake Google server with the sample world at a fixed time and reads it back as a client
 * would. The test signs in to the sample account, lists its calendars, and scans a window of
 * events for the special cases the sample promises. It then reads three colleagues' calendars with
 * different access and ends with a contact search. The one token obtained at the start serves
 * every request, so it needs both the calendar and the contacts scope.
 */
#include "platform/GoogleTestServer/GoogleTestSample.hpp"
#include "platform/Tests/GoogleTestServer/FakeGoogleFixture.hpp"

namespace Platform::Testing {
namespace {

using GoogleApi::CalendarListPage;
using GoogleApi::EventsListParameters;
using GoogleApi::EventsPage;
using GoogleApi::Query;
using Sample = GoogleTestSample;

TEST(GoogleTestSample, SeedsTheSampleWorldAroundNow) {
  // The server's clock and the seed get the same instant, so event times can be compared exactly,
  // whenever the test runs.
  const Date now(819016200.0);
  GoogleTestServer fake{GoogleTestServer::Options{.clientID = "vorna-fake-google", .clientSecret = {},
                                                  .accessTokenLifetime = std::chrono::seconds(3600),
                                                  .now = [now] { return now; }, .port = 0}};
  Sample::seed(fake, now);
  HttpClient http;
  GoogleApi::CalendarClient client(http, fake.baseURL() + "/calendar/v3");
  const auto token = signInThroughFake(fake, http, std::string(Sample::account),
                                       {GoogleTestScopes::named("calendar"), GoogleTestScopes::named("contacts.readonly")});
  const auto run = [&](const Query& query) { return awaitBlocking(client.execute(query, token)); };

  const auto calendars = CalendarListPage::decode(run(Query::calendarListList()));
  std::vector<std::string> listed;
  for (const auto& entry : calendars.items()) listed.push_back(*entry.id() + " " + *entry.accessRole());
  // ElementsAre also fixes the order, so the listing must give the account's own calendar first
  // and the two reader calendars last.
  EXPECT_THAT(listed, ::testing::ElementsAre(std::string(Sample::account) + " owner", std::string(Sample::workCalendar) + " owner",
                                             std::string(Sample::teamCalendar) + " reader",
                                             std::string(Sample::holidayCalendar) + " reader"));

  // The window runs from 31 days before now to 61 days after it. Recurring events come back as
  // single instances, which the count and the moved instance below rely on. No page token is
  // followed, so maxResults has to exceed the number of events in a calendar.
  EventsListParameters window;
  window.timeMin = now.addingTimeInterval(-31 * 86400.0);
  window.timeMax = now.addingTimeInterval(61 * 86400.0);
  window.singleEvents = true;
  window.maxResults = 2500;
  std::size_t count = 0;
  std::set<std::string> types;
  bool soon = false;
  bool crowded = false;
  bool moved = false;
  for (const std::string_view calendar : {Sample::account, Sample::workCalendar}) {
    const auto page = EventsPage::decode(run(Query::eventsList(std::string(calendar), window)));
    count += page.items().size();
    for (const auto& event : page.items()) {
      // An event without a type counts as "default". The set is later compared as a whole, so a
      // missing type fails the test and so does an unexpected one.
      types.insert(event.eventType().value_or("default"));
      // These flags collect over both calendars, so it does not matter which one holds the event.
      // This one needs a start exactly 120 seconds after now and a meeting link on the same event.
      soon = soon || (event.start()->dateTime() == now.addingTimeInterval(120) && event.hangoutLink());
      crowded = crowded || event.attendees().value_or(std::vector<GoogleApi::EventAttendee>{}).size() == 30;
      moved = moved || (event.recurringEventId() == "teamsync" && event.summary() == "Team sync (moved)");
      EXPECT_NE(event.status(), "cancelled");
    }
  }
  EXPECT_GE(count, 250U);
  EXPECT_LE(count, 350U);
  EXPECT_EQ(types, (std::set<std::string>{"birthday", "default", "focusTime", "outOfOffice", "workingLocation"}));
  EXPECT_TRUE(soon);
  EXPECT_TRUE(crowded);
  EXPECT_TRUE(moved);
  // No window is given here, so the two events are counted without time limits or expansion.
  EXPECT_EQ(EventsPage::decode(run(Query::eventsList(std::string(Sample::holidayCalendar), {}))).items().size(), 2U);

  // The three colleagues differ in what they share: one shows event titles, one gives events
  // without titles, and one makes the request throw. The first two need at least one event in the
  // window, because front() is taken unchecked.
  const auto colleague = [&](std::string_view email) { return run(Query::eventsList(std::string(email), window)); };
  EXPECT_TRUE(EventsPage::decode(colleague(Sample::readerColleague)).items().front().summary());
  EXPECT_FALSE(EventsPage::decode(colleague(Sample::freeBusyColleague)).items().front().summary());
  EXPECT_THROW(colleague(Sample::privateColleague), GoogleApi::ApiError);

  // This request bypasses the calendar client, so the token has to be put on it by hand before it
  // is moved into send.
  HttpRequest search = HttpRequest::get(fake.baseURL() + "/v1/people:searchContacts?query=sam&readMask=names,photos");
  token.authorize(search);
  EXPECT_THAT(awaitBlocking(http.send(std::move(search))).body, ::testing::HasSubstr("Sam Rivera"));
}

}  // namespace
}  // namespace Platform::Testing
