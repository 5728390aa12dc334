/*
 * Checks the search functions on plain values, with no store and no clock. Most tests are tables
 * of named rows run through one loop, with SCOPED_TRACE naming the row that failed. They follow a
 * search from the inside out: marking and cutting text, ordering and merging suggestions, turning
 * task and event hits into suggestions, building the whole list from a raw query, and resolving
 * the event that was chosen. Where a function calls the task or event search, lambdas replace it
 * and return fixed hits, so the test covers the conversion around the search.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/Sources/Search/LocalSearch.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using LocalSearch::highlightMatches;
using LocalSearch::matchSnippet;
using LocalSearch::suggestionOrder;

const Platform::Date searchDate(750'000'000);
const Platform::Locale usEnglish("en_US");
constexpr double day = 86'400;

// The text with every highlighted run in brackets.
std::string bracketed(const HighlightedText& h) {
  // Ranges are byte offsets into text and must come in ascending order without overlap, since each
  // piece starts where the last run ended. For "Ab ab" with runs at 0 and 3, both 2 long, it
  // builds "[Ab]" and then " [ab]".
  std::string out;
  std::size_t at = 0;
  for (const auto& r : h.ranges) {
    EXPECT_LE(r.start + r.length, h.text.size());
    out += h.text.substr(at, r.start - at) + "[" + h.text.substr(r.start, r.length) + "]";
    at = r.start + r.length;
  }
  // Clamped because substr throws when it starts past the end, which a run reaching too far would
  // cause.
  return out + h.text.substr(std::min(at, h.text.size()));
}

TEST(LocalSearch, HighlightsEveryOccurrenceOnWholeCharactersOfTheText) {
  struct Row {
    const char* name;
    std::string text;
    std::string query;
    std::string expected;
  };
  // In "aaa" the first hit takes bytes 0 and 1, and the search goes on at 2, where one letter is
  // too few. In "İİ x" the x is at byte 5, but at byte 7 of the lowered text, so offsets must fit
  // the original. "STRASSE" misses "Straße" because lowering keeps ß and does not make it ss. The
  // first flag row asks for the second half of one flag and the first half of the next: the bytes
  // are there, but a run would cut both characters.
  const std::vector<Row> rows{
      {"case ignored", "Buy MILK and milk", "milk", "Buy [MILK] and [milk]"},
      {"twice, once in capitals", "Ab ab", "ab", "[Ab] [ab]"},
      {"occurrences never overlap", "aaa", "aa", "[aa]a"},
      {"two words apart mark nothing", "pay the rent", "pay rent", "pay the rent"},
      {"an empty query marks nothing", "pay", "", "pay"},
      {"the whole query is the pattern", "pay rent", "pay rent", "[pay rent]"},
      // Lowering İ gives i and a combining dot: three bytes for two, and the run still lands on x.
      {"lowering that lengthens", "İİ x", "X", "İİ [x]"},
      {"a capital that lowers to two code points", "İstanbul", "istanbul", "İstanbul"},
      {"the same capital in the query", "İstanbul trip", "İST", "[İst]anbul trip"},
      {"ß", "Straße", "STRASSE", "Straße"},
      {"ß typed", "Die Straße", "straße", "Die [Straße]"},
      {"a decomposed accent in the text", "Cafe\u0301 noir", "CAFÉ", "[Cafe\u0301] noir"},
      {"a letter whose accent follows", "cafe\u0301", "cafe", "cafe\u0301"},
      {"a flag is never split", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", "\U0001F1EA\U0001F1EB",
       "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"},
      {"a whole flag", "go \U0001F1EB\U0001F1F7!", "\U0001F1EB\U0001F1F7", "go [\U0001F1EB\U0001F1F7]!"},
      {"CJK", "会议报告会议", "会议", "[会议]报告[会议]"},
      {"Greek final sigma", "ΟΔΟΣ", "οδος", "[ΟΔΟΣ]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const HighlightedText h = highlightMatches(row.text, row.query);
    // The text comes back as given, not lowered, since the ranges index into it.
    EXPECT_EQ(h.text, row.text);
    EXPECT_EQ(bracketed(h), row.expected);
    // The boundaries must be sorted for binary_search and must include the end of the text: the
    // last run of "Buy MILK and milk" ends at byte 17, its size. The check catches runs that cut a
    // flag or part a letter from its accent.
    const auto boundaries = Platform::Text::graphemeBoundaries(row.text);
    for (const auto& r : h.ranges) {
      EXPECT_TRUE(std::binary_search(boundaries.begin(), boundaries.end(), r.start));
      EXPECT_TRUE(std::binary_search(boundaries.begin(), boundaries.end(), r.start + r.length));
    }
  }
}

TEST(LocalSearch, ASnippetKeepsTheRadiusInCharactersAroundTheFirstMatch) {
  const std::string before50(50, 'a');
  const std::string after47(47, 'b');
  // With a radius of 28 the cut keeps characters 22 to 80, counted from 0: 28 letters, the three
  // of the match and 28 more. That drops 22 in front and 19 behind, hence an ellipsis at each end.
  const std::string notes = before50 + "XYZ" + after47;  // 100 characters, the match after the first 50
  struct Row {
    const char* name;
    std::string text;
    std::string query;
    int radius;
    std::optional<std::string> expected;
  };
  // An ellipsis stands only on a side where something was cut. In "ab xyz cd xyz" with radius 2
  // the first match has "b " before and " c" after it, and both sides lose text. In the row with
  // characters of several bytes the two after the match reach the end, so only the front is
  // marked.
  const std::vector<Row> rows{
      {"both ends cut", notes, "xyz", 28,
       "\u2026" + std::string(28, 'a') + "XYZ" + std::string(28, 'b') + "\u2026"},
      {"a match at the start has no leading ellipsis", "XYZ" + after47, "xyz", 28, "XYZ" + std::string(28, 'b') + "\u2026"},
      {"a short text is whole", "pay the rent", "the", 28, "pay the rent"},
      {"no occurrence", notes, "qq", 28, std::nullopt},
      {"an empty query has none", notes, "", 28, std::nullopt},
      {"only the first occurrence counts", "ab xyz cd xyz", "xyz", 2, "\u2026b xyz c\u2026"},
      // Characters, not bytes: accents, a decomposed letter and a flag count one each.
      {"characters of several bytes", "éée\u0301\U0001F1E9\U0001F1EAxyz\U0001F1EB\U0001F1F7ü", "XYZ", 2,
       "\u2026e\u0301\U0001F1E9\U0001F1EAxyz\U0001F1EB\U0001F1F7ü"},
      {"a length-changing capital before the match", "İİİİ xyz", "xyz", 2, "\u2026İ xyz"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(matchSnippet(row.text, row.query, row.radius), row.expected);
  }
  // The snippet is highlighted as a text of its own.
  EXPECT_EQ(bracketed(*LocalSearch::highlightedSnippet(notes, "xyz")),
            "\u2026" + std::string(28, 'a') + "[XYZ]" + std::string(28, 'b') + "\u2026");
}

SearchSuggestion made(std::string title, double score, std::optional<Platform::Date> date = std::nullopt,
                      SearchSuggestion::Kind kind = SearchSuggestion::Kind::task) {
  SearchSuggestion s;
  // Built before title is moved from below. The suffix keeps a task and an event of the same title
  // apart.
  s.id = title + (kind == SearchSuggestion::Kind::task ? "-task" : "-event");
  s.kind = kind;
  s.title = std::move(title);
  s.score = score;
  s.date = date;
  return s;
}

std::vector<std::string> titles(const std::vector<SearchSuggestion>& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(s.title);
  return out;
}

TEST(LocalSearch, TheOrderIsScoreThenDatedThenNearestThenTitle) {
  // Comparing NaN with a number by > is false both ways, which would make it level with 1 and with
  // 5 at once. A sort needs an order without such contradictions, so the last rows of the table
  // fix where it ranks.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    SearchSuggestion a, b;
    // What the order must answer for (a, b) and for (b, a). Both false means a tie; both true
    // would be no order at all.
    bool aFirst, bFirst;
  };
  // Distance ignores direction: two days back is 172,800 seconds from searchDate and one day ahead
  // is 86,400, so the later date leads. "apple" before "Banana" shows that case is ignored, since
  // by bytes a capital B would come first.
  const std::vector<Row> rows{
      {"the higher score", made("b", 5), made("a", 3), true, false},
      {"a dated one before an undated one", made("b", 3), made("a", 3, searchDate), false, true},
      {"the nearer date, past or future", made("a", 3, searchDate.addingTimeInterval(-2 * day)),
       made("b", 3, searchDate.addingTimeInterval(day)), false, true},
      {"equal distances: the title", made("b", 3, searchDate.addingTimeInterval(-day)),
       made("a", 3, searchDate.addingTimeInterval(day)), false, true},
      {"undated: the title, ignoring case", made("apple", 3), made("Banana", 3), true, false},
      {"equal in everything", made("same", 3), made("same", 3), false, false},
      // A score that is not a number ranks after every number ...
      {"a number before a score that is none", made("z", 1), made("a", nan), true, false},
      // ... and is level with another such score, so the later keys decide.
      {"two scores that are none", made("b", nan), made("a", nan, searchDate), false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(suggestionOrder(row.a, row.b, searchDate, usEnglish), row.aFirst);
    EXPECT_EQ(suggestionOrder(row.b, row.a, searchDate, usEnglish), row.bFirst);
    EXPECT_FALSE(suggestionOrder(row.a, row.a, searchDate, usEnglish));
  }
  // Sorting a list with such scores gives every number first, best first.
  const auto merged = LocalSearch::mergeSuggestions(
      {made("n1", nan), made("three", 3), made("n2", nan, searchDate), made("five", 5), made("n3", nan)}, searchDate,
      usEnglish);
  // n2 leads the scores that are none because it has a date; n1 and n3 then go by title.
  EXPECT_THAT(titles(merged), ElementsAre("five", "three", "n2", "n1", "n3"));
}

TEST(LocalSearch, MergingKeepsTheBestFiftyAndListsEventsBeforeEqualTasks) {
  std::vector<SearchSuggestion> all;
  for (int i = 0; i < 40; ++i) all.push_back(made("event " + std::to_string(i), i, std::nullopt, SearchSuggestion::Kind::event));
  // The half points put task i between event i and event i + 1, so no two scores are equal. Of the
  // 70 entries the 20 that score below 10 must go: events 0 to 9 and tasks 0.5 to 9.5.
  for (int i = 0; i < 30; ++i) all.push_back(made("task " + std::to_string(i), i + 0.5));
  const auto merged = LocalSearch::mergeSuggestions(all, searchDate, usEnglish);
  ASSERT_EQ(merged.size(), 50U);
  EXPECT_EQ(merged.front().title, "event 39");
  // Events 39 to 30 lead; then tasks 29.5 to 10.5 and events 29 to 10 alternate.
  EXPECT_EQ(merged.back().title, "event 10");
  for (std::size_t i = 1; i < merged.size(); ++i) EXPECT_GE(merged[i - 1].score, merged[i].score);
  // Equal in everything: the input order stays.
  const auto tied = LocalSearch::mergeSuggestions(
      {made("same", 1, std::nullopt, SearchSuggestion::Kind::event), made("same", 1)}, searchDate, usEnglish);
  EXPECT_EQ(tied.front().kind, SearchSuggestion::Kind::event);
}

ZelCore::Event calendarEvent(std::string id, std::string eventID, Platform::Date start, std::string title = "Standup") {
  ZelCore::Event e;
  e.id = std::move(id);
  e.eventID = std::move(eventID);
  e.title = std::move(title);
  e.calendarID = "cal";
  e.source = ZelCore::CalendarSource::appleCalendar();
  e.startDate = start;
  e.endDate = start.addingTimeInterval(1800);
  return e;
}

TEST(LocalSearch, HitsBecomeSuggestions) {
  using TaskUtils::TaskSearchHit;
  TaskSearchHit task;
  task.id = "T";
  task.title = "Pay rent";
  task.notes = "before the fifth: pay by transfer";
  task.done = true;
  task.projectID = "P";
  task.projectTitle = "Home";
  task.projectIcon = "house";
  task.projectColor = "#112233";
  task.score = 4.5;
  task.matchedInTitle = true;
  task.matchedInNotes = true;
  const auto start = searchDate.addingTimeInterval(day);
  const auto deadline = searchDate.addingTimeInterval(2 * day);
  const auto reminder = searchDate.addingTimeInterval(3 * day);
  struct DateRow {
    const char* name;
    std::optional<Platform::Date> start, end, deadline, reminder, expected;
  };
  // In each row but the first the end carries the start's moment, one day ahead and so earlier
  // than the deadline at two days, yet it is not chosen.
  for (const DateRow& row : std::vector<DateRow>{{"the start", start, std::nullopt, deadline, reminder, start},
                                                 {"else the deadline", std::nullopt, start, deadline, reminder, deadline},
                                                 {"else the reminder", std::nullopt, start, std::nullopt, reminder, reminder},
                                                 {"an end alone dates nothing", std::nullopt, start, std::nullopt,
                                                  std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(row.name);
    TaskSearchHit hit = task;
    hit.startDate = row.start;
    hit.endDate = row.end;
    hit.deadline = row.deadline;
    hit.reminder = row.reminder;
    EXPECT_EQ(LocalSearch::suggestion(hit, "pay").date, row.expected);
  }
  const SearchSuggestion s = LocalSearch::suggestion(task, "pay");
  EXPECT_EQ(s.kind, SearchSuggestion::Kind::task);
  EXPECT_EQ(s.event, std::nullopt);
  EXPECT_TRUE(s.isDone);
  EXPECT_EQ(s.notes, task.notes);
  EXPECT_EQ((std::vector{s.sourceId, s.sourceName, s.sourceIconSystemName, s.sourceColorHex}),
            (std::vector<std::string>{"P", "Home", "house", "#112233"}));
  EXPECT_EQ(bracketed(s.highlightedTitle), "[Pay] rent");
  EXPECT_EQ(bracketed(*s.highlightedSnippet), "before the fifth: [pay] by transfer");
  // The notes still contain "pay"; the snippet goes by the flag on the hit, not by looking again.
  task.matchedInNotes = false;
  EXPECT_EQ(LocalSearch::suggestion(task, "pay").highlightedSnippet, std::nullopt);

  EventSearchHit hit{.id = "E",
                     .title = "Standup",
                     .notes = "daily standup notes",
                     .location = "Room standup",
                     .startDate = start,
                     .calendarID = "cal",
                     .calendarTitle = "Work",
                     .calendarColor = "#FF0000",
                     .score = 7,
                     .matchedInNotes = true,
                     .matchedInLocation = true};
  const auto e = calendarEvent("E", "ev", start);
  struct SnippetRow {
    const char* name;
    bool inNotes, inLocation;
    std::optional<std::string> location;
    std::optional<std::string> expected;
  };
  // Notes win over the location when both matched. A location flag with no location must give no
  // snippet rather than read an empty optional, and a match in the title alone gives none either,
  // as the title has its own highlight.
  for (const SnippetRow& row : std::vector<SnippetRow>{
           {"notes before the location", true, true, "Room standup", "daily [standup] notes"},
           {"the location", false, true, "Room standup", "Room [standup]"},
           {"a location match without a location", false, true, std::nullopt, std::nullopt},
           {"the title alone", false, false, "Room standup", std::nullopt}}) {
    SCOPED_TRACE(row.name);
    EventSearchHit h = hit;
    h.matchedInNotes = row.inNotes;
    h.matchedInLocation = row.inLocation;
    h.location = row.location;
    const auto suggestion = LocalSearch::suggestion(h, e, "standup");
    EXPECT_EQ(suggestion.highlightedSnippet ? std::optional(bracketed(*suggestion.highlightedSnippet)) : std::nullopt,
              row.expected);
  }
  const SearchSuggestion es = LocalSearch::suggestion(hit, e, "standup");
  EXPECT_EQ(es.kind, SearchSuggestion::Kind::event);
  EXPECT_EQ(es.event, e);
  EXPECT_EQ(es.date, start);
  EXPECT_FALSE(es.isDone);
  EXPECT_EQ((std::vector{es.sourceId, es.sourceName, es.sourceIconSystemName, es.sourceColorHex}),
            (std::vector<std::string>{"cal", "Work", "square.fill", "#FF0000"}));
}

TEST(LocalSearch, EventHitsCarryTheirWholeEventAndUnknownIdsAreLeftOut) {
  const auto first = calendarEvent("E1", "ev1", searchDate, "Old title");
  const auto replaced = calendarEvent("E1", "ev1", searchDate, "Standup");  // a later event with the same id counts
  const auto other = calendarEvent("E2", "ev2", searchDate);
  std::vector<EventSearchOptions> asked;
  // The lambda returns the same three hits whatever it is asked. "gone" matches no event passed in
  // and is dropped, which leaves two.
  LocalSearch::Searches searches{.events = [&](const auto&, const auto&, const EventSearchOptions& options) {
    asked.push_back(options);
    return std::vector<EventSearchHit>{{.id = "gone", .title = "Standup"}, {.id = "E1", .title = "Standup"},
                                       {.id = "E2", .title = "Standup"}};
  }};
  const auto list = LocalSearch::eventSuggestions("stand", {first, other, replaced}, {}, searches);
  ASSERT_EQ(list.size(), 2U);
  // Events are looked up by id, and replaced comes after first in the list, so its title wins.
  EXPECT_EQ(list[0].event, replaced);
  EXPECT_EQ(list[1].event, other);
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0], EventSearchOptions("stand", true, 50, std::nullopt, std::nullopt, false));
  EXPECT_TRUE(LocalSearch::eventSuggestions("stand", {}, {}, searches).empty());
  // The task request finds done tasks too.
  const auto request = LocalSearch::taskRequest("pay");
  EXPECT_TRUE(request.includeCompleted);
  EXPECT_EQ(request.limit, 50);
  EXPECT_EQ(request.dateIntervalStart, std::nullopt);
  EXPECT_EQ(request.dateIntervalEnd, std::nullopt);
}

TEST(LocalSearch, BuildingTrimsTheQueryAndSearchesNothingForWhiteSpace) {
  std::vector<std::string> taskQueries;
  LocalSearch::Searches searches{
      .events = [](const auto&, const auto&, const auto&) { return std::vector<EventSearchHit>{}; },
      .tasks = [&](const auto&, const auto&, const TaskUtils::TaskSearchOptions& options, Platform::Date,
                   const Platform::Locale&) {
        taskQueries.push_back(options.query);
        TaskUtils::TaskSearchHit hit;
        hit.id = "T";
        hit.title = "Pay rent";
        hit.score = 1;
        return std::vector{hit};
      }};
  // Blank once trimmed, so the result is empty and, as the list of queries below shows, the task
  // search is not called.
  EXPECT_TRUE(LocalSearch::buildSuggestions(" \n\t ", {}, {}, {}, {}, searchDate, usEnglish, searches).empty());
  const auto found = LocalSearch::buildSuggestions("  pay \n", {}, {}, {}, {}, searchDate, usEnglish, searches);
  EXPECT_THAT(taskQueries, ElementsAre("pay"));
  ASSERT_EQ(found.size(), 1U);
  // Marking uses the trimmed query as well; the raw text with its spaces does not occur in the
  // title.
  EXPECT_EQ(bracketed(found[0].highlightedTitle), "[Pay] rent");
}

TEST(LocalSearch, AChosenEventSelectsWhatTheEventsHoldAndWritesNothing) {
  const auto chosen = calendarEvent("E1", "ev", searchDate);
  struct Row {
    const char* name;
    std::vector<ZelCore::Event> held;
    LocalSearch::ChosenEvent expected;
  };
  // Each expectation gives the id to select and whether its day must be loaded. The second row has
  // no E1, but K7 has the same eventID and start, so K7 is chosen. In the third the start has
  // moved by an hour and the id alone is enough.
  const std::vector<Row> rows{
      {"held unchanged", {calendarEvent("E0", "other", searchDate), chosen}, {"E1", false}},
      // Fetched again under another key: that entry's id, and it is at least as new.
      {"the occurrence under another id", {calendarEvent("K7", "ev", searchDate)}, {"K7", false}},
      {"the id, moved since the search", {calendarEvent("E1", "ev", searchDate.addingTimeInterval(3600))}, {"E1", false}},
      // Only in the disk cache, or removed since: its day is loaded; nothing is appended.
      {"not held", {calendarEvent("E0", "other", searchDate)}, {"E1", true}},
      {"nothing held", {}, {"E1", true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Passed as const: the function reports what to select and load and cannot add to the events.
    const Platform::IdentifiedArray<ZelCore::Event> all(row.held);
    EXPECT_EQ(LocalSearch::mergeChosenEvent(chosen, all), row.expected);
  }
}

}  // namespace
}  // namespace Vorna
