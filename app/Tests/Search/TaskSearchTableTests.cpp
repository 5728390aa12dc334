#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "app/Sources/Search/LocalSearch.hpp"
#include "app/Sources/Search/TaskSearchIndex.hpp"
#include "app/Sources/Search/TaskSearchTable.hpp"
#include "bench/SearchSampleTasks.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"

namespace Vorna {
namespace {

namespace Sample = SearchSample;
using TaskUtils::TaskSearchHit;
using TaskUtils::TaskSearchOptions;
using ZelCore::TaskDo;

std::vector<TaskSearchHit> reference(const Platform::IdentifiedArray<TaskDo>& tasks, const TaskSearchOptions& options,
                                     const Platform::Locale& locale, Platform::Date now = Sample::now) {
  return TaskUtils::searchTasks(tasks.elements(), Sample::projects(), options, now, locale);
}

std::vector<std::string> ids(const std::vector<TaskSearchHit>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(h.id);
  return out;
}

// The matches of a shorter query in a table: what a longer query that extends it is ranked from.
struct Narrowing {
  Narrowing(const TaskSearchTable& table, const std::string& shorter, const Platform::Locale& locale)
      : lowered(TaskUtils::loweredForScoring(shorter)),
        matcher(shorter, locale),
        wider(table.match(matcher, true, lowered, LocalSearch::taskRequest(shorter), Sample::now)),
        groups(TaskSearchTable::group(wider, true)),
        starts(TaskSearchTable::titleStarts(wider)) {}

  std::string lowered;
  TaskUtils::TaskQueryMatcher matcher;
  std::vector<TaskSearchTable::Match> wider;
  TaskSearchTable::Groups groups;
  TaskSearchTable::TitleStarts starts;
};

// `longer`, ranked from `from` by narrowing and limited to `limit`, gives the task search's hits.
void expectNarrowingGivesTheSearchHits(const TaskSearchTable& table, const Narrowing& from, const std::string& longer,
                                       std::int64_t limit, const Platform::IdentifiedArray<TaskDo>& tasks,
                                       const Platform::Locale& locale) {
  const std::string lowered = TaskUtils::loweredForScoring(longer);
  const TaskUtils::TaskQueryMatcher matcher(longer, locale);
  auto options = LocalSearch::taskRequest(longer);
  options.limit = limit;
  const auto got = table.rankNarrowing(from.wider, from.groups, from.starts, matcher, lowered, options,
                                       Sample::projects(), Sample::now, locale, from.wider.size());
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, reference(tasks, options, locale));
}

TEST(TaskSearchIndex, GivesTheHitsOfTheTaskSearchAtEveryKeystroke) {
  const auto tasks = Sample::tasks(1200);
  const auto projects = Sample::projects();
  const std::vector<std::string> queries{
      "quarterly budget", "pay", "café", "cafe\u0301",            // a combining mark typed after its letter
      "re\u0301sume\u0301", "STRASSE", "Straße", "größe",          // ß against ss
      "İstanbul", "istanbul", "KIRMIZI", "ılık", "I",              // the Turkish i's
      "\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7\U0001F1E9",    // flags, each typed as two halves
      "会议", "報告書 review", "  pay  the", "λογαριασμός", "ВСТРЕЧА"};
  // One index for both locales: a Turkish search needs another table, and a later English one too.
  TaskSearchIndex index;
  for (const char* localeName : {"en_US", "tr_TR", "en_US"}) {
    const Platform::Locale locale(localeName);
    const bool again = localeName == std::string("en_US") && index.table() && index.table()->isTurkic();
    for (const auto& query : again ? std::vector<std::string>{"İstanbul"} : queries) {
      for (const auto& typed : Sample::keystrokes(query)) {
        SCOPED_TRACE(std::string(localeName) + " \"" + typed + "\"");
        const auto options = LocalSearch::taskRequest(typed);
        const auto expected = reference(tasks, options, locale);
        const auto got = index.search(tasks, projects, options, Sample::now, locale);
        ASSERT_EQ(ids(got), ids(expected));
        ASSERT_EQ(got, expected);
      }
    }
  }
}

// A workspace large enough that a look over all its rows, or over the matches of a query the next
// key extends, is shared among threads: the stretches joined give every match one thread finds.
TEST(TaskSearchIndex, ASharedLookGivesTheHitsOfTheTaskSearch) {
  const auto tasks = Sample::tasks(50'000);
  const auto projects = Sample::projects();
  const Platform::Locale locale("en_US");
  TaskSearchIndex index;
  for (const auto& query : {"pay", "ca"}) {
    for (const auto& typed : Sample::keystrokes(query)) {
      SCOPED_TRACE(typed);
      auto options = LocalSearch::taskRequest(typed);
      options.limit = 1'000'000;  // every match is a hit
      ASSERT_EQ(index.search(tasks, projects, options, Sample::now, locale), reference(tasks, options, locale));
    }
  }
}

// A longer query ranked from the matches of a shorter one it extends, matching only the rows that
// may still reach the hits: the hits of the task search, for every limit, whether the title's place
// rises (a title that starts with the shorter query may be the longer whole) or the text moves into
// the notes, with accents typed whole or as combining marks.
TEST(TaskSearchTable, RankingALongerQueryByNarrowingGivesTheHitsOfTheTaskSearch) {
  auto tasks = Sample::tasks(6'000);
  // Titles that are the longer query whole, beside titles that only start with it: undated and
  // without notes, most of them done, so that open rows which only start with the query, or hold
  // it further in, outrank them, and a walk that took their place for the start's would stop
  // before it reached them.
  const auto whole = [&tasks](std::size_t at, const std::string& title, bool done) {
    TaskDo& task = tasks.mutableAt(at);
    task.title = title;
    task.notes.clear();
    task.done = done;
    task.startDate = task.deadline = task.reminder = std::nullopt;
  };
  whole(10, "Pay", true);
  whole(2'000, "Pay", true);
  whole(4'321, "Pay", false);
  whole(77, "quarterly budget", true);
  const Platform::Locale locale("en_US");
  const TaskSearchTable table(tasks, false, nullptr, &locale);
  const std::vector<std::pair<std::string, std::string>> extensions{
      {"p", "pay"},   {"pa", "pay"},          {"q", "quarterly budget"}, {"quarterly", "quarterly budget"},
      {"c", "café"},  {"ca", "cafe\u0301"},   {"r", "re\u0301sume\u0301"}, {"st", "straße"},
      {"b", "budget review"}};
  for (const auto& [shorter, longer] : extensions) {
    ASSERT_TRUE(TaskSearchIndex::extendsAtCharacterBoundary(shorter, longer));
    const Narrowing from(table, shorter, locale);
    const std::string lowered = TaskUtils::loweredForScoring(longer);
    ASSERT_TRUE(lowered.starts_with(from.lowered)) << longer;
    // Also the limit at which the last title that is the query whole is the last hit.
    auto everyHit = LocalSearch::taskRequest(longer);
    everyHit.limit = 1'000'000;
    const auto all = reference(tasks, everyHit, locale);
    std::int64_t lastWhole = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (TaskUtils::loweredForScoring(all[i].title) == lowered) lastWhole = static_cast<std::int64_t>(i) + 1;
    }
    for (const std::int64_t limit : {std::int64_t{1}, std::int64_t{50}, std::int64_t{400}, lastWhole}) {
      if (limit == 0) continue;
      SCOPED_TRACE(shorter + " -> " + longer + ", limit " + std::to_string(limit));
      expectNarrowingGivesTheSearchHits(table, from, longer, limit, tasks, locale);
    }
  }
}

// Thousands of rows tied at the top score (open, started before now without a time, the query at
// the start of the title and in the notes), many with the same title, so that the titles' order and
// then the rows' decide; titles that are the longer query whole, or as long as it without being it,
// or longer than any length a match counts: ranking the longer query by narrowing, and the shorter
// one plainly, gives the hits of the task search at every limit around the ties, in the locale the
// table's title keys were made in and in another.
TEST(TaskSearchTable, RankingTiesAtTheTopScoreGivesTheHitsOfTheTaskSearch) {
  const std::string longTitle = "p" + std::string(299, 'a');
  const std::vector<std::string> titles{"Pay bill", "pay bill", "Pay", "pay", "pax", "Paying rent",
                                        "plan pay",  longTitle, longTitle + "a", "PAY BILL"};
  std::vector<TaskDo> made;
  for (int i = 0; i < 4'000; ++i) {
    TaskDo::Fields f;
    f.id = "T" + std::to_string(i);
    f.projectID = "project-" + std::to_string(i % 7);
    f.sectionID = f.projectID;
    f.title = titles[static_cast<std::size_t>(i) % titles.size()];
    if (i % 3 != 2) f.notes = i % 3 == 0 ? "pay later" : "nothing due";
    f.done = i % 13 == 5;
    if (i % 4 == 0) f.startDate = Sample::now.addingTimeInterval(-2 * 86'400.0);  // counts as now
    if (i % 4 == 1) {
      f.startDate = Sample::now.addingTimeInterval(600.0 * (i % 5));
      f.startDateIncludesTime = true;
    }
    if (i % 4 == 2) f.deadline = Sample::now.addingTimeInterval(86'400.0 * (i % 3));
    made.push_back(TaskDo(std::move(f)));
  }
  const Platform::IdentifiedArray<TaskDo> tasks(std::move(made));
  const Platform::Locale keys("en_US");
  const TaskSearchTable table(tasks, false, nullptr, &keys);
  const std::vector<std::pair<std::string, std::string>> extensions{
      {"p", "pay"}, {"pa", "pay bill"}, {"p", "pax"}, {"p", longTitle}, {"pa", longTitle + "a"}};
  for (const char* localeName : {"en_US", "de_DE"}) {
    const Platform::Locale locale(localeName);
    for (const auto& [shorter, longer] : extensions) {
      const Narrowing from(table, shorter, locale);
      // The limits around the rows tied with the best hit.
      auto everyHit = LocalSearch::taskRequest(longer);
      everyHit.limit = 1'000'000;
      const auto all = reference(tasks, everyHit, locale);
      ASSERT_FALSE(all.empty()) << longer;
      const auto tied = static_cast<std::int64_t>(
          std::count_if(all.begin(), all.end(), [&](const TaskSearchHit& h) { return h.score == all.front().score; }));
      for (const std::int64_t limit : {std::int64_t{1}, std::int64_t{49}, std::int64_t{50}, std::int64_t{51}, tied - 1,
                                       tied, tied + 1, std::int64_t{1'000'000}}) {
        if (limit < 1) continue;
        SCOPED_TRACE(std::string(localeName) + " " + shorter + " -> " + longer.substr(0, 12) + ", limit " +
                     std::to_string(limit) + " of " + std::to_string(tied) + " tied");
        expectNarrowingGivesTheSearchHits(table, from, longer, limit, tasks, locale);
        auto widerOptions = LocalSearch::taskRequest(shorter);
        widerOptions.limit = limit;
        EXPECT_EQ(table.rank(from.wider, from.groups, from.matcher, true, from.lowered, widerOptions, Sample::projects(),
                             Sample::now, locale),
                  reference(tasks, widerOptions, locale));
      }
    }
  }
}

// The search bar's keystrokes over a list large enough that each longer query is ranked from the
// matches of the last one kept: the hits of the task search at every key, typed and deleted again.
TEST(TaskSearchIndex, GivesTheHitsOfTheTaskSearchWhenALongerQueryIsRankedByNarrowing) {
  const auto tasks = Sample::tasks(12'000);
  const auto projects = Sample::projects();
  const Platform::Locale locale("en_US");
  TaskSearchIndex index;
  for (const auto& query : {"quarterly budget", "pay", "café", "re\u0301sume\u0301", "ΛΟΓΑΡΙΑΣΜΌΣ", "plan trip"}) {
    for (const auto& typed : Sample::keystrokes(query)) {
      SCOPED_TRACE(typed);
      const auto options = LocalSearch::taskRequest(typed);
      ASSERT_EQ(index.search(tasks, projects, options, Sample::now, locale), reference(tasks, options, locale));
    }
  }
}

// While titles fill the hits, notes that only may hold the query are carried unread from key to
// key; once the titles no longer hold it, ranking reads them, and only those that hold it are hits.
TEST(TaskSearchIndex, CarriesUnreadNotesUntilRankingNeedsThem) {
  std::vector<TaskDo> made;
  for (int i = 0; i < 80; ++i) {
    TaskDo::Fields f;
    f.id = "TASK-" + std::to_string(i);
    f.projectID = "project-" + std::to_string(i % 50);
    f.sectionID = f.projectID;
    f.index = i;
    f.title = i < 60 ? "Pay the bill" : "Call";
    if (i >= 60) f.notes = i % 2 == 0 ? "the payroll is late" : "pay later, not the roll";
    made.push_back(TaskDo(std::move(f)));
  }
  const Platform::IdentifiedArray<TaskDo> tasks(std::move(made));
  const Platform::Locale locale("en_US");
  TaskSearchIndex index;
  for (const auto& typed : Sample::keystrokes("payroll")) {
    SCOPED_TRACE(typed);
    const auto options = LocalSearch::taskRequest(typed);
    ASSERT_EQ(index.search(tasks, Sample::projects(), options, Sample::now, locale),
              reference(tasks, options, locale));
  }
  const auto options = LocalSearch::taskRequest("payr");
  EXPECT_EQ(index.search(tasks, Sample::projects(), options, Sample::now, locale).size(), 10U);
}

// Under a test's loop the shared pool is the test's own thread, busy searching: the search takes
// every stretch itself rather than wait for one, and the stretches left queued do nothing once the
// loop runs them.
TEST(TaskSearchIndex, ASharedLookOnABusyPoolIsTakenByTheSearchingThread) {
  Platform::TestMainLoop loop;
  const auto tasks = Sample::tasks(34'000);
  const auto projects = Sample::projects();
  const Platform::Locale locale("en_US");
  TaskSearchIndex index;
  for (const std::string typed : {"pa", "p"}) {
    SCOPED_TRACE(typed);
    const auto options = LocalSearch::taskRequest(typed);
    ASSERT_EQ(index.search(tasks, projects, options, Sample::now, locale), reference(tasks, options, locale));
  }
  EXPECT_GT(loop.runUntilIdle(), 0U);
}

// Texts at the edges of what a search may answer without reading them: a one-byte query against a
// title that is that byte, starts with it or holds it further in, or in the notes only; a letter a
// combining mark joins, a CR LF pair, Turkish i's; digits and punctuation, whose bytes share their
// marks with others. Every limit, with and without done tasks: many hits tie at the limit.
TEST(TaskSearchIndex, GivesTheHitsOfTheTaskSearchForShortQueriesAndEveryLimit) {
  const std::vector<std::pair<std::string, std::string>> texts{
      {"p", ""},          {"P", "p"},           {"pay rent", ""},      {"Plan trip", "pay"}, {"the pay", "x"},
      {"", "pay the rent"}, {"c\u0327a va", ""}, {"façade", "c"},      {"ca\u0301fe", "ca"}, {"a\r\nb", "a\rb\n"},
      {"Room 7", ""},     {"7", "77"},          {"#tag", "a#"},        {"İstanbul", "i"},     {"KIRMIZI", "ılık"},
      {"x", "p"},         {"pp", "P"},          {"apple", "Apple"}};
  std::vector<TaskDo> made;
  for (std::size_t i = 0; i < 4 * texts.size(); ++i) {
    TaskDo::Fields f;
    f.id = "T" + std::to_string(i);
    f.title = texts[i % texts.size()].first;
    f.notes = texts[i % texts.size()].second;
    f.projectID = "project-" + std::to_string(i % 3);
    f.sectionID = f.projectID;
    f.done = i % 5 == 1;
    // Starts before now without a time count as now: the same date for many tasks.
    if (i % 4 == 0) f.startDate = Sample::now.addingTimeInterval(-86'400.0 * static_cast<double>(i % 3));
    if (i % 4 == 1) f.deadline = Sample::now.addingTimeInterval(3'600.0 * static_cast<double>(i % 30));
    f.startDateIncludesTime = i % 8 == 4;
    made.push_back(TaskDo(std::move(f)));
  }
  const Platform::IdentifiedArray<TaskDo> small(std::move(made));
  const auto sample = Sample::tasks(600);
  const auto projects = Sample::projects();
  for (const auto* tasks : {&small, &sample}) {
    for (const char* localeName : {"en_US", "tr_TR"}) {
      const Platform::Locale locale(localeName);
      TaskSearchIndex index;
      for (const std::string query : {"p", "P", "pa", "c", "a", "7", "#", "\n", "b", "i", "I", "ı", "x", ""}) {
        for (const bool done : {true, false}) {
          for (const std::int64_t limit : {1, 2, 3, 50, 1000}) {
            SCOPED_TRACE(std::string(localeName) + " \"" + query + "\" limit " + std::to_string(limit) +
                         (done ? " with done" : ""));
            const TaskSearchOptions options(query, done, limit, std::nullopt, std::nullopt);
            ASSERT_EQ(index.search(*tasks, projects, options, Sample::now, locale), reference(*tasks, options, locale));
          }
        }
      }
    }
  }
}

// Texts that hold every byte of a query but not always side by side, in plain, accented and
// decomposed forms, the pair a combining mark splits, and titles that tie on their text but not on
// their dates (a small limit leaves most of a crowded group out by its dates alone): typed key by
// key, the hits stay those of the task search.
TEST(TaskSearchIndex, GivesTheHitsOfTheTaskSearchWhereTheQuerysBytesStandApart) {
  const std::vector<std::pair<std::string, std::string>> texts{
      {"ap", ""},         {"a p", "pa"},         {"pa", "a p"},           {"yap", "pay"},        {"p a y", "y a p"},
      {"café", "cafe"},   {"café", "fé"},  {"ca fé", "c a f e"},    {"résumé", "résumé"},
      {"Straße", "ss"},   {"s s", "STRASSE"},    {"İs", "is"},            {"i s", "ıs"},         {"payday", ""}};
  std::vector<TaskDo> made;
  for (std::size_t i = 0; i < 6 * texts.size(); ++i) {
    TaskDo::Fields f;
    f.id = "T" + std::to_string(i);
    f.title = texts[i % texts.size()].first;
    f.notes = texts[(i / texts.size() + i) % texts.size()].second;
    f.projectID = "project-" + std::to_string(i % 3);
    f.sectionID = f.projectID;
    f.done = i % 7 == 3;
    if (i % 3 == 0) f.deadline = Sample::now.addingTimeInterval(3'600.0 * static_cast<double>(i % 50) - 7'200.0);
    if (i % 3 == 1) f.startDate = Sample::now.addingTimeInterval(86'400.0 * static_cast<double>(i % 9) - 86'400.0 * 4);
    made.push_back(TaskDo(std::move(f)));
  }
  const Platform::IdentifiedArray<TaskDo> tasks(std::move(made));
  const auto projects = Sample::projects();
  for (const char* localeName : {"en_US", "tr_TR"}) {
    const Platform::Locale locale(localeName);
    TaskSearchIndex index;
    for (const std::string query : {"pay", "yap", "café", "café", "résumé", "strasse", "is", "a p"}) {
      for (const std::int64_t limit : {2, 5, 1000}) {
        for (const auto& typed : Sample::keystrokes(query)) {
          SCOPED_TRACE(std::string(localeName) + " \"" + typed + "\" limit " + std::to_string(limit));
          const TaskSearchOptions options(typed, true, limit, std::nullopt, std::nullopt);
          ASSERT_EQ(index.search(tasks, projects, options, Sample::now, locale), reference(tasks, options, locale));
        }
      }
    }
  }
}

TEST(TaskSearchIndex, ANewTaskListOrOtherOptionsNeverReuseOlderMatches) {
  auto tasks = Sample::tasks(500);
  const auto projects = Sample::projects();
  const Platform::Locale english("en_US");
  TaskSearchIndex index;
  const auto check = [&](const std::string& name, const TaskSearchOptions& options, Platform::Date now = Sample::now) {
    SCOPED_TRACE(name);
    EXPECT_EQ(index.search(tasks, projects, options, now, english), reference(tasks, options, english, now));
  };
  check("pa", LocalSearch::taskRequest("pa"));
  // A task that did not hold "pa" now holds "pay".
  auto& changed = tasks.mutableAt(7);
  changed.title = "zzz pay zzz";
  changed.notes.clear();
  check("pay in a new version", LocalSearch::taskRequest("pay"));
  // Without done tasks, then with a window whose tasks depend on now.
  check("without done tasks", TaskSearchOptions("pay ", false, 50, std::nullopt, std::nullopt));
  const TaskSearchOptions window("pay b", false, 50, Sample::now, Sample::now.addingTimeInterval(3 * 86'400));
  check("a window", window);
  check("the window a day later", TaskSearchOptions("pay bu", false, 50, window.dateIntervalStart, window.dateIntervalEnd),
        Sample::now.addingTimeInterval(86'400));
}

// Hits of the same score and date are ordered by title in the search's locale: in Swedish "Ö"
// and "Ä" follow "Z", in English they do not. The same index searched in one locale, then
// another, then the first again, a title changing between two of them.
TEST(TaskSearchIndex, TiedHitsFollowTheTitleOrderOfTheSearchLocale) {
  std::vector<TaskDo> made;
  const std::vector<std::string> titles{"Zebra kaufen", "Öl kaufen", "Ost kaufen", "ärende kaufen", "Apfel kaufen",
                                        "apfel kaufen", "Äpfel kaufen", "Ångest kaufen", "Ol kaufen"};
  for (std::size_t i = 0; i < titles.size(); ++i) {
    TaskDo::Fields f;
    f.id = "TASK-" + std::to_string(i);
    f.projectID = "project-1";
    f.sectionID = f.projectID;
    f.index = static_cast<std::int64_t>(i);
    f.title = titles[i];
    made.push_back(TaskDo(std::move(f)));
  }
  auto tasks = Platform::IdentifiedArray<TaskDo>(std::move(made));
  TaskSearchIndex index;
  const auto options = LocalSearch::taskRequest("kaufen");
  for (const char* name : {"en_US", "sv_SE", "sv_SE", "en_US", "de_DE"}) {
    SCOPED_TRACE(name);
    const Platform::Locale locale(name);
    const auto expected = reference(tasks, options, locale);
    ASSERT_EQ(expected.size(), titles.size());
    ASSERT_EQ(ids(index.search(tasks, Sample::projects(), options, Sample::now, locale)), ids(expected));
    if (name == std::string("sv_SE")) tasks.mutableAt(0).title = tasks[0].title == "Zebra kaufen" ? "Ödla kaufen" : "Zebra kaufen";
  }
}

TEST(TaskSearchTable, ANewVersionFoldsOnlyTheTextsThatChanged) {
  const auto tasks = Sample::tasks(400);
  const TaskSearchTable first(tasks, false);
  std::size_t texts = 0;
  for (const auto& t : tasks) texts += (t.title.empty() ? 0 : 1) + (t.notes.empty() ? 0 : 1);
  EXPECT_EQ(first.foldedTexts(), texts);

  auto next = tasks;
  next.mutableAt(10).title = "Straße review";  // one title
  next.removeAt(20);                           // a removal moves every later task up
  TaskDo::Fields added;
  added.id = "NEW";
  added.title = "new café task";
  added.projectID = "project-1";
  next.insert(TaskDo(std::move(added)), 0);  // an insertion moves every task down
  const TaskSearchTable second(next, false, &first);
  EXPECT_EQ(second.foldedTexts(), 2U);
  EXPECT_EQ(second.size(), next.size());
  EXPECT_LT(second.bytes(), first.bytes() * 2);
  // A table made for the other fold shares nothing.
  EXPECT_EQ(TaskSearchTable(next, true, &first).foldedTexts(), texts + 1 - (tasks[20].title.empty() ? 0 : 1) -
                                                                   (tasks[20].notes.empty() ? 0 : 1));

  const Platform::Locale english("en_US");
  // A long line of versions, each changing one title: the texts of the earlier ones stay readable
  // however the tables keep them.
  TaskSearchIndex index;
  auto version = next;
  index.prepare(version, english);
  for (int i = 0; i < 40; ++i) {
    version.mutableAt(static_cast<std::size_t>(i * 7)).title = "review number " + std::to_string(i);
    const auto options = LocalSearch::taskRequest(i % 2 == 0 ? "review" : "pay");
    ASSERT_EQ(index.search(version, Sample::projects(), options, Sample::now, english), reference(version, options, english))
        << i;
    ASSERT_LE(index.table()->foldedTexts(), 1U) << i;
  }

  TaskUtils::TaskQueryMatcher matcher("review", english);
  const auto options = LocalSearch::taskRequest("review");
  const auto matches = second.match(matcher, true, "review", options, Sample::now);
  EXPECT_EQ(second.rank(matches, matcher, true, "review", options, Sample::projects(), Sample::now, english),
            reference(next, options, english));
}

TEST(TaskSearchIndex, NarrowsOnlyWhereTheAddedTextStartsACharacter) {
  struct Row {
    std::string shorter, query;
    bool extends;
  };
  for (const Row& row : std::vector<Row>{{"pa", "pay", true},
                                         {"pay", "pay", true},
                                         {"", "x", true},
                                         {"pay", "pa", false},
                                         {"pa", "px", false},
                                         {"cafe", "cafe\u0301", false},  // the mark joins the e
                                         {"cafe\u0301", "cafe\u0301s", true},
                                         {"\U0001F1E9", "\U0001F1E9\U0001F1EA", false},  // half a flag
                                         {"\U0001F1E9\U0001F1EA", "\U0001F1E9\U0001F1EA\U0001F1EB", true},
                                         {"\r", "\r\n", false},
                                         {"会", "会议", true}}) {
    SCOPED_TRACE(row.shorter + " -> " + row.query);
    EXPECT_EQ(TaskSearchIndex::extendsAtCharacterBoundary(row.shorter, row.query), row.extends);
  }
}

}  // namespace
}  // namespace Vorna
