/*
 * Checks a text search over calendar events and an index that must return exactly the same hits
 * while a query is being typed. Small builders turn a few chosen fields into events placed
 * relative to one fixed moment, so scores and order can be worked out by hand. The plain search is
 * pinned first: terms, scores, filters, order, limits and JSON. Its result then serves as the
 * yardstick for the index, which is prepared with a shared list and queried keystroke by
 * keystroke. The last test changes the process-wide time zone and has to put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchIndex.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"

namespace Vorna::EventSearchTesting {
namespace {

using Platform::Date;
using ZelCore::Event;
using Platform::GoogleApi::DateTimeText;

// Start offsets count from this moment, and it is handed to the search instead of the real clock.
// Time adds to a score in bands, so with a moving clock the expected numbers would drift from run
// to run.
const Date now = DateTimeText::readDateTime("2026-03-10T12:00:00Z").value();
const Platform::Locale english("en_US");

// Inputs for one event, written with designated initialisers, which must follow the order of
// declaration. Left alone, the defaults give a timed, confirmed event one hour ahead and thirty
// minutes long, worth 1 + 0.5 = 1.5 before any text match.
struct Made {
  std::string id;
  std::string title;
  double startsIn = 3600;  // seconds from now
  std::string notes = "";
  std::optional<std::string> location = std::nullopt;
  bool allDay = false;
  // The tests use three values: "work" is listed and visible, "hidden" is listed but not visible,
  // and "gone" is not listed in calendars() at all.
  std::string calendar = "work";
  ZelCore::EventStatus status = ZelCore::EventStatus::confirmed;
  double length = 1800;
};

// Expands the short form into a full event. The end is always the start plus the length, so an
// all-day event built here also spans just 1800 seconds unless a test overwrites its dates.
Event event(const Made& m) {
  Event e;
  e.id = m.id;
  e.eventID = m.id + "@uid";
  e.title = m.title;
  e.notes = m.notes;
  e.location = m.location;
  e.isAllDay = m.allDay;
  e.calendarID = m.calendar;
  // Deliberately unlike the colours in calendars(), so a hit shows whether its colour came from
  // the calendar or fell back to the event.
  e.color = "#EVENT";
  e.status = m.status;
  e.source = ZelCore::CalendarSource::googleCalendar("ann@x.com");
  e.startDate = now.addingTimeInterval(m.startsIn);
  e.endDate = e.startDate.addingTimeInterval(m.length);
  return e;
}

// One visible and one hidden calendar of the same account. Events filed under another identifier
// stand for a calendar that is missing from the list, which the search treats differently from a
// hidden one.
Platform::IdentifiedArray<ZelCore::UserCalendar> calendars() {
  ZelCore::UserCalendar work(ZelCore::AccessRole::owner, "#112233", "work", "Work",
                             ZelCore::CalendarSource::googleCalendar("ann@x.com"));
  ZelCore::UserCalendar hidden(ZelCore::AccessRole::owner, "#445566", "hidden", "Hidden",
                               ZelCore::CalendarSource::googleCalendar("ann@x.com"));
  hidden.isVisible = false;
  return Platform::IdentifiedArray<ZelCore::UserCalendar>{work, hidden};
}

// The widest request: all-day events included, no date bounds, hidden calendars allowed. A test
// using it therefore sees the effect of the text and the limit alone.
EventSearchOptions request(std::string query, std::int64_t limit = 50) {
  return EventSearchOptions(std::move(query), true, limit, std::nullopt, std::nullopt, false);
}

// Keeps the order of the hits, so comparing the result with a list checks the ranking as well as
// which events were found.
std::vector<std::string> idsOf(const std::vector<EventSearchHit>& hits) {
  std::vector<std::string> ids;
  for (const auto& hit : hits) ids.push_back(hit.id);
  return ids;
}

// Passes the moment and the locale explicitly. Matching and title order then do not depend on the
// settings of the machine that runs the tests.
std::vector<EventSearchHit> search(const std::vector<Event>& events, const EventSearchOptions& options) {
  return EventUtils::searchEvents(events, calendars(), options, now, english);
}

// A query is cut at blanks, punctuation, symbols and emoji, lower-cased and composed. The terms
// form a list and not a set, so "x y x" keeps three entries, and a query of separators alone gives
// no terms, which the search treats as matching everything.
TEST(EventSearch, QueriesSplitIntoComposedLowerCaseTerms) {
  struct Row {
    const char* name;
    std::string query;
    std::vector<std::string> terms;
  };
  // Combining marks are not separators. "e" plus U+0301 has a composed form and becomes one
  // character, while "q" plus U+0303 has none and must stay together as typed, not split into "q"
  // and "x".
  const std::vector<Row> rows{
      {"punctuation and blanks", "  Team-Sync! \n", {"team", "sync"}},
      {"apostrophes and digits", "O'Neil 2pm", {"o", "neil", "2pm"}},
      {"underscores, symbols and emoji", "a_b+c\U0001F600d", {"a", "b", "c", "d"}},
      {"repeats stay in order", "x y x", {"x", "y", "x"}},
      {"separators only", " -!- ", {}},
      {"empty", "", {}},
      {"a decomposed accent is composed", "Cafe\u0301", {"caf\u00e9"}},
      {"a combining mark stays in its term", "q\u0303x", {"q\u0303x"}},
      {"letters of other scripts", "会議 Ärger", {"会議", "ärger"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventUtils::searchTerms(row.query), row.terms);
  }
}

// A score is a sum of independent parts, so each row varies one part and keeps the rest known.
// Rows with no terms isolate time and kind; the "lowest" and "highest" rows show the parts adding
// up at both ends.
TEST(EventSearch, ScoresAddTextTimeKindAndCancellation) {
  struct Row {
    const char* name;
    Made made;
    std::vector<std::string> terms;
    double score;
  };
  // Title: 8 for equal, 6 for a prefix, 4 for contained; notes and location add 1 each. Time: 4
  // from now back to just under a day ago, then 3, then 2 from three days, and 0.5 at a full week;
  // 1 when ahead by less than a day, -2 at a day. Timed adds 0.5, all-day takes 0.5, cancelled
  // takes 4. The highest row is 8 + 1 + 1 + 4 + 0.5 = 14.5, the lowest -2 - 0.5 - 4 = -6.5.
  const std::vector<Row> rows{
      {"title equals the term, in two hours", {.id = "a", .title = "Standup", .startsIn = 7200}, {"standup"}, 9.5},
      {"title begins with the term", {.id = "a", .title = "Standup", .startsIn = 7200}, {"stand"}, 7.5},
      {"title holds the term", {.id = "a", .title = "Daily standup", .startsIn = 7200}, {"stand"}, 5.5},
      {"notes and location count one each",
       {.id = "a", .title = "Daily", .startsIn = 7200, .notes = "the Standup", .location = "standup room"}, {"stand"}, 3.5},
      {"no terms: time and kind alone", {.id = "a", .title = "Daily", .startsIn = 7200}, {}, 1.5},
      {"starts now", {.id = "a", .title = "x", .startsIn = 0}, {}, 4.5},
      {"started a second less than a day ago", {.id = "a", .title = "x", .startsIn = -86399}, {}, 4.5},
      {"started exactly a day ago", {.id = "a", .title = "x", .startsIn = -86400}, {}, 3.5},
      {"started exactly three days ago", {.id = "a", .title = "x", .startsIn = -259200}, {}, 2.5},
      {"started a week ago less a second", {.id = "a", .title = "x", .startsIn = -604799}, {}, 2.5},
      {"started exactly a week ago", {.id = "a", .title = "x", .startsIn = -604800}, {}, 1.0},
      {"starts in a second", {.id = "a", .title = "x", .startsIn = 1}, {}, 1.5},
      {"starts exactly a day from now", {.id = "a", .title = "x", .startsIn = 86400}, {}, -1.5},
      {"all-day", {.id = "a", .title = "x", .startsIn = 0, .allDay = true}, {}, 3.5},
      {"cancelled", {.id = "a", .title = "x", .startsIn = 0, .status = ZelCore::EventStatus::cancelled}, {}, 0.5},
      {"lowest", {.id = "a", .title = "x", .startsIn = 86400, .allDay = true, .status = ZelCore::EventStatus::cancelled}, {}, -6.5},
      {"highest", {.id = "a", .title = "x", .startsIn = 0, .notes = "x", .location = "x"}, {"x"}, 14.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Exact comparison of doubles works here because the expected sums are multiples of 0.5, which
    // binary floating point holds without rounding. A weight such as 0.1 would need a tolerance.
    EXPECT_EQ(EventUtils::scoreEvent(event(row.made), row.terms, now), row.score);
  }
}

TEST(EventSearch, MatchesAreCaseInsensitiveAndFindDecomposedAccents) {
  // Both accented titles begin with the query and score the same, so their start times settle the
  // order: 3600 seconds away comes before 7200. The plain one is nearest of all and would lead the
  // list if it were matched by mistake.
  const std::vector<Event> events{event({.id = "precomposed", .title = "Caf\u00e9 meeting"}),
                                  event({.id = "decomposed", .title = "Cafe\u0301 later", .startsIn = 7200}),
                                  event({.id = "plain", .title = "Cafe", .startsIn = 100})};
  EXPECT_EQ(idsOf(search(events, request("CAF\u00c9"))), (std::vector<std::string>{"precomposed", "decomposed"}));
  EXPECT_EQ(idsOf(search(events, request("cafe\u0301"))), (std::vector<std::string>{"precomposed", "decomposed"}));
  // Accents count: a plain "e" does not find an "é".
  EXPECT_EQ(idsOf(search(events, request("cafe"))), (std::vector<std::string>{"plain"}));
}

// Compares a whole hit field by field, then looks at the cases where a field has to be derived: a
// calendar that is not listed, a recurring event known by its rule or by its series, and the match
// flags.
TEST(EventSearch, HitsCarryTheEventTheirCalendarAndWhereTheyMatched) {
  // The fallback calendar title is a localised text, so the English catalogue has to be loaded
  // before the search builds its hits.
  loadEnglishStrings();
  Event series = event({.id = "s", .title = "Weekly sync", .notes = "agenda", .location = "Room 1"});
  series.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY"};
  series.url = "https://meet.google.com/abc";
  series.tags = {"team"};
  series.status = ZelCore::EventStatus::tentative;
  // Matches in the notes alone and belongs to an unlisted calendar. It has no rule of its own; the
  // series identifier is what makes it recurring. With 1 + 1 + 0.5 = 2.5 it ranks behind the
  // series at 7.5.
  Event occurrence = event({.id = "o", .title = "Other", .notes = "weekly notes", .calendar = "gone"});
  occurrence.recurringEventId = "series";
  // Its location, rule list and series identifier are all present but empty. Present-but-empty
  // must behave like absent: the event is not recurring, and the location gives no match.
  Event empty = event({.id = "e", .title = "Plain", .location = "", .calendar = "gone"});
  empty.recurrence = std::vector<std::string>{};
  empty.recurringEventId = "";

  const auto hits = search({series, occurrence}, request("weekly"));
  ASSERT_EQ(hits.size(), 2U);
  const EventSearchHit& first = hits[0];
  // The title begins with "weekly", hence 6 for the prefix, 1 for a start within the next day and
  // 0.5 for a timed event. The colour is that of the listed calendar and not the event's "#EVENT".
  EXPECT_EQ(first, (EventSearchHit{.id = "s", .eventID = "s@uid", .title = "Weekly sync", .notes = "agenda",
                                   .location = "Room 1", .isRecurring = true, .isAllDay = false,
                                   .startDate = series.startDate, .endDate = series.endDate,
                                   .url = "https://meet.google.com/abc", .calendarID = "work",
                                   .calendarTitle = "Work", .calendarColor = "#112233", .tags = {"team"},
                                   .status = ZelCore::EventStatus::tentative, .score = 6 + 1 + 0.5,
                                   .matchedInTitle = true, .matchedInNotes = false, .matchedInLocation = false}));
  // A calendar missing from the list: the catalogue's "Calendar" and the event's own colour.
  EXPECT_EQ(hits[1].calendarTitle, "Calendar");
  EXPECT_EQ(hits[1].calendarColor, "#EVENT");
  EXPECT_TRUE(hits[1].isRecurring);
  EXPECT_FALSE(hits[1].matchedInTitle);
  EXPECT_TRUE(hits[1].matchedInNotes);

  // Without terms every flag is set, the location's too where there is none.
  const auto all = search({empty}, request(" - "));
  ASSERT_EQ(all.size(), 1U);
  EXPECT_TRUE(all[0].matchedInTitle && all[0].matchedInNotes && all[0].matchedInLocation);
  EXPECT_FALSE(all[0].isRecurring);
  // An empty location is never searched.
  EXPECT_TRUE(search({empty}, request("room")).empty());
}

// The four titles equal the query apart from case, so text cannot separate them. The three timed
// ones score 8 + 1 + 0.5 = 9.5 and keep their input order, and a row's expected list changes only
// through the filter it sets.
TEST(EventSearch, FiltersAllDayDatesAndHiddenCalendars) {
  const Date start = now.addingTimeInterval(3600);  // the default event's start
  const Date end = start.addingTimeInterval(1800);
  const std::vector<Event> events{event({.id = "timed", .title = "Review"}),
                                  event({.id = "allday", .title = "review", .allDay = true}),
                                  event({.id = "hidden", .title = "Review", .calendar = "hidden"}),
                                  event({.id = "unlisted", .title = "Review", .calendar = "gone"})};
  struct Row {
    const char* name;
    EventSearchOptions options;
    std::vector<std::string> ids;
  };
  // The query and the limit are fixed here, so a row names just the bounds and, where needed, the
  // two switches for all-day events and visible calendars.
  const auto window = [](std::optional<Date> from, std::optional<Date> to, bool allDay = true, bool visible = false) {
    return EventSearchOptions("review", allDay, 50, from, to, visible);
  };
  // The timed events run from 13:00 to 13:30 UTC and both ends of a window are inclusive: a window
  // opening at 13:30 still finds them, one opening a second later does not. A single bound counts
  // as one instant. A hidden calendar is dropped on request, but an unlisted one is not known to
  // be hidden and passes.
  const std::vector<Row> rows{
      // The all-day one scores a point less than the timed ones.
      {"everything", window(std::nullopt, std::nullopt), {"timed", "hidden", "unlisted", "allday"}},
      {"no all-day events, even one whose title is the query", window(std::nullopt, std::nullopt, false),
       {"timed", "hidden", "unlisted"}},
      {"visible calendars only; an unlisted calendar passes", window(std::nullopt, std::nullopt, true, true),
       {"timed", "unlisted", "allday"}},
      {"a start alone is an instant the event covers", window(start.addingTimeInterval(60), std::nullopt),
       {"timed", "hidden", "unlisted", "allday"}},
      {"an end alone too", window(std::nullopt, end), {"timed", "hidden", "unlisted", "allday"}},
      {"ending exactly at the window's start passes", window(end, end.addingTimeInterval(10)),
       {"timed", "hidden", "unlisted", "allday"}},
      {"starting exactly at the window's end passes", window(now, start), {"timed", "hidden", "unlisted", "allday"}},
      // The all-day one covers its whole day, which both windows are on.
      {"a window after the events", window(end.addingTimeInterval(1), std::nullopt), {"allday"}},
      {"a window before the events", window(now, start.addingTimeInterval(-1)), {"allday"}},
      {"an inverted window does not fail", window(end, start), {"timed", "hidden", "unlisted", "allday"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(idsOf(search(events, row.options)), row.ids);
  }
}

TEST(EventSearch, OrderIsScoreThenNearnessThenTitleThenInput) {
  // "near" and "far" tie at 9.5, so distance from now decides. "alpha" and "Beta2" tie at 8.5 and
  // are both 3000 seconds away, so the title decides. "alpha2" and "alpha3" differ only in letter
  // case and keep their input order, ahead of "Beta", which a comparison by raw bytes would not
  // give.
  const std::vector<Event> events{
      event({.id = "far", .title = "Plan", .startsIn = 5000}),
      event({.id = "Beta", .title = "Beta plan", .startsIn = 3000}),
      event({.id = "alpha", .title = "alpha plan", .startsIn = -3000}),  // past: +4, ahead: +1
      event({.id = "near", .title = "Plan", .startsIn = 1000}),
      event({.id = "alpha2", .title = "alpha plan", .startsIn = 3000}),
      event({.id = "Beta2", .title = "beta plan", .startsIn = -3000}),
      event({.id = "alpha3", .title = "Alpha plan", .startsIn = 3000}),
  };
  // Title equals: 8 + 1 + 0.5; holds: 4 + 4 + 0.5 for the past ones and 4 + 1 + 0.5 ahead.
  EXPECT_EQ(idsOf(search(events, request("plan"))),
            (std::vector<std::string>{"near", "far", "alpha", "Beta2", "alpha2", "alpha3", "Beta"}));
  // The limit cuts the list after sorting. The three kept are the best three, not the first three
  // in the input.
  EXPECT_EQ(idsOf(search(events, request("plan", 3))), (std::vector<std::string>{"near", "far", "alpha"}));
  auto belowOne = request("plan");
  // Writing the field directly bypasses the clamping done by the constructor, so the search itself
  // has to cope with a limit of zero and returns no hits.
  belowOne.limit = 0;  // set after construction
  EXPECT_TRUE(search(events, belowOne).empty());
}

// Limits below 1 become 1 and limits above 100 become 100, in the plain constructor and in the day
// form alike. The boundary values 1 and 100 pass unchanged.
TEST(EventSearch, BothInitialisersKeepTheLimitWithinOneToAHundred) {
  for (const auto& [given, kept] : std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}, {-7, 1}, {1, 1}, {100, 100}, {101, 100}, {500, 100}}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(EventSearchOptions("q", true, given, std::nullopt, std::nullopt, false).limit, kept);
    EXPECT_EQ(EventSearchOptions::forDay("q", true, given, std::nullopt, false).limit, kept);
  }
  const auto three = search({event({.id = "a", .title = "x"}), event({.id = "b", .title = "x"}), event({.id = "c", .title = "x"})},
                            request("x", 50));
  EXPECT_EQ(three.size(), 3U);
}

TEST(EventSearch, TheDayFormRunsFromMidnightTo235959InTheCalendar) {
  // One moment, different local days: 12:00 UTC on 10 March is already 02:00 on the 11th in
  // Kiritimati. The bounds must follow the calendar passed in and not the UTC day.
  for (const char* zone : {"Europe/Berlin", "America/Los_Angeles", "Pacific/Kiritimati"}) {
    SCOPED_TRACE(zone);
    const Platform::Calendar calendar(*Platform::TimeZone::fromIdentifier(zone), english);
    const auto options = EventSearchOptions::forDay("q", false, 10, now, true, calendar);
    ASSERT_TRUE(options.dateIntervalStart && options.dateIntervalEnd);
    EXPECT_EQ(*options.dateIntervalStart, calendar.startOfDay(now));
    EXPECT_EQ(calendar.component(Platform::Calendar::Component::hour, *options.dateIntervalEnd), 23);
    EXPECT_EQ(calendar.component(Platform::Calendar::Component::second, *options.dateIntervalEnd), 59);
    // 24 hours less one second. This holds because none of the three zones changes its clock on
    // the day tested; a day with a change would be an hour shorter or longer.
    EXPECT_EQ(options.dateIntervalEnd->timeIntervalSince(*options.dateIntervalStart), 86399);
    EXPECT_FALSE(options.includeAllDay);
    EXPECT_TRUE(options.visibleCalendarsOnly);
  }
  const auto allDates = EventSearchOptions::forDay("q", true, 10, std::nullopt, false);
  EXPECT_EQ(allDates.dateIntervalStart, std::nullopt);
  EXPECT_EQ(allDates.dateIntervalEnd, std::nullopt);
}

TEST(EventSearch, WithoutAGivenMomentNowIsTheDateDependency) {
  const std::vector<Event> events{event({.id = "soon", .title = "x", .startsIn = 10}),
                                  event({.id = "past", .title = "x", .startsIn = -10})};
  // The override lasts for the duration of the closure, so the calls without an explicit moment
  // are made inside it. The past event then scores 8 + 4 + 0.5 = 12.5 and the coming one 8 + 1 +
  // 0.5 = 9.5.
  Platform::withDependencies([](Platform::DependencyValues& d) { d.set<Platform::DateKey>(Platform::DateGenerator::constant(now)); },
                             [&] {
                               const auto hits = EventUtils::searchEvents(events, calendars(), request("x"));
                               EXPECT_EQ(idsOf(hits), (std::vector<std::string>{"past", "soon"}));
                               EXPECT_EQ(EventUtils::scoreEvent(events[1], {"x"}), 8 + 4 + 0.5);
                             });
}

TEST(EventSearch, HitsRoundTripThroughJsonInBothDateForms) {
  // The end lies half a second off a whole second on purpose: the numeric date form must bring the
  // fraction back unchanged.
  EventSearchHit hit{.id = "s", .eventID = "u", .title = "Sync", .notes = "n", .location = "Room",
                     .isRecurring = true, .isAllDay = false, .startDate = now, .endDate = now.addingTimeInterval(90.5),
                     .url = "https://zoom.us/j/1", .calendarID = "work", .calendarTitle = "Work",
                     .calendarColor = "#112233", .tags = {"a", "b"}, .status = ZelCore::EventStatus::cancelled,
                     .score = -1.5, .matchedInTitle = true, .matchedInNotes = false, .matchedInLocation = true};
  const auto json = hit.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // The keys are compared in sequence, so this also fixes their order, which is that of the
  // struct's fields. Adding a field to the hit means extending this list in the same place.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "eventID", "title", "notes", "location", "isRecurring", "isAllDay",
                                            "startDate", "endDate", "url", "calendarID", "calendarTitle",
                                            "calendarColor", "tags", "status", "score", "matchedInTitle",
                                            "matchedInNotes", "matchedInLocation"}));
  EXPECT_EQ(json["startDate"], now.timeIntervalSinceReferenceDate());
  EXPECT_EQ(json["status"], "cancelled");
  EXPECT_EQ(EventSearchHit::decode(json), hit);

  const auto iso = hit.toJson(Platform::JsonDateForm::iso8601);
  EXPECT_EQ(iso["startDate"], "2026-03-10T12:00:00Z");
  EventSearchHit whole = hit;
  whole.endDate = now.addingTimeInterval(90);  // ISO 8601 text keeps whole seconds
  EXPECT_EQ(EventSearchHit::decode(whole.toJson(Platform::JsonDateForm::iso8601), Platform::JsonDateForm::iso8601), whole);

  // An absent optional is left out of the object altogether, not written as null, and reading the
  // object back gives an absent value again.
  EventSearchHit bare = hit;
  bare.location.reset();
  bare.url.reset();
  const auto bareJson = bare.toJson();
  EXPECT_FALSE(bareJson.contains("location"));
  EXPECT_FALSE(bareJson.contains("url"));
  EXPECT_EQ(EventSearchHit::decode(bareJson), bare);

  // One key at a time is removed from a document that is otherwise complete, so the exception can
  // come from that key alone.
  for (const char* required : {"eventID", "isRecurring", "endDate", "tags", "status", "matchedInTitle"}) {
    SCOPED_TRACE(required);
    auto missing = json;
    missing.erase(required);
    EXPECT_THROW(EventSearchHit::decode(missing), Platform::JsonError);
  }
  // An unknown status is an error here and is not replaced by a default, since a hit reads back
  // JSON in its own form.
  auto unknownStatus = json;
  unknownStatus["status"] = "postponed";
  EXPECT_THROW(EventSearchHit::decode(unknownStatus), Platform::JsonError);
}

// Events of mixed texts for the index: accents, CJK, meeting links, series and all-day ones.
std::vector<Event> mixedEvents() {
  // Twelve titles and six notes: because six divides twelve, a given title always meets the same
  // notes. Sixty events are enough for each title to meet each remainder of i % 5 once.
  const std::vector<std::string> titles{"Weekly sync",   "weekly Sync-up", "Café with Ana", "Cafe\u0301 review",
                                        "Zoom training", "会議 weekly",    "Sync",          "Standup",
                                        "zoo visit",     "Ärger löschen",  "Weekly",        "Lunch"};
  const std::vector<std::string> notes{"", "join https://zoom.us/j/1", "agenda: weekly sync notes", "café au lait",
                                       "Zoom", "会議室"};
  std::vector<Event> events;
  for (int i = 0; i < 60; ++i) {
    // Starts run from -120000 to 120000 seconds in steps of 40000, so they fall on both sides of
    // now and of the one-day score boundary at 86400. The test for "hidden" comes first, so 0 and
    // 45 are hidden although 9 divides them.
    Made m{.id = "e" + std::to_string(i),
           .title = titles[static_cast<std::size_t>(i) % titles.size()],
           .startsIn = (i % 7 - 3) * 40'000.0,
           .notes = notes[static_cast<std::size_t>(i) % notes.size()],
           .location = i % 3 == 0 ? std::optional<std::string>("Zoom room " + std::to_string(i % 5)) : std::nullopt,
           .allDay = i % 11 == 0,
           .calendar = i % 5 == 0 ? "hidden" : (i % 9 == 0 ? "gone" : "work"),
           .status = i % 13 == 0 ? ZelCore::EventStatus::cancelled : ZelCore::EventStatus::confirmed};
    events.push_back(event(m));
  }
  return events;
}

// The texts a search field passes through when a query is typed and then deleted again: "zoom"
// gives z, zo, zoo, zoom, zoo, zo, z. The query must not be empty, because the way back starts one
// step before the last.
std::vector<std::string> typedAndDeleted(const std::string& query) {
  std::vector<std::string> steps;
  for (std::size_t i = 1; i <= query.size(); ++i) {
    // Only whole characters are typed.
    if (i < query.size() && (static_cast<unsigned char>(query[i]) & 0xC0) == 0x80) continue;
    steps.push_back(query.substr(0, i));
  }
  std::vector<std::string> all = steps;
  for (auto it = steps.rbegin() + 1; it != steps.rend(); ++it) all.push_back(*it);
  return all;
}

TEST(EventSearchIndex, GivesTheHitsOfTheSearchAtEveryKeystroke) {
  const auto events = std::make_shared<const std::vector<Event>>(mixedEvents());
  const auto lists = calendars();
  EventSearchIndex index;
  // Prepared once and then kept for all variants and queries. What the index remembers from one
  // keystroke is thus carried into the next, including shorter queries and changed options, where
  // reusing the last matches would lose hits.
  index.prepare(events);
  struct Options {
    const char* name;
    bool allDay;
    std::int64_t limit;
    std::optional<Date> from;
    bool visible;
  };
  // A limit of 3 matters for narrowing: if the next keystroke started from the three hits returned
  // and not from all matches, hits that move up later would be missing.
  const std::vector<Options> variants{{"everything", true, 50, std::nullopt, false},
                                      {"few, timed, visible", false, 3, std::nullopt, true},
                                      {"from now on", true, 100, now, false}};
  for (const Options& variant : variants) {
    for (const std::string query : {"weekly sync", "zoom", "caf\u00e9", "cafe\u0301", "Team-Sync!", "会議 w", "  z "}) {
      for (const std::string& typed : typedAndDeleted(query)) {
        SCOPED_TRACE(std::string(variant.name) + " / " + typed);
        const EventSearchOptions options(typed, variant.allDay, variant.limit, variant.from, std::nullopt, variant.visible);
        EXPECT_EQ(index.search(*events, lists, options, now, english),
                  EventUtils::searchEvents(*events, lists, options, now, english));
      }
    }
  }
  // A list that is not the prepared one is searched plainly, with the same hits.
  const std::vector<Event> copy = *events;
  EXPECT_EQ(index.search(copy, lists, request("sync"), now, english),
            EventUtils::searchEvents(copy, lists, request("sync"), now, english));
}

TEST(EventSearchIndex, ANewVersionOrChangedCalendarsNeverReuseOlderMatches) {
  auto list = mixedEvents();
  const auto first = std::make_shared<const std::vector<Event>>(list);
  EventSearchIndex index;
  index.prepare(first);
  const std::size_t folded = index.foldedTexts();
  index.prepare(first);  // the same version is not folded again
  EXPECT_EQ(index.foldedTexts(), folded);
  auto lists = calendars();
  // Leaves the matches of "lunc" behind in the index. "lunch", asked next, extends that term, so
  // only the new version of the list stops the index from narrowing the old matches.
  EXPECT_EQ(idsOf(index.search(*first, lists, request("lunc"), now, english)),
            idsOf(EventUtils::searchEvents(*first, lists, request("lunc"), now, english)));

  // Event 3 had no "lunc" in its title, notes or location before, so it cannot be among the
  // remembered matches. Editing the local list does not touch the first version, which is a copy.
  list[3].title = "Lunch with Bo";
  const auto second = std::make_shared<const std::vector<Event>>(list);
  index.prepare(second);
  EXPECT_GT(index.foldedTexts(), folded);
  const auto hits = index.search(*second, lists, request("lunch"), now, english);
  EXPECT_EQ(hits, EventUtils::searchEvents(*second, lists, request("lunch"), now, english));
  const auto ids = idsOf(hits);
  // Equality with the plain search would also hold if both missed the event, so its presence is
  // checked separately.
  EXPECT_NE(std::find(ids.begin(), ids.end(), "e3"), ids.end());

  // Hiding a calendar between keystrokes.
  const EventSearchOptions visible("lun", true, 50, std::nullopt, std::nullopt, true);
  // The result is ignored; the call is there to make the index remember matches while "work" is
  // still visible. The next query extends the term, yet must drop the events of the calendar
  // hidden in between.
  index.search(*second, lists, visible, now, english);
  lists.findMutable("work")->isVisible = false;
  const EventSearchOptions longer("lunch", true, 50, std::nullopt, std::nullopt, true);
  EXPECT_EQ(index.search(*second, lists, longer, now, english),
            EventUtils::searchEvents(*second, lists, longer, now, english));
}

TEST(EventSearchIndex, NarrowsOnlyWhenTheLastTermIsExtended) {
  struct Row {
    std::vector<std::string> last, next;
    bool narrows;
  };
  const std::vector<Row> rows{{{}, {"a"}, true},           {{"we"}, {"wee"}, true},
                              {{"week"}, {"week"}, true},  {{"weekly"}, {"weekly", "s"}, false},
                              {{"a", "b"}, {"a", "bc"}, true}, {{"a", "b"}, {"ab", "b"}, false},
                              {{"cafe"}, {"caf\u00e9"}, false}};
  for (const Row& row : rows) {
    EXPECT_EQ(EventSearchIndex::narrows(row.last, row.next), row.narrows);
  }
}

TEST(EventSearchIndex, KeepsTheJoinedListOfOneRevision) {
  EventSearchIndex index;
  const auto joined = std::make_shared<const std::vector<Event>>(mixedEvents());
  EXPECT_EQ(index.joinedEvents(7), nullptr);
  index.keepJoinedEvents(7, joined);
  // Compares pointers: the index hands back the very list it was given. Another revision number
  // gives null, as does the same number once the list is forgotten.
  EXPECT_EQ(index.joinedEvents(7), joined);
  EXPECT_EQ(index.joinedEvents(8), nullptr);
  EXPECT_EQ(index.search(*joined, calendars(), request("zoom"), now, english),
            EventUtils::searchEvents(*joined, calendars(), request("zoom"), now, english));
  index.forgetJoinedEvents();
  EXPECT_EQ(index.joinedEvents(7), nullptr);
}


// An all-day event is on its own days in every zone, its end day excluded: the day after a
// Google all-day event (stored as noon UTC anchors) and the day after a local one (local
// midnights) find neither, through the window test, the search and the planner's search index.
TEST(EventSearch, AllDayEventsMatchADayWindowByTheirOwnDays) {
  struct Row {
    const char* zone;
    Platform::CivilDate window;
    bool found;
  };
  const Platform::CivilDate day{2026, 3, 9};
  const std::vector<Row> rows{
      {"UTC", {2026, 3, 9}, true},           {"UTC", {2026, 3, 10}, false},
      {"UTC", {2026, 3, 8}, false},          {"America/New_York", {2026, 3, 9}, true},
      {"America/New_York", {2026, 3, 10}, false}, {"America/New_York", {2026, 3, 8}, false},
      {"Europe/Berlin", {2026, 3, 9}, true}, {"Europe/Berlin", {2026, 3, 10}, false},
      {"Europe/Berlin", {2026, 3, 8}, false}, {"Pacific/Auckland", {2026, 3, 9}, true},
      {"Pacific/Auckland", {2026, 3, 10}, false}, {"Pacific/Auckland", {2026, 3, 8}, false},
  };
  for (const Row& row : rows) {
    const auto zone = Platform::TimeZone::fromIdentifier(row.zone).value();
    // Must come before Calendar::current(), which takes its zone from the process default. The
    // window test is given no zone either.
    Platform::TimeZone::setProcessDefault(zone);
    const auto calendar = Platform::Calendar::current();
    // Noon lies well inside the day whatever the zone, so the day form and startOfDay() both
    // resolve to the intended date.
    const auto localNoon = [&](Platform::CivilDate date) {
      Platform::DateComponents parts;
      parts.year = date.year;
      parts.month = date.month;
      parts.day = date.day;
      parts.hour = 12;
      return calendar.dateFrom(parts).value();
    };
    auto google = event({.id = "g", .title = "Birthday", .allDay = true});
    // Noon UTC on 9 March is already 01:00 on the 10th in Auckland. Compared as a plain instant,
    // the event would be found on the wrong day there.
    google.startDate = EventUtils::allDayAnchor(day);
    google.endDate = EventUtils::allDayAnchor({2026, 3, 10});
    auto local = event({.id = "l", .title = "Holiday", .allDay = true});
    local.source = ZelCore::CalendarSource::appleCalendar();
    local.startDate = calendar.startOfDay(localNoon(day));
    local.endDate = calendar.startOfDay(localNoon({2026, 3, 10}));
    const auto events = std::make_shared<const std::vector<Event>>(std::vector<Event>{google, local});
    // The empty query has no terms and so matches any text, which leaves the date window as the
    // sole reason for an event to be found or not.
    const auto options = EventSearchOptions::forDay("", true, 50, localNoon(row.window), false, calendar);
    EventSearchIndex index;
    index.prepare(events);
    for (const auto& e : *events) {
      SCOPED_TRACE(std::string(row.zone) + " " + std::to_string(row.window.day) + " " + e.title);
      EXPECT_EQ(EventUtils::matchesDateInterval(e, options), row.found);
      const auto hits = EventUtils::searchEvents(*events, calendars(), options, now, english);
      const auto planner = index.search(*events, calendars(), options, now, english);
      const auto holds = [&](const std::vector<EventSearchHit>& list) {
        return std::any_of(list.begin(), list.end(), [&](const EventSearchHit& hit) { return hit.id == e.id; });
      };
      EXPECT_EQ(holds(hits), row.found) << "the search";
      EXPECT_EQ(holds(planner), row.found) << "the planner's search";
    }
  }
  // The default zone belongs to the whole process; left set, it would leak into the tests that run
  // afterwards.
  Platform::TimeZone::setProcessDefault(std::nullopt);
}

}  // namespace
}  // namespace Vorna::EventSearchTesting
