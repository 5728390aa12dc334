/*
 * Checks a task search piece by piece and as a whole: building a request, matching text, scoring,
 * filtering by date, ranking, cutting to a limit and turning a hit into JSON. Small builders make
 * tasks and projects around one fixed instant, so scores and windows can be stated as exact
 * numbers. search() passes tasks to searchTasks with that instant and a fixed project list, while
 * narrower checks call the matcher, scoreTask, matchesFilters and sortHits directly. Where
 * outcomes are too many to write out, seeded random input is compared with a reference: the
 * platform's comparison, the standard library's find or a full stable sort.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/TimeZone.hpp"

namespace {

using Platform::Date;
using Platform::Locale;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Vorna::TaskUtils::TaskQueryMatcher;
using Vorna::TaskUtils::TaskSearchHit;
using Vorna::TaskUtils::TaskSearchOptions;
using ZelCore::Project;
using ZelCore::TaskDo;

// Both are in seconds, the unit of addingTimeInterval. A day here is a flat 24 hours, whatever a
// calendar would say.
constexpr double hour = 3600;
constexpr double day = 86400;
const Date now(750'000'000);
const Locale english("en_US");

// Puts the task in project "p1", which projects() contains, so a hit resolves to the title "Home"
// unless a test changes projectID.
TaskDo task(std::string id, std::string title, std::string notes = "") {
  TaskDo::Fields fields;
  fields.id = id;
  fields.title = std::move(title);
  fields.notes = std::move(notes);
  fields.projectID = "p1";
  fields.sectionID = "p1";
  return TaskDo(std::move(fields));
}

// Works on its own copy, so the caller's task keeps its deadline. Negative seconds give a deadline
// in the past.
TaskDo dueIn(TaskDo t, double seconds) {
  t.deadline = now.addingTimeInterval(seconds);
  return t;
}

Project project(std::string id, std::string title) {
  return Project("a1", false, "#112233", std::nullopt, "", "folder", id, 0, false, false, "", {}, std::move(title));
}

// The second project has an empty title on purpose: it exercises the fallback title. Ids that are
// absent here exercise the built-in lists.
Platform::IdentifiedArray<Project> projects() {
  Platform::IdentifiedArray<Project> all;
  all.append(project("p1", "Home"));
  all.append(project("untitled", ""));
  return all;
}

// Sets no date window and the largest limit the constructor keeps, so a test with up to 100
// matching tasks sees them all.
TaskSearchOptions everything(std::string query, bool includeCompleted = true) {
  return TaskSearchOptions(std::move(query), includeCompleted, 100, std::nullopt, std::nullopt);
}

std::vector<TaskSearchHit> search(const std::vector<TaskDo>& tasks, const TaskSearchOptions& options,
                                  const Locale& locale = english) {
  return Vorna::TaskUtils::searchTasks(tasks, projects(), options, now, locale);
}

std::vector<std::string> ids(const std::vector<TaskSearchHit>& hits) {
  std::vector<std::string> out;
  for (const auto& hit : hits) out.push_back(hit.id);
  return out;
}

// --- requests ------------------------------------------------------------------------------------

TEST(TaskSearchOptions, ConstructorsClampTheLimitAndSpanOneCalendarDay) {
  struct Case {
    std::int64_t given;
    std::int64_t interval;
    std::int64_t forDay;
  };
  // Below 1 both ways of building a request give 1. Above 100 they part: 500 becomes 100 in the
  // constructor but stays 500 in forDay, which later tests use to get uncut results.
  for (const auto& c : std::vector<Case>{{-5, 1, 1}, {0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {100, 100, 100}, {500, 100, 500}}) {
    EXPECT_EQ(TaskSearchOptions("q", false, c.given, std::nullopt, std::nullopt).limit, c.interval) << c.given;
    EXPECT_EQ(TaskSearchOptions::forDay("q", false, c.given, std::nullopt).limit, c.forDay) << c.given;
  }

  // Without a day, forDay leaves both bounds empty, which means no date filter at all.
  const auto none = TaskSearchOptions::forDay("q", true, 5, std::nullopt);
  EXPECT_FALSE(none.dateIntervalStart);
  EXPECT_FALSE(none.dateIntervalEnd);

  // The day daylight saving starts in Berlin is 23 hours long: the window is that day, not 24 h.
  const Platform::Calendar berlin(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), english);
  const auto noonOfChange = Date::fromTimeIntervalSince1970(1711886400);  // 2024-03-31 12:00 UTC
  const auto options = TaskSearchOptions::forDay("q", true, 5, noonOfChange, berlin);
  EXPECT_EQ(options.dateIntervalStart, Date::fromTimeIntervalSince1970(1711839600));  // 00:00 CET
  // The bounds lie 82,800 seconds apart, which is 23 hours. Adding a flat 86,400 to the start
  // would end the window at 01:00 on the next day.
  EXPECT_EQ(options.dateIntervalEnd, Date::fromTimeIntervalSince1970(1711922400));    // next 00:00 CEST
}

// --- matching ------------------------------------------------------------------------------------

TEST(TaskSearchMatching, OneCaseInsensitivePieceOfTextWithAccentsSignificant) {
  struct Case {
    std::string title;
    std::string notes;
    std::string query;
    bool hit;
    bool inTitle;
    bool inNotes;
  };
  const std::vector<Case> cases{
      {"Buy MILK", "", "milk", true, true, false},
      {"Buy milk", "", "  Milk\n", true, true, false},  // trimmed
      {"Call", "about the milk", "MILK", true, false, true},
      {"Milk", "milk again", "milk", true, true, true},
      {"bread and milk", "", "milk bread", false, false, false},  // not split into words
      {"Café", "", "cafe", false, false, false},                    // accents count
      {"CAFÉ", "", "café", true, true, false},
      {"Cafe\u0301 order", "", "CAFÉ", true, true, false},  // decomposed in the title
      {"café", "", "caf", true, true, false},
      {"Run 5 k", "", "\u212A", true, true, false},  // KELVIN SIGN folds to k
      {"Straße", "", "STRASSE", true, true, false},   // full case folding
      {"KIRMIZI", "", "kırmızı", false, false, false},  // dotless i is another letter outside Turkish
  };
  for (const auto& c : cases) {
    const auto hits = search({task("T", c.title, c.notes)}, everything(c.query));
    // Must be an ASSERT: it ends the test before hits[0] is read from an empty result.
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u) << c.title << " / " << c.query;
    if (c.hit) {
      EXPECT_EQ(hits[0].matchedInTitle, c.inTitle) << c.title << " / " << c.query;
      EXPECT_EQ(hits[0].matchedInNotes, c.inNotes) << c.title << " / " << c.query;
    }
  }
  EXPECT_EQ(search({task("T", "KIRMIZI")}, everything("kırmızı"), Locale("tr_TR")).size(), 1u);
}

TEST(TaskSearchMatching, BlankQueryMatchesEveryTaskThatPassesTheFiltersWithoutTextScore) {
  auto done = task("D", "done");
  done.done = true;
  const std::vector<TaskDo> tasks{task("A", "alpha"), done, task("B", "beta", "notes")};
  // The query holds just whitespace, so it trims to nothing and counts as blank. The done task is
  // dropped by the completion filter, not by the text.
  const auto hits = search(tasks, everything(" \n\t ", false));
  ASSERT_EQ(ids(hits), (std::vector<std::string>{"A", "B"}));
  for (const auto& hit : hits) {
    EXPECT_TRUE(hit.matchedInTitle);
    EXPECT_TRUE(hit.matchedInNotes);
    // 2 for being open plus the constant 0.5. Both match flags are set for a blank query, yet they
    // earn no text points.
    EXPECT_EQ(hit.score, 2.5);
  }
  EXPECT_EQ(search(tasks, everything("", true)).size(), 3u);
}

// The prepared matcher must answer exactly as the platform's comparison, also where its ASCII
// shortcut applies.
TEST(TaskSearchMatching, PreparedMatcherAgreesWithThePlatformComparison) {
  // No expected answers are listed, since the platform comparison supplies them. That lets the
  // list mix malformed UTF-8, line endings, combining marks and letters whose folding changes
  // their length.
  const std::vector<std::string> haystacks{
      "", "Buy milk", "BUY MILK today", "a\r\nb", "line\rbreak", "Istanbul trip", "ıi İI", "café", "cafe\u0301",
      "naïve plan", "Straße", "ﬁle taxes", "Run 5 k", "tab\there", "x", "milkmilk", "Wäsche\u00ADkorb",
      "ŉ and ΐ", "Ёлка", "会议 milk", "bad \xC3( bytes", "\xFFmilk", "I\u0307stanbul"};
  const std::vector<std::string> needles{"milk", "MILK", "k", "\nb", "a\r", "\r\n", "r\nb", "i", "I", "istanbul",
                                         "İ", "ı", "e", "é", "cafe", "fi", "\u212A", "ss", "ß", "tab\th", "x",
                                         "kmil", " "};
  for (const auto* localeName : {"en_US", "tr_TR", "de_DE"}) {
    const Locale locale(localeName);
    for (const auto& needle : needles) {
      // One matcher serves all haystacks, so anything a call left behind in it would show up as a
      // wrong answer for a later text.
      const TaskQueryMatcher matcher(needle, locale);
      for (const auto& haystack : haystacks) {
        EXPECT_EQ(matcher.isFoundIn(haystack), Platform::Text::localizedCaseInsensitiveContains(haystack, needle, locale))
            << localeName << ": '" << needle << "' in '" << haystack << "'";
      }
    }
  }

  // Random texts over every character the matcher folds by table, a few it does not, and marks
  // that combine with their neighbours; needles taken from the text or drawn freely.
  std::vector<std::string> alphabet;
  // Encodes one code point in one to three bytes, so it is good up to U+FFFF; the largest one
  // passed is U+AC00. For example U+212A becomes E2 84 AA.
  const auto utf8 = [](char32_t c) {
    std::string out;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
  };
  // Starts at 1, leaving out the NUL character, so index i holds code point i + 1. The letter
  // picker below relies on that offset.
  for (char32_t c = 1; c < 0x530; ++c) alphabet.push_back(utf8(c));
  for (const char32_t c : {U'\u0301', U'\u0307', U'\u0345', U'\u1E9E', U'\u212A', U'\uFB01', U'\u4F1A', U'\uAC00'}) {
    alphabet.push_back(utf8(c));
  }
  // The fixed seed repeats the same sequence of draws on each run, so a failing text can be
  // reproduced.
  std::mt19937 random(11);
  // One draw in three takes from the whole alphabet. The others take indexes 0x40 to 0x7F, which
  // are U+0041 to U+0080, mostly ASCII letters, so that the shortcut is used often and matches
  // stay likely.
  const auto letter = [&] { return random() % 3 == 0 ? alphabet[random() % alphabet.size()] : alphabet[0x40 + random() % 0x40]; };
  for (const auto* localeName : {"en_US", "tr_TR"}) {
    const Locale locale(localeName);
    for (int i = 0; i < 2500; ++i) {
      std::vector<std::string> pieces;
      std::string haystack;
      // n is drawn once, in the initializer, giving one to eight characters. The pieces are kept
      // apart so that a needle can be cut between characters and not inside a byte sequence.
      for (std::size_t k = 0, n = 1 + random() % 8; k < n; ++k) {
        pieces.push_back(letter());
        haystack += pieces.back();
      }
      std::string needle;
      if (random() % 2 == 0) {
        // Takes up to three neighbouring pieces from a random start and stops at the end of the
        // text: with five pieces, a start at index 4 gives one piece whatever n is. The needle is
        // never empty.
        for (std::size_t k = random() % pieces.size(), n = 1 + random() % 3; k < pieces.size() && n > 0; ++k, --n) {
          needle += pieces[k];
        }
      } else {
        for (std::size_t n = 1 + random() % 3; n > 0; --n) needle += letter();
      }
      // Even a needle copied from the text need not match, as a mark after it can join its last
      // character. The platform comparison decides here too.
      ASSERT_EQ(TaskQueryMatcher(needle, locale).isFoundIn(haystack),
                Platform::Text::localizedCaseInsensitiveContains(haystack, needle, locale))
          << localeName << ": '" << needle << "' in '" << haystack << "'";
    }
  }
}

// The byte search must find what the standard one finds wherever the needle lies: at either end,
// across its sixteen-byte steps, in texts of any length up to and past the short ones it walks
// itself, and from any place.
TEST(TaskSearchMatching, ByteSearchFindsTheFirstOccurrenceFromAnyPlace) {
  std::mt19937 random(5);
  // So few distinct bytes, with "a" listed twice, make near misses and repeated starts common. The
  // two bytes above 0x7F also cover values that are negative where char is signed.
  const std::string alphabet = "aab\r\n\x80\xC3";
  const auto text = [&](std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) out.push_back(alphabet[random() % alphabet.size()]);
    return out;
  };
  for (int i = 0; i < 4000; ++i) {
    // One text in ten has 1000 to 1099 bytes and the rest have 0 to 69, so both short and long
    // searches are covered.
    const std::string haystack = text(i % 10 == 0 ? 1000 + random() % 100 : random() % 70);
    // May be empty. An empty needle is found at the starting place itself, as long as that place
    // is not past the end.
    std::string needle = text(random() % 7);
    if (random() % 2 == 0 && !haystack.empty()) {
      const std::size_t at = random() % haystack.size();
      // A random needle would seldom occur, so about half are cut from the text. substr stops at
      // the end, which also yields short needles lying at the very end.
      needle = haystack.substr(at, 1 + random() % 6);
    }
    // Reaches from 0 to two past the end. Starting beyond the end must give npos, as string_view
    // does, and not read outside the text.
    const std::size_t from = random() % (haystack.size() + 3);
    ASSERT_EQ(TaskQueryMatcher::find(haystack, needle, from), std::string_view(haystack).find(needle, from))
        << i << ": '" << needle << "' from " << from << " in " << haystack.size() << " bytes";
  }
}

// --- scoring -------------------------------------------------------------------------------------

TEST(TaskSearchScoring, TextCompletionAndDateBands) {
  using Vorna::TaskUtils::scoreTask;
  // Text: equal 8, prefix 6, later 4, notes +1; open +2; constant 0.5.
  EXPECT_EQ(scoreTask(task("T", "Buy Milk"), true, "buy milk", now), 10.5);
  EXPECT_EQ(scoreTask(task("T", "Buy Milk"), true, "buy", now), 8.5);
  EXPECT_EQ(scoreTask(task("T", "Buy Milk"), true, "milk", now), 6.5);
  EXPECT_EQ(scoreTask(task("T", "Call", "get MILK"), true, "milk", now), 3.5);
  // With the second argument false the text is not scored at all: the title equals the query, but
  // just 2 for open and 0.5 remain.
  EXPECT_EQ(scoreTask(task("T", "Milk", "milk"), false, "milk", now), 2.5);
  EXPECT_EQ(scoreTask(task("T", "ÉTÉ"), true, "été", now), 10.5);
  auto done = task("T", "Buy Milk");
  done.done = true;
  // 8 for the equal title plus 0.5, less 6 for being done. An open task gets 2 instead, which
  // makes the gap of eight between them.
  EXPECT_EQ(scoreTask(done, true, "buy milk", now), 2.5);

  struct Band {
    double offset;
    double points;
  };
  // Offsets sit on both sides of each edge. A future band includes its near edge and excludes its
  // far one: one second short of a day gives 4, a full day gives 3. In the past, the milder band
  // ends just before a full day, where the points drop from 1 to -2.
  for (const auto& band : std::vector<Band>{{0, 4}, {day - 1, 4}, {day, 3}, {3 * day - 1, 3}, {3 * day, 2},
                                            {7 * day - 1, 2}, {7 * day, 0.5}, {400 * day, 0.5}, {-1, 1},
                                            {-day + 1, 1}, {-day, -2}, {-90 * day, -2}}) {
    // A blank, unscored query fixes the rest at 2.5, so the date points stand alone. A deadline
    // three days ahead gives 2.5 + 2 = 4.5.
    EXPECT_EQ(scoreTask(dueIn(task("T", "t"), band.offset), false, "", now), 2.5 + band.points) << band.offset;
  }

  // A date-only start on an earlier day is shown today: it counts as now.
  auto overdue = task("T", "t");
  overdue.startDate = now.addingTimeInterval(-3 * day);
  // 2.5 plus the 4 points of offset zero. Scored by its stored date, three days back, it would get
  // 0.5.
  EXPECT_EQ(scoreTask(overdue, false, "", now), 6.5);
  // In the completed list the stored start is kept.
  overdue.projectID = "completed";
  // 2.5 less 2, since the stored date is now used and lies more than a day back.
  EXPECT_EQ(scoreTask(overdue, false, "", now), 0.5);
}

TEST(TaskSearchScoring, DoneTasksAreSkippedUnlessAskedForAndThenRankEightBelow) {
  auto done = task("D", "Buy milk");
  done.done = true;
  const std::vector<TaskDo> tasks{done, task("O", "Buy milk")};
  EXPECT_THAT(ids(search(tasks, everything("milk", false))), ElementsAre("O"));
  const auto hits = search(tasks, everything("milk", true));
  ASSERT_THAT(ids(hits), ElementsAre("O", "D"));
  // Title and dates are the same, so completion alone makes the difference: 6.5 against -1.5. A
  // negative score does not remove a hit.
  EXPECT_EQ(hits[0].score - hits[1].score, 8);
}

// --- the date filter -----------------------------------------------------------------------------

TEST(TaskSearchFilter, WindowsIncludeBothEndsAndNeedARelevantDate) {
  using Vorna::TaskUtils::matchesFilters;
  const Platform::Calendar calendar(Platform::TimeZone::utc(), english);
  // The calendar is in UTC, which has no daylight saving, so adding a flat day to this midnight
  // lands exactly on the next one.
  const Date midnight = calendar.startOfDay(now);
  const auto today = TaskSearchOptions::forDay("", true, 50, now, calendar);
  const auto tomorrow = TaskSearchOptions::forDay("", true, 50, now.addingTimeInterval(day), calendar);

  auto atNextMidnight = task("M", "m");
  atNextMidnight.reminder = midnight.addingTimeInterval(day);
  // The next midnight closes today's window and opens tomorrow's. As both ends count, the task
  // belongs to both days.
  EXPECT_TRUE(matchesFilters(atNextMidnight, today, now));
  EXPECT_TRUE(matchesFilters(atNextMidnight, tomorrow, now));

  // A single bound is that one instant.
  const TaskSearchOptions onlyEnd("", true, 50, std::nullopt, midnight.addingTimeInterval(day));
  EXPECT_TRUE(matchesFilters(atNextMidnight, onlyEnd, now));
  atNextMidnight.reminder = midnight.addingTimeInterval(day + 1);
  EXPECT_FALSE(matchesFilters(atNextMidnight, onlyEnd, now));
  // The task is due after the start and still fails: a lone start does not open a window towards
  // the future.
  const TaskSearchOptions onlyStart("", true, 50, midnight, std::nullopt);
  EXPECT_FALSE(matchesFilters(dueIn(task("S", "s"), 1), onlyStart, now));

  // No date at all: never in a window, still a hit without one.
  const auto undated = task("U", "u");
  EXPECT_FALSE(matchesFilters(undated, today, now));
  EXPECT_EQ(search({undated}, everything("")).size(), 1u);

  // A date-only start of an earlier day counts as today, not as its own day.
  auto overdue = task("O", "o");
  overdue.startDate = midnight.addingTimeInterval(-2 * day);
  const auto thatDay = TaskSearchOptions::forDay("", true, 50, midnight.addingTimeInterval(-2 * day), calendar);
  EXPECT_TRUE(matchesFilters(overdue, today, now));
  EXPECT_FALSE(matchesFilters(overdue, thatDay, now));

  // The start wins over the deadline, the deadline over the reminder.
  auto several = task("X", "x");
  several.startDate = now.addingTimeInterval(2 * day);
  several.startDateIncludesTime = true;
  // Deadline and reminder both differ from the start, so the result shows which field was chosen.
  // The deadline is moved an hour further on for the same reason.
  several.deadline = now;
  several.reminder = now;
  EXPECT_EQ(Vorna::TaskUtils::relevantDate(several, now), now.addingTimeInterval(2 * day));
  several.startDate.reset();
  several.deadline = now.addingTimeInterval(hour);
  EXPECT_EQ(Vorna::TaskUtils::relevantDate(several, now), now.addingTimeInterval(hour));

  // A reversed window holds nothing.
  const TaskSearchOptions reversed("", true, 50, now.addingTimeInterval(hour), now.addingTimeInterval(-hour));
  // The task is due at now, halfway between the two bounds. It would match if the bounds were
  // swapped into order first.
  EXPECT_FALSE(matchesFilters(dueIn(task("R", "r"), 0), reversed, now));
}

// --- order and limit -----------------------------------------------------------------------------

TEST(TaskSearchOrder, ScoreThenDatedThenNearestThenTitle) {
  using Vorna::TaskUtils::isHitOrderedBefore;
  // The offset becomes the deadline, and nullopt gives an undated hit. The id stays unset because
  // the comparison cases do not need it.
  const auto hit = [](std::string title, double score, std::optional<double> offset) {
    TaskSearchHit h;
    h.title = std::move(title);
    h.score = score;
    if (offset) h.deadline = now.addingTimeInterval(*offset);
    return h;
  };
  struct Case {
    TaskSearchHit a;
    TaskSearchHit b;
    bool aFirst;
  };
  // The early rows pair "z" with "a", so ordering by title would give the opposite answer and the
  // key under test must decide. In the apple row plain byte order would put "Banana" first, as
  // capitals come before small letters. Equal hits must compare false, since sorting needs a
  // strict order.
  const std::vector<Case> cases{
      {hit("z", 5, std::nullopt), hit("a", 4.5, 0), true},        // score decides
      {hit("z", 5, 30 * hour), hit("a", 5, 50 * hour), true},     // nearer
      {hit("z", 5, -2 * hour), hit("a", 5, 3 * hour), true},      // past counts alike
      {hit("z", 5, 400 * day), hit("a", 5, std::nullopt), true},  // dated first
      {hit("apple", 5, hour), hit("Banana", 5, -hour), true},     // same distance: title
      {hit("Banana", 5, std::nullopt), hit("apple", 5, std::nullopt), false},
      {hit("b", 5, std::nullopt), hit("B", 5, std::nullopt), false},  // case ignored: equal
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isHitOrderedBefore(c.a, c.b, now, english), c.aFirst) << c.a.title << " / " << c.b.title;
  }
  // The start date counts before the deadline.
  auto started = hit("s", 5, 100 * day);
  started.startDate = now.addingTimeInterval(hour);
  EXPECT_TRUE(isHitOrderedBefore(started, hit("d", 5, 2 * hour), now, english));

  // Two hits equal in every key keep their order.
  std::vector<TaskSearchHit> hits{hit("same", 1, std::nullopt), hit("SAME", 1, std::nullopt)};
  hits[0].id = "first";
  hits[1].id = "second";
  Vorna::TaskUtils::sortHits(hits, now, english);
  EXPECT_THAT(ids(hits), ElementsAre("first", "second"));
}

TEST(TaskSearchOrder, TheLimitCutsAfterRanking) {
  // Listed from worst to best, with scores 6.5, 8.5 and 10.5. Cutting before ranking would return
  // "weak".
  const std::vector<TaskDo> tasks{task("weak", "a milk"), task("mid", "milk shake"), task("best", "Milk")};
  EXPECT_THAT(ids(search(tasks, TaskSearchOptions("milk", true, 1, std::nullopt, std::nullopt))), ElementsAre("best"));
  EXPECT_THAT(ids(search(tasks, TaskSearchOptions("milk", true, 2, std::nullopt, std::nullopt))),
              ElementsAre("best", "mid"));
}

// `count` tasks drawn from `seed`: titles from `titles`, some with "milk" notes, some done, some
// due within ten days either side of now.
std::vector<TaskDo> drawnTasks(unsigned seed, int count, const std::vector<std::string>& titles) {
  std::mt19937 random(seed);
  std::vector<TaskDo> tasks;
  for (int i = 0; i < count; ++i) {
    // The running number makes ids unique. The tests that restore list order or build an
    // identified array depend on that.
    auto t = task("T" + std::to_string(i), titles[random() % titles.size()], random() % 3 == 0 ? "milk" : "");
    t.done = random() % 5 == 0;
    // Whole days from -10 to +9. Such coarse steps, with few titles, produce many ties for the
    // ordering tests.
    if (random() % 2 == 0) t.deadline = now.addingTimeInterval(static_cast<double>(random() % 20) * day - 10 * day);
    tasks.push_back(t);
  }
  return tasks;
}

// Picking the best few must give exactly the first few of the full stable sort, ties included.
TEST(TaskSearchOrder, BestFewAreThePrefixOfTheFullStableSort) {
  // Each title contains "milk", so all 400 tasks are hits, as the size check below requires.
  const auto tasks = drawnTasks(7, 400, {"milk", "Milk run", "buy milk", "MILK", "oat milk", "milk"});
  // Built through forDay because the constructor would cut the limit to 100. With no day given
  // there is still no date filter.
  const auto all = search(tasks, TaskSearchOptions::forDay("milk", true, 100'000, std::nullopt));
  ASSERT_EQ(all.size(), tasks.size());

  // The reference: every hit in the order of the tasks, sorted by sortHits.
  std::map<std::string, std::size_t> place;
  for (std::size_t i = 0; i < tasks.size(); ++i) place[tasks[i].id] = i;
  auto reference = all;
  // Undoes the ranking before sortHits runs. Sorting an already ranked list would keep whatever
  // order its ties had, and a wrong tie order would go unseen. Places are unique, so an unstable
  // sort is enough here.
  std::sort(reference.begin(), reference.end(),
            [&](const TaskSearchHit& a, const TaskSearchHit& b) { return place[a.id] < place[b.id]; });
  Vorna::TaskUtils::sortHits(reference, now, english);
  EXPECT_THAT(ids(all), ElementsAreArray(ids(reference)));

  // Goes up to 100, the most the constructor keeps; the size check would fail for a larger limit.
  for (const std::int64_t limit : {1, 7, 50, 100}) {
    const auto few = search(tasks, TaskSearchOptions("milk", true, limit, std::nullopt, std::nullopt));
    ASSERT_EQ(few.size(), static_cast<std::size_t>(limit));
    EXPECT_TRUE(std::equal(few.begin(), few.end(), reference.begin())) << limit;
  }
}

// The search read in place over an identified array gives what the search of a list of the same
// records in the same order gives, place for place (ties keep the list's order).
TEST(TaskSearchOrder, AnIdentifiedArrayIsSearchedAsTheListOfItsRecords) {
  const auto tasks = drawnTasks(11, 300, {"milk", "Milk run", "buy milk", "report", "oat milk", "milk"});
  const Platform::IdentifiedArray<TaskDo> array(tasks);
  // Covers blank and text queries, done tasks kept and dropped, limits below and above the number
  // of tasks, and no window, one day and ten days.
  const std::vector<TaskSearchOptions> requests{
      everything(""),
      everything("milk"),
      everything("milk", false),
      TaskSearchOptions("milk", true, 7, std::nullopt, std::nullopt),
      TaskSearchOptions::forDay("", true, 100'000, now),
      TaskSearchOptions::forDay("milk", false, 100'000, std::nullopt),
      TaskSearchOptions("report", false, 3, now.addingTimeInterval(-5 * day), now.addingTimeInterval(5 * day)),
  };
  for (std::size_t r = 0; r < requests.size(); ++r) {
    const auto inPlace = Vorna::TaskUtils::searchTasks(array, projects(), requests[r], now, english);
    const auto reference = search(tasks, requests[r]);
    // Two empty results would agree without proving anything, so each request must find something.
    EXPECT_FALSE(inPlace.empty()) << r;
    EXPECT_THAT(ids(inPlace), ElementsAreArray(ids(reference))) << r;
    // Compares whole hits, not just ids. The id check before it gives a more readable message when
    // the order differs.
    EXPECT_TRUE(inPlace == reference) << r;
  }
}

// --- the hit -------------------------------------------------------------------------------------

TEST(TaskSearchHit, CarriesTheTaskAndItsProjectOrTheBuiltInList) {
  auto t = task("T", "Pay rent", "by Friday");
  t.priority = 3;
  t.tags = {"tag1"};
  t.startDate = now.addingTimeInterval(-day);  // date-only, overdue: shown as now
  t.endDate = now.addingTimeInterval(hour);
  const auto home = search({t}, everything("rent"));
  ASSERT_EQ(home.size(), 1u);
  // The hit carries the date as shown, not as stored: the start was a day ago and comes back as
  // now.
  EXPECT_EQ(home[0].startDate, now);
  EXPECT_EQ(home[0].endDate, t.endDate);
  EXPECT_EQ(home[0].priority, 3);
  EXPECT_EQ(home[0].tags, t.tags);
  EXPECT_EQ(home[0].projectTitle, "Home");
  EXPECT_EQ(home[0].projectIcon, "folder");
  EXPECT_EQ(home[0].projectColor, "#112233");

  t.projectID = "untitled";
  // The project is found but its title is empty, so the hit falls back to "Project".
  EXPECT_EQ(search({t}, everything("rent"))[0].projectTitle, "Project");

  // None of these ids is in projects(), so title, icon and color come from makeBaseProject. The
  // hit keeps the id it was given, even for "gone".
  for (const std::string id : {"inbox", "completed", "gone"}) {
    t.projectID = id;
    const auto builtIn = Project::makeBaseProject(id);
    const auto hit = search({t}, everything("rent"))[0];
    EXPECT_EQ(hit.projectID, id);
    EXPECT_EQ(hit.projectTitle, builtIn.title) << id;
    EXPECT_EQ(hit.projectIcon, builtIn.icon) << id;
    EXPECT_EQ(hit.projectColor, builtIn.color) << id;
  }
}

TEST(TaskSearchHit, JsonKeysFollowTheFieldsAndLeaveOutAbsentOptionals) {
  TaskSearchHit hit;
  hit.id = "T";
  hit.title = "Title";
  hit.tags = {"a"};
  hit.score = 7.5;
  hit.matchedInTitle = true;
  auto json = hit.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // ElementsAre checks the order too, and this one is not alphabetical, so the JSON object has to
  // keep insertion order. Empty notes and attachments are still written; unset dates and priority
  // are not.
  EXPECT_THAT(keys, ElementsAre("id", "title", "notes", "done", "sectionID", "projectID", "projectTitle",
                                "projectIcon", "projectColor", "tags", "attachments", "score", "matchedInTitle",
                                "matchedInNotes"));
  EXPECT_EQ(TaskSearchHit::decode(json), hit);

  hit.priority = 2;
  hit.startDate = Date(1);
  hit.endDate = Date(2);
  hit.deadline = Date(3);
  hit.reminder = Date(4);
  hit.attachments = {ZelCore::Attachment{.id = "A", .name = "n", .url = "u", .createdAt = Date(5)}};
  json = hit.toJson();
  // By default a date is written as a plain number of seconds since the reference date.
  EXPECT_EQ(json["deadline"], 3.0);
  EXPECT_EQ(TaskSearchHit::decode(json), hit);

  // A caller's own date form.
  const auto iso = [](Date date) { return Platform::Json("day " + std::to_string(static_cast<int>(date.timeIntervalSinceReferenceDate()))); };
  // Reverses the form above: substr(4) drops the four characters of "day ", so "day 4" gives
  // Date(4). Whole seconds suffice, since the test dates have no fraction.
  const auto fromIso = [](const Platform::Json& value, std::string_view) {
    return Date(std::stod(value.get<std::string>().substr(4)));
  };
  json = hit.toJson(iso);
  EXPECT_EQ(json["reminder"], "day 4");
  EXPECT_EQ(TaskSearchHit::decode(json, fromIso), hit);

  // The flag was false, yet its key is still required: decode throws instead of assuming a
  // default, unlike for the optional fields, which may be absent.
  json.erase("matchedInNotes");
  EXPECT_THROW(TaskSearchHit::decode(json, fromIso), Platform::JsonError);
}

}  // namespace
