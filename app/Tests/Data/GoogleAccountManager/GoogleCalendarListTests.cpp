/*
 * Checks how an account's Google calendar list is fetched page by page and merged into the shared
 * calendars, and how a single list entry or colours reply is turned into its stored form. The
 * fixture cases shape the fake Google service, run the manager, then check the requests the fake
 * saw and what the shared settings hold. Signing in has to come first, since a fetch without an
 * account or its sign-in state ends in an error before a request goes out. The two plain cases at
 * the end call conversions directly on the manager's class and need neither fixture nor requests.
 */
#include <gmock/gmock.h>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleCalendarTestSupport.hpp"
#include "platform/GoogleApi/ApiError.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::CalendarListTesting {
namespace {

using GoogleAccountTesting::ada;
using GoogleAccountTesting::bob;
using ::testing::ElementsAre;
using ZelCore::AccessRole;
using ZelCore::CalendarSource;

const char* const listPath = "/calendar/v3/users/me/calendarList";

// The ids come in stored order, so a test can check places as well as presence.
std::vector<std::string> shownIDs() { return Platform::Shared(SharedKeys::allCalendars).value().ids(); }
// The list is copied into a local first because find gives a pointer into it; the calendar found
// is copied again into the result and so outlives the list. An id that isn't stored gives nullopt.
std::optional<ZelCore::UserCalendar> shown(const std::string& id) {
  const auto list = Platform::Shared(SharedKeys::allCalendars).value();
  if (const auto* found = list.find(id)) return *found;
  return std::nullopt;
}

class GoogleCalendarListTest : public GoogleAccountTesting::GoogleCalendarTest {};

// Google's list has 122 entries here: ada's primary, the 120 added below and bob's calendar. The
// first reply carries 100 and the second 22, and the returned entries must follow that order
// across both pages.
TEST_F(GoogleCalendarListTest, EveryPageIsReadAndCalendarsThatLeftTheListGo) {
  // 120 more calendars than ada's primary: two pages of Google's default 100.
  std::vector<std::string> expected{ada};
  for (int i = 0; i < 120; ++i) {
    const std::string id = "c" + std::to_string(i) + "@group.calendar.example";
    // Colour ids run from 1 to 10 in turn, so c7 gets 8 and c8 gets 9.
    fake.calendar().addCalendar(ada, {.id = id, .summary = "Calendar " + std::to_string(i),
                                      .colorId = std::to_string(1 + i % 10)});
    expected.push_back(id);
  }
  fake.calendar().listCalendar(ada, bob, "reader");
  expected.push_back(bob);
  signIn(ada);
  // This address differs from ada in case and has a trailing space, yet calendars stored under it
  // must still count as ada's. Otherwise "left" would stay in the list after the fetch.
  const auto ofAda = CalendarSource::googleCalendar("Ada@Example.com ");
  // Stored hidden and with an old title: the fetch must refresh the title but leave the visibility
  // as the user set it.
  auto hidden = ZelCore::UserCalendar(AccessRole::owner, "#000000", "c7@group.calendar.example", "Old", ofAda);
  hidden.isVisible = false;
  Platform::Shared(SharedKeys::allCalendars)
      .set({ZelCore::UserCalendar(AccessRole::owner, "#000000", "personal", "Personal", CalendarSource::appleCalendar()),
            ZelCore::UserCalendar(AccessRole::owner, "#000000", "left@group.calendar.example", "Left", ofAda),
            hidden});
  Platform::Shared(SharedKeys::defaultCalendarID).set("left@group.calendar.example");

  const auto entries = run(manager->fetchCalendarList(ada, GoogleCalendarRequestPriority::userInitiated));

  std::vector<std::string> ids;
  for (const auto& entry : entries) ids.push_back(entry.id().value_or(""));
  EXPECT_EQ(ids, expected);
  // The colours are asked for once, before the list, and then each of the two pages takes one
  // request.
  EXPECT_THAT(calendarCalls(), ElementsAre("GET /calendar/v3/colors", std::string("GET ") + listPath,
                                           std::string("GET ") + listPath));
  EXPECT_EQ(calendarRequests()[2].queryItem("pageToken"), "calendars-100");
  EXPECT_THAT(callers(), ElementsAre(ada, ada, ada));

  // The local calendar and the hidden one keep their places; the one that left goes, and the
  // default calendar with it.
  auto stored = shownIDs();
  // The local calendar and the 122 listed ones make 123. A second c7 or a surviving "left" would
  // make it more.
  ASSERT_EQ(stored.size(), 1 + expected.size());
  EXPECT_EQ(stored[0], "personal");
  // c7 was third before the fetch and moves up one place because "left" stood before it and is
  // gone.
  EXPECT_EQ(stored[1], "c7@group.calendar.example");
  EXPECT_EQ(Platform::Shared(SharedKeys::defaultCalendarID).value(), std::nullopt);
  EXPECT_FALSE(shown("c7@group.calendar.example")->isVisible);
  EXPECT_EQ(shown("c7@group.calendar.example")->title, "Calendar 7");
  EXPECT_TRUE(shown("c8@group.calendar.example")->isVisible);
  // Colour id 9 of the fake's calendar palette.
  EXPECT_EQ(shown("c8@group.calendar.example")->color, "#7bd148");
  EXPECT_EQ(shown(bob)->accessRole, AccessRole::reader);
  // A calendar belongs to the account whose list it came from, so bob's calendar has ada as its
  // source.
  EXPECT_EQ(shown(bob)->calendarSource, CalendarSource::googleCalendar(ada));
  const auto colors = Platform::Shared(SharedKeys::googleCalendarColors).value();
  ASSERT_TRUE(colors.has_value());
  EXPECT_EQ(colors->kind, "calendar#colors");
  EXPECT_EQ(colors->updated, "2012-02-14T00:28:59Z");
  EXPECT_EQ(colors->event.at("11").background, "#dc2127");
}

// The returned entries mirror Google's reply, while a calendar can be stored only under an id. The
// second entry also shows the fallbacks: a role that isn't known becomes reader, and a missing
// summary becomes "Unknown Calendar".
TEST_F(GoogleCalendarListTest, AnEntryWithoutAnIDIsReturnedButNotStored) {
  signIn(ada);
  fake.route("GET", listPath, [](const Platform::RecordedRequest&) {
    return Platform::TestResponse::json(R"({"kind":"calendar#calendarList","items":[
        {"kind":"calendar#calendarListEntry","summary":"Nameless","accessRole":"owner"},
        {"kind":"calendar#calendarListEntry","id":"kept","accessRole":"weird"}]})");
  });

  const auto entries = run(manager->fetchCalendarList(ada, GoogleCalendarRequestPriority::normal));

  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].summary(), "Nameless");
  EXPECT_THAT(shownIDs(), ElementsAre("kept"));
  EXPECT_EQ(shown("kept")->title, "Unknown Calendar");
  EXPECT_EQ(shown("kept")->accessRole, AccessRole::reader);
}

// Nothing is stored until the colours and every page have arrived. The 110 calendars and ada's
// primary make 111 entries, so there is a second page that can fail.
TEST_F(GoogleCalendarListTest, AFailureOnAnyPageLeavesTheCalendarsAsTheyWere) {
  signIn(ada);
  for (int i = 0; i < 110; ++i) fake.calendar().addCalendar(ada, {.id = "c" + std::to_string(i), .summary = "C"});
  // The fake's list doesn't have this calendar, so merging even the first page alone would change
  // what is stored.
  const ZelCore::UserCalendar left(AccessRole::owner, "#000000", "left", "Left", CalendarSource::googleCalendar(ada));
  Platform::Shared(SharedKeys::allCalendars).set({left});

  struct Row {
    const char* name;
    const char* path;
    int skipped;  // requests to the path answered before the fault
  };
  // The list path skips one request, so its first page is answered and the 503 hits the second.
  // The colours fail on their first request.
  const Row rows[] = {{"the colours", "/calendar/v3/colors", 0}, {"the second page", listPath, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fault on the path's next request; the first page gets through by a delay of none.
    for (int i = 0; i < row.skipped; ++i) fake.fault(row.path, Platform::GoogleTestFault::delayedBy({}));
    fake.fault(row.path, Platform::GoogleTestFault::withStatus(503));
    const auto error = failure<Platform::GoogleApi::ApiError>(
        manager->fetchCalendarList(ada, GoogleCalendarRequestPriority::normal));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), 503);
    EXPECT_THAT(shownIDs(), ElementsAre("left"));
  }
}

// The three calls stop at different checks: no account, an account without sign-in state, and no
// usable configuration. The requests are looked at once at the end, which covers all three.
TEST_F(GoogleCalendarListTest, AccountErrorsComeBeforeAnyRequest) {
  const auto missing = failure<GoogleAccountError>(manager->fetchCalendarList(ada, GoogleCalendarRequestPriority::normal));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->errorCase(), GoogleAccountError::Case::accountNotFound);

  run(manager->upsertAccount(GoogleAccountTesting::account(ada, seconds->load() + 3600)));  // no sign-in state
  const auto stateless = failure<GoogleAccountError>(manager->fetchCalendarColors(ada));
  ASSERT_TRUE(stateless.has_value());
  EXPECT_EQ(stateless->errorCase(), GoogleAccountError::Case::authenticationFailed);

  ::setenv("VORNA_GOOGLE_SERVICE", "http://example.com", 1);  // refused: Google is then not set up
  // The account still lacks its sign-in state, yet the error is now configurationError, so the
  // configuration is checked before the state.
  const auto unconfigured = failure<GoogleAccountError>(manager->fetchCalendarColors(ada));
  ASSERT_TRUE(unconfigured.has_value());
  EXPECT_EQ(unconfigured->errorCase(), GoogleAccountError::Case::configurationError);
  EXPECT_TRUE(calendarRequests().empty());
}

// Role names match exactly: "Owner" with a capital falls back to reader, as does a missing role. A
// colour id counts only if the palette has it: 3 gives #f83a22, while 4, no id or no palette gives
// the accent colour.
TEST(GoogleCalendarEntry, AnEntryIsRecordedWithItsRoleTitleAndPaletteColour) {
  // Id 3 has a background and a foreground; the calendar takes the background.
  const GoogleCalendarColors palette{"calendar#colors", "", {{"3", {"#f83a22", "#1d1d1d"}}}, {}};
  const std::string accent = EventUtils::accentColorHex();
  struct Row {
    const char* json;
    std::optional<GoogleCalendarColors> palette;
    AccessRole role;
    const char* title;
    std::string color;
  };
  const Row rows[] = {
      {R"({"id":"a","summary":"Work","accessRole":"owner","colorId":"3"})", palette, AccessRole::owner, "Work", "#f83a22"},
      {R"({"id":"a","accessRole":"writer","colorId":"4"})", palette, AccessRole::writer, "Unknown Calendar", accent},
      {R"({"id":"a","accessRole":"freeBusyReader"})", palette, AccessRole::freeBusyReader, "Unknown Calendar", accent},
      {R"({"id":"a","accessRole":"Owner","colorId":"3"})", std::nullopt, AccessRole::reader, "Unknown Calendar", accent},
      {R"({"id":"a","colorId":"3"})", palette, AccessRole::reader, "Unknown Calendar", "#f83a22"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    const auto entry = Platform::GoogleApi::CalendarListEntry::decode(Platform::parseJson(row.json));
    const auto made = GoogleAccountManager::userCalendar(entry, ada, row.palette);
    EXPECT_EQ(made.accessRole, row.role);
    EXPECT_EQ(made.title, row.title);
    EXPECT_EQ(made.color, row.color);
    EXPECT_TRUE(made.isVisible);
    EXPECT_EQ(made.calendarSource, CalendarSource::googleCalendar(ada));
  }
}

// In the second row the background 5 isn't text, so no calendar colour is kept, while the empty
// object under event "2" still counts and makes two. In the third, an array and a bare text in
// place of a map give nothing, and "yesterday" is no date, so updated is empty.
TEST(GoogleCalendarColorsReply, OnlyMapsOfTextsArePalettesAndTheKindIsAlwaysColors) {
  struct Row {
    const char* json;
    std::string updated;
    std::size_t calendars, events;
  };
  const Row rows[] = {
      {R"({"kind":"x","updated":"2012-02-14T00:28:59.500Z","calendar":{"1":{"background":"#a"}},"event":{}})",
       "2012-02-14T00:28:59.500Z", 1, 0},
      {R"({"calendar":{"1":{"background":5}},"event":{"1":{"foreground":"#b"},"2":{}}})", "", 0, 2},
      {R"({"updated":"yesterday","calendar":["#a"],"event":{"1":"#a"}})", "", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    const auto colors = GoogleAccountManager::storedColors(Platform::parseJson(row.json));
    EXPECT_EQ(colors.kind, "calendar#colors");
    // A valid time is kept as the text that came, fraction included.
    EXPECT_EQ(colors.updated, row.updated);
    EXPECT_EQ(colors.calendar.size(), row.calendars);
    EXPECT_EQ(colors.event.size(), row.events);
  }
}

}  // namespace
}  // namespace Vorna::CalendarListTesting
