/*
 * Checks what the assistant's tools can look up and how their arguments are read. The first tests
 * cover the tool table, the JSON argument helpers and the resolving of loose project and section
 * references. The later ones fill the shared stores, call a fetch tool with JSON text and read the
 * answer back as one JSON object per line, through ids() for which rows came and lines() for their
 * content. Clock and time zone matter throughout: searches without dates cover the pinned day, and
 * dates without a time are read in the current zone.
 */
#include "app/Tests/Intelligence/OpenAI/OpenAITools/OpenAIToolsTestSupport.hpp"

#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchCalendarsOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchEventsOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchProjectsOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchTasksOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolTable.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProjectSectionReference.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"

namespace Vorna::Testing {

// Defined outside the unnamed namespace because it is a member of the shared fixture and other
// test sources call it too. The text must be a valid date-time, since the result is dereferenced
// without a check.
Platform::Date OpenAIToolsTest::utc(const char* text) { return *Platform::ISO8601DateFormatter().date(text); }

namespace {

using Platform::Json;
namespace Args = OpenAIToolArguments;

TEST_F(OpenAIToolsTest, TheTableHoldsTheTwelveToolsEachDeclaringItself) {
  // Only the definitions are read and no tool is run, so a default client and default settings are
  // enough.
  const auto table = makeOpenAITools(std::make_shared<Platform::ChatCompletionsClient>(), [] { return AssistantServiceSettings{}; });
  std::vector<std::string> names;
  for (const auto& [name, tool] : table) {
    names.push_back(name);
    const auto definition = tool->definition();
    EXPECT_EQ(definition.type, "function");
    // The table key and the declared name must agree, because the model calls a tool by its
    // declared name.
    EXPECT_EQ(definition.function.name, name);
    EXPECT_EQ(definition.function.description, tool->description());
    EXPECT_FALSE(tool->description().empty());
    // Labels have to end in the single ellipsis character; three dots would fail.
    EXPECT_TRUE(tool->label().ends_with("…")) << name;
    Json schema;
    definition.function.parameters.write(schema);
    EXPECT_EQ(schema["type"], "object");
    EXPECT_TRUE(schema["properties"].is_object());
  }
  // Compared in any order, so the test does not depend on how the table sorts its keys.
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("fetchTasksTool", "fetchProjectsTool", "fetchSectionsTool",
                                                     "createSectionTool", "updateTaskTool", "createTaskTool",
                                                     "fetchCalendarsTool", "fetchEventsTool", "createEventTool",
                                                     "webSearchTool", "createAiNotificationTool",
                                                     "createChatNotificationTool"));
  // Lookup respects case, so a name with a capital first letter finds nothing.
  EXPECT_EQ(table.count("FetchTasksTool"), 0U);
  // The description has to mention a proposal, as the tool's answer is one and not a finished
  // task.
  EXPECT_THAT(table.at("createTaskTool")->description(), ::testing::HasSubstr("proposal"));
}

TEST(OpenAIToolArguments, OnlyTheSchemasJsonTypeCounts) {
  // 18446744073709551615 is the largest unsigned 64-bit value, about twice what the signed result
  // can hold.
  const Json arguments = Json::parse(
      R"({"flag":true,"zero":0,"one":1,"text":"true","three":3.0,"half":2.5,"big":1e300,"huge":18446744073709551615,"neg":-4})");
  EXPECT_EQ(Args::boolean(arguments, "flag"), true);
  // Numbers and the text "true" do not count as booleans, and a missing key gives the same empty
  // result as a wrong type.
  for (const char* key : {"zero", "one", "text", "missing"}) EXPECT_EQ(Args::boolean(arguments, key), std::nullopt) << key;
  // A float counts as an integer when it is whole, so 3.0 gives 3 while 2.5 below gives nothing.
  EXPECT_EQ(Args::integer(arguments, "three"), 3);
  EXPECT_EQ(Args::integer(arguments, "neg"), -4);
  EXPECT_EQ(Args::integer(arguments, "half"), std::nullopt);
  EXPECT_EQ(Args::integer(arguments, "flag"), std::nullopt);
  EXPECT_EQ(Args::integer(arguments, "text"), std::nullopt);
  // Numbers too large for the result are held at the maximum and neither wrap nor get rejected.
  EXPECT_EQ(Args::integer(arguments, "big"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Args::integer(arguments, "huge"), std::numeric_limits<std::int64_t>::max());
  // Reading a key from something that is not an object gives no value and does not throw.
  EXPECT_EQ(Args::string(Json::array(), "text"), std::nullopt);
}

TEST(OpenAIToolArguments, OnlyAnObjectTextGivesArguments) {
  EXPECT_EQ(Args::object(R"({"limit":3,"q":"a"})"), (Json{{"limit", 3}, {"q", "a"}}));
  // Broken JSON, valid JSON of another type, trailing content and invalid UTF-8 all end as an
  // empty object, so these texts give the same arguments as "{}".
  for (const char* text : {"", "[1,2]", "\"text\"", "null", "{\"limit\":", "{} {}", "{\"a\":\"\xFF\"}"}) {
    EXPECT_EQ(Args::object(text), Json::object()) << text;
  }
}

TEST(OpenAIToolArguments, ADateAloneIsTheLocalDay) {
  struct Case {
    const char* zone;
    const char* start;
    const char* end;
  };
  // The start is local midnight and the end is the last whole second of the same local day. Berlin
  // is at UTC+1, so 1 March runs from 23:00:00Z on 28 February to 22:59:59Z on 1 March.
  for (const Case c : {Case{"Europe/Berlin", "2025-02-28T23:00:00Z", "2025-03-01T22:59:59Z"},
                       Case{"America/New_York", "2025-03-01T05:00:00Z", "2025-03-02T04:59:59Z"},
                       Case{"Asia/Tokyo", "2025-02-28T15:00:00Z", "2025-03-01T14:59:59Z"}}) {
    SCOPED_TRACE(c.zone);
    const ScopedTimeZone zone(c.zone);
    EXPECT_EQ(Args::startDate("2025-03-01"), Platform::ISO8601DateFormatter().date(c.start));
    EXPECT_EQ(Args::endDate("2025-03-01"), Platform::ISO8601DateFormatter().date(c.end));
    // A date-time keeps its own zone whatever the user's.
    EXPECT_EQ(Args::startDate("2025-03-01T09:30:00+01:00"), Platform::ISO8601DateFormatter().date("2025-03-01T08:30:00Z"));
    // An end with a time is kept to the fraction and not stretched to the end of its day.
    EXPECT_EQ(Args::endDate("2025-03-01T09:30:00.250Z")->timeIntervalSinceReferenceDate(),
              Platform::ISO8601DateFormatter().date("2025-03-01T09:30:00Z")->timeIntervalSinceReferenceDate() + 0.25);
    EXPECT_EQ(Args::startDate("March 1"), std::nullopt);
  }
}

TEST(ProjectSectionReference, ResolvesLooseReferencesInOrder) {
  // "Homework" contains "work" and comes before "Work", so the reference "work" gives P2 only if
  // exact titles are tried before partial ones.
  const Platform::IdentifiedArray<ZelCore::Project> projects{project("P1", "Homework"), project("P2", "Work"),
                                                             project("P3", "Café")};
  struct Case {
    const char* reference;
    const char* project;
  };
  // Blank text and the three list names are matched after trimming and in any case. Project ids
  // respect case, so "p2" finds no id and no title and ends in the inbox. Titles ignore case and
  // accents, so "cafe" finds "Café".
  for (const Case c : {Case{"", "inbox"}, Case{"  \n ", "inbox"}, Case{" INBOX ", "inbox"}, Case{"Completed", "completed"},
                       Case{"DELETED", "deleted"}, Case{"P2", "P2"}, Case{"p2", "inbox"}, Case{"work", "P2"},
                       Case{"home", "P1"}, Case{"cafe", "P3"}, Case{"nothing", "inbox"}}) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(ProjectSectionReference::resolveProjectID(c.reference, projects), c.project);
  }
  // With no projects to search, the fallback is still the inbox.
  EXPECT_EQ(ProjectSectionReference::resolveProjectID("Work", {}), "inbox");

  const Platform::IdentifiedArray<ZelCore::ProjectSection> sections{section("S1", "Later", "P1"), section("S2", "Next up", "P2"),
                                                                    section("S3", "Next", "P2")};
  // Sections have no default: an absent or blank reference gives no value, and the caller decides
  // what that means.
  EXPECT_EQ(ProjectSectionReference::resolveSectionID(std::nullopt, "P2", sections), std::nullopt);
  EXPECT_EQ(ProjectSectionReference::resolveSectionID(" ", "P2", sections), std::nullopt);
  EXPECT_EQ(ProjectSectionReference::resolveSectionID("S1", "P2", sections), "S1");  // an id of another project
  EXPECT_EQ(ProjectSectionReference::resolveSectionID("next", "P2", sections), "S3");  // exact title first
  // No title equals "up", so the partial match inside "Next up" is taken.
  EXPECT_EQ(ProjectSectionReference::resolveSectionID("up", "P2", sections), "S2");
  // Only an id may reach into another project. S1 was found from P2 by its id, but its title is
  // not.
  EXPECT_EQ(ProjectSectionReference::resolveSectionID("Later", "P2", sections), std::nullopt);
}

// Adds projects and sections whose areas and titles overlap, so a filter that ignores one of its
// conditions returns a row too many.
class FetchToolsTest : public OpenAIToolsTest {
 protected:
  FetchToolsTest() {
    Platform::Shared(SharedKeys::allProjects).set({project("P1", "Café Plans", "Work"), project("P2", "Garden", "work"),
                                                   project("P3", "Taxes", "home")});
    // Two sections share the title "Ideas" in different projects, and the slash in the other title
    // is there for the escaping check.
    Platform::Shared(SharedKeys::allSections).set({section("S1", "Ideas", "P1", 1024), section("S2", "Done/Archive", "P1", 2048),
                                                   section("S3", "Ideas", "P2")});
  }
};

TEST_F(FetchToolsTest, ProjectsAndSectionsAreFilteredAndWrittenAsLines) {
  const FetchProjectsOpenAITool projects;
  struct Case {
    const char* arguments;
    std::vector<std::string> ids;
  };
  // The area is trimmed and compared in any case, and a blank one filters nothing. A limit of 0 is
  // raised to 1, while a limit given as text is ignored.
  const Case projectCases[] = {
      {"{}", {"P1", "P2", "P3"}},
      {R"({"areaID":"  WORK "})", {"P1", "P2"}},
      {R"({"areaID":"   "})", {"P1", "P2", "P3"}},
      {R"({"searchTerm":"cafe"})", {"P1"}},
      {R"({"searchTerm":"PLAN"})", {"P1"}},
      {R"({"limit":0})", {"P1"}},
      {R"({"limit":"1"})", {"P1", "P2", "P3"}},
      {R"({"searchTerm":"nothing"})", {}},
  };
  for (const auto& c : projectCases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(ids(projects, c.arguments), c.ids);
  }
  // The whole object is compared, so an added or missing key fails here as well as a wrong value.
  EXPECT_EQ(lines(call(projects, R"({"searchTerm":"Taxes"})")).at(0),
            (Json{{"id", "P3"}, {"title", "Taxes"}, {"areaID", "home"}, {"baseProject", false}, {"color", "#111111"}, {"icon", "folder"}}));
  EXPECT_EQ(call(projects, R"({"searchTerm":"nothing"})"), "");

  const FetchSectionsOpenAITool sections;
  // Conditions are combined: S3 exists but belongs to P2, so asking for it together with P1 gives
  // nothing.
  const Case sectionCases[] = {
      {R"({"projectID":"P1"})", {"S1", "S2"}},
      {R"({"sectionID":"S3"})", {"S3"}},
      {R"({"sectionID":"S3","projectID":"P1"})", {}},
      {R"({"searchTerm":"ideas","limit":1})", {"S1"}},
  };
  for (const auto& c : sectionCases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(ids(sections, c.arguments), c.ids);
  }
  const std::string text = call(sections, R"({"projectID":"P1"})");
  // Two rows are separated by one newline, with none after the last.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  // Checked on the raw text, because parsing would turn the escaped slash back into a plain one.
  EXPECT_NE(text.find(R"("title":"Done\/Archive")"), std::string::npos);
  EXPECT_EQ(lines(text).at(1)["index"], 2048);
}

TEST_F(FetchToolsTest, CalendarsAreFilteredByVisibilityWritabilityAndSource) {
  // Hidden and read-only at once, so either of the two filters is enough to drop it.
  auto hidden = ZelCore::UserCalendar(ZelCore::AccessRole::reader, "#3", "apple-hidden", "Hidden", ZelCore::CalendarSource::appleCalendar());
  hidden.isVisible = false;
  Platform::Shared(SharedKeys::allCalendars)
      .set({ZelCore::UserCalendar(ZelCore::AccessRole::owner, "#1", "apple-home", "Home", ZelCore::CalendarSource::appleCalendar()),
            ZelCore::UserCalendar(ZelCore::AccessRole::writer, "#2", "g-work", "Work",
                                  ZelCore::CalendarSource::googleCalendar("ada@example.com")),
            hidden,
            ZelCore::UserCalendar(ZelCore::AccessRole::freeBusyReader, "#4", "g-team", "Team",
                                  ZelCore::CalendarSource::googleCalendar("ada@example.com"))});
  const FetchCalendarsOpenAITool tool;
  struct Case {
    const char* arguments;
    std::vector<std::string> ids;
  };
  // The source matches in any case but is not trimmed, so " google" is treated like the unknown
  // "icloud" and filters nothing. Owner and writer count as writable, reader and freeBusyReader do
  // not. A 1 is not a boolean, so the visibility filter stays off.
  const Case cases[] = {
      {"{}", {"apple-home", "g-work", "apple-hidden", "g-team"}},
      {R"({"source":"GOOGLE"})", {"g-work", "g-team"}},
      {R"({"source":" google"})", {"apple-home", "g-work", "apple-hidden", "g-team"}},
      {R"({"source":"icloud"})", {"apple-home", "g-work", "apple-hidden", "g-team"}},
      {R"({"onlyWritable":true})", {"apple-home", "g-work"}},
      {R"({"onlyWritable":false,"onlyVisible":true,"source":"apple"})", {"apple-home"}},
      {R"({"onlyVisible":1})", {"apple-home", "g-work", "apple-hidden", "g-team"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(ids(tool, c.arguments), c.ids);
  }
  // The source is written as its kind alone, and the account it belongs to does not appear in the
  // row.
  EXPECT_EQ(lines(call(tool, R"({"source":"google"})")).at(0),
            (Json{{"id", "g-work"}, {"title", "Work"}, {"color", "#2"}, {"isVisible", true}, {"accessRole", "writer"}, {"source", "google"}}));
}

TEST_F(FetchToolsTest, TasksAreSearchedOverTodaysLocalDayByDefault) {
  const ScopedTimeZone berlin("Europe/Berlin");  // now is 23:13 on 14 November there
  auto today = ProposalFixtures::task("T1", "Call Ada", "P1");
  today.deadline = utc("2023-11-14T20:00:00Z");
  auto tomorrowUTC = ProposalFixtures::task("T2", "Water plants", "P2");
  tomorrowUTC.deadline = utc("2023-11-14T23:30:00Z");  // still 14 November until midnight UTC, 15th in Berlin
  // A task without any date is not part of today, so the default search must leave it out.
  auto undated = ProposalFixtures::task("T3", "Someday");
  auto done = ProposalFixtures::task("T4", "Filed taxes", "P3");
  done.done = true;
  done.deadline = utc("2023-11-14T10:00:00Z");
  // The missing priority lets the row check below show how empty fields are written.
  done.priority = std::nullopt;
  Platform::Shared(SharedKeys::allTasks).set({today, tomorrowUTC, undated, done});
  const FetchTasksOpenAITool tool;
  // Done tasks are included unless they are filtered out, so T4 appears here and not in the next
  // call.
  EXPECT_THAT(ids(tool, "{}"), ::testing::UnorderedElementsAre("T1", "T4"));
  EXPECT_EQ(ids(tool, R"({"filterDoneTasks":true})"), std::vector<std::string>{"T1"});
  const auto row = lines(call(tool, R"({"searchTerm":"taxes"})")).at(0);
  EXPECT_EQ(row["deadline"], "2023-11-14T10:00:00Z");
  // Empty values are left out of the row entirely and not written as null.
  EXPECT_FALSE(row.contains("priority"));
  EXPECT_FALSE(row.contains("reminder"));
  EXPECT_EQ(row["projectTitle"], "Taxes");
  // 15 November in Berlin begins at 23:00Z on the 14th, so T2 at 23:30Z falls inside it.
  EXPECT_EQ(lines(call(tool, R"({"startDate":"2023-11-15","endDate":"2023-11-15"})")).at(0)["id"], "T2");
  // The reversed range becomes 13 to 16 November, which holds T1, T2 and T4 but not the undated
  // T3.
  EXPECT_EQ(lines(call(tool, R"({"startDate":"2023-11-16","endDate":"2023-11-13"})")).size(), 3U);  // swapped
  EXPECT_EQ(lines(call(tool, R"({"limit":0})")).size(), 1U);
  EXPECT_EQ(call(tool, R"({"searchTerm":"nothing"})"), "");
}

// The model gets an all-day event as its dates, the end being the day after its last day: a
// Google one by its anchors' own dates (east of UTC+12 the anchor is on the next local day), a
// local one by its days in the user's zone.
TEST_F(FetchToolsTest, AllDayEventsGoToTheModelAsTheirOwnDatesInEveryZone) {
  // Only the rows matter in this test, so the refresh request is ignored.
  const FetchEventsOpenAITool tool([](CalendarFetchRange) {});
  auto google = ProposalFixtures::event("G1", "Holiday", "work", ZelCore::CalendarSource::googleCalendar("ada@example.com"));
  google.isAllDay = true;
  // The anchors come from the date alone, so this event is built once, outside the zone loop. Its
  // end is the 12th, which makes the 11th its last day.
  google.startDate = EventUtils::allDayAnchor({2026, 3, 10});
  google.endDate = EventUtils::allDayAnchor({2026, 3, 12});
  for (const char* zone : {"Pacific/Auckland", "Pacific/Fiji", "Pacific/Kiritimati", "Europe/Berlin", "America/New_York",
                           "Pacific/Pago_Pago"}) {
    const ScopedTimeZone scoped(zone);
    auto local = ProposalFixtures::event("L1", "Holiday at home", "work");
    local.isAllDay = true;
    // Must be read after the zone is set, since the local event's midnights belong to that zone.
    // That is also why the event is built anew on each pass.
    const auto calendar = Platform::Calendar::current();
    Platform::DateComponents parts;
    parts.year = 2026;
    parts.month = 3;
    parts.day = 10;
    local.startDate = *calendar.dateFrom(parts);
    // The same parts are reused with the next day, giving a one-day event that ends at the
    // following midnight.
    parts.day = 11;
    local.endDate = *calendar.dateFrom(parts);
    Platform::Shared(SharedKeys::allEvents).set({google, local});
    // The window covers all of March, so no zone shift can push either event out of it.
    const auto rows = lines(call(tool, R"({"searchTerm":"holiday","startDate":"2026-03-01","endDate":"2026-03-31"})"));
    ASSERT_EQ(rows.size(), 2U) << zone;
    for (const auto& row : rows) {
      // Rows are told apart by id, so the test does not depend on their order.
      const bool isGoogle = row["id"] == "G1";
      EXPECT_EQ(row["startDate"], "2026-03-10") << zone << (isGoogle ? " google" : " local");
      EXPECT_EQ(row["endDate"], isGoogle ? "2026-03-12" : "2026-03-11") << zone << (isGoogle ? " google" : " local");
    }
  }
}

TEST_F(FetchToolsTest, EventsAreSearchedOnTheSnapshotAndARefreshWindowIsAsked) {
  std::vector<CalendarFetchRange> refreshed;
  // The tool keeps a reference to the list, so the list has to outlive it.
  const FetchEventsOpenAITool tool([&refreshed](CalendarFetchRange range) { refreshed.push_back(range); });
  // Full access but not visible, so only visibility can be the reason its event is missing.
  auto hidden = ZelCore::UserCalendar(ZelCore::AccessRole::owner, "#3", "hidden", "Hidden", ZelCore::CalendarSource::appleCalendar());
  hidden.isVisible = false;
  Platform::Shared(SharedKeys::allCalendars).set({hidden});
  auto meeting = ProposalFixtures::event("E1", "Team meeting", "work");
  meeting.startDate = utc("2023-11-14T09:00:00Z");
  meeting.endDate = utc("2023-11-14T10:00:00Z");
  auto secret = ProposalFixtures::event("E2", "Hidden meeting", "hidden");
  secret.startDate = meeting.startDate;
  secret.endDate = meeting.endDate;
  auto backwards = ProposalFixtures::event("E3", "Backwards", "work");
  // The end lies two hours before the start, and the search still has to find the event.
  backwards.startDate = utc("2025-03-05T12:00:00Z");
  backwards.endDate = utc("2025-03-05T10:00:00Z");
  auto allDay = ProposalFixtures::event("E4", "Holiday", "work");
  allDay.isAllDay = true;
  allDay.startDate = utc("2023-11-14T00:00:00Z");
  allDay.endDate = utc("2023-11-15T00:00:00Z");
  Platform::Shared(SharedKeys::allEvents).set({meeting, secret, backwards, allDay});

  // E2 is dropped because its calendar is stored as hidden. The "work" calendar is not stored at
  // all, and its events still appear.
  EXPECT_THAT(ids(tool, "{}"), ::testing::UnorderedElementsAre("E1", "E4"));
  EXPECT_EQ(lines(call(tool, R"({"includeAllDay":false})")).size(), 1U);
  // Two reversals meet here: the range is swapped to 1 to 10 March, and E3 on 5 March is found
  // although it ends before it starts.
  EXPECT_EQ(lines(call(tool, R"({"startDate":"2025-03-10","endDate":"2025-03-01"})")).at(0)["id"], "E3");
  const auto row = lines(call(tool, R"({"searchTerm":"team"})")).at(0);
  EXPECT_EQ(row["startDate"], "2023-11-14T09:00:00Z");
  EXPECT_FALSE(row.contains("location"));
  EXPECT_FALSE(row.contains("url"));

  // The searches above also asked for refreshes, so the list is emptied before counting starts.
  refreshed.clear();
  struct Case {
    const char* arguments;
    CalendarFetchRange range;
  };
  // The window grows with the length of the range: 20 hours ask for a day, 3 days for a week, 10
  // days for a month and 40 days for a year. Beyond a single day it is placed at the middle of the
  // range, so 1 to 4 March gives noon on 2 March. An end without a start asks for the pinned day.
  const Case cases[] = {
      {"{}", CalendarFetchRange::day(utc("2023-11-14T00:00:00Z"))},
      {R"({"startDate":"2025-03-01T00:00:00Z","endDate":"2025-03-01T20:00:00Z"})", CalendarFetchRange::day(utc("2025-03-01T00:00:00Z"))},
      {R"({"startDate":"2025-03-01T00:00:00Z","endDate":"2025-03-04T00:00:00Z"})", CalendarFetchRange::week(utc("2025-03-02T12:00:00Z"))},
      {R"({"startDate":"2025-03-01T00:00:00Z","endDate":"2025-03-11T00:00:00Z"})", CalendarFetchRange::month(utc("2025-03-06T00:00:00Z"))},
      {R"({"startDate":"2025-03-01T00:00:00Z","endDate":"2025-04-10T00:00:00Z"})", CalendarFetchRange::year(utc("2025-03-21T00:00:00Z"))},
      {R"({"endDate":"2025-03-01T00:00:00Z"})", CalendarFetchRange::day(FeatureTest::pinnedDate)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    refreshed.clear();
    (void)call(tool, c.arguments);
    // One call asks for one refresh, and the list must be cleared on each pass for this count to
    // hold.
    ASSERT_EQ(refreshed.size(), 1U);
    EXPECT_EQ(refreshed[0], c.range);
  }
}

}  // namespace
}  // namespace Vorna::Testing
