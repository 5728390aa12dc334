#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/AllDayLayout.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna {
namespace {

using Platform::Date;
using Platform::UUID;

const Platform::Calendar& utc() { return Platform::Calendar::gregorianUTC(); }
constexpr double secondsPerDay = 86400;
const Date column0(0);  // 2001-01-01, the start of column 0 in UTC

UUID idOf(std::uint8_t n) {
  UUID::Bytes b{};
  b[0] = n;
  return UUID(b);
}

// Days first … afterLast − 1 (its end at the midnight that starts afterLast).
AllDayEvent item(std::string title, double first, double afterLast, std::uint8_t id = 0) {
  return {.id = idOf(id), .title = std::move(title), .start = Date(first * secondsPerDay), .end = Date(afterLast * secondsPerDay)};
}

std::vector<std::vector<std::string>> titles(const std::vector<PackedAllDayRow>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : rows) {
    out.emplace_back();
    for (const auto& s : row.segments) out.back().push_back(s.title);
  }
  return out;
}

TEST(AllDayLayout, PackingFirstFitOverTheRange) {
  using Rows = std::vector<std::vector<std::string>>;
  struct Row {
    const char* name;
    std::vector<AllDayEvent> events;
    std::int64_t start, end;
    Rows expected;
  };
  const std::vector<Row> rows{
      {"A, then B and C share a row", {item("C", 2, 5, 3), item("A", 0, 3, 1), item("B", 1, 2, 2)}, 0, 7, {{"A"}, {"B", "C"}}},
      {"touching bars share a row", {item("A", 0, 3), item("B", 3, 4)}, 0, 7, {{"A", "B"}}},
      {"the shorter of one start goes first", {item("Long", 1, 4, 1), item("Short", 1, 2, 2)}, 0, 7,
       {{"Short"}, {"Long"}}},
      {"titles in collation order", {item("b", 1, 2, 1), item("A", 1, 2, 2)}, 0, 7, {{"A"}, {"b"}}},
      {"outside the range gives nothing", {item("Before", -5, -1), item("After", 7, 9)}, 0, 7, {}},
      {"no events", {}, 0, 7, {}},
      {"only the last bar of a row is asked", {item("X", 0, 1, 1), item("Y", 3, 4, 2), item("Z", 1, 3, 3), item("W", 1, 2, 4)},
       0, 7, {{"X", "W", "Y"}, {"Z"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto input = row.events;
    EXPECT_EQ(titles(AllDayLayout::packRows(row.events, column0, row.start, row.end, utc())), row.expected);
    EXPECT_EQ(row.events, input);  // the caller's list is not touched
  }
}

TEST(AllDayLayout, SegmentsAndCaps) {
  struct Row {
    const char* name;
    AllDayEvent event;
    std::int64_t start, end;
    std::optional<std::array<std::int64_t, 4>> indices;  // true start, true end, visible start, visible end
    AllDayCaps caps;
  };
  using C = AllDayCapStyle;
  const std::vector<Row> rows{
      {"zero length is one day", {.title = "Z", .start = Date(2 * secondsPerDay + 3600), .end = Date(2 * secondsPerDay + 3600)}, 0, 7,
       {{2, 3, 2, 3}}, {C::round, C::round, true}},
      {"end before start is one day", {.title = "N", .start = Date(4 * secondsPerDay), .end = Date(2 * secondsPerDay)}, 0, 7, {{4, 5, 4, 5}},
       {C::round, C::round, true}},
      {"an end inside a later day leaves that day out", {.title = "L", .start = Date(secondsPerDay), .end = Date(3 * secondsPerDay + 10)}, 0, 7,
       {{1, 3, 1, 3}}, {C::round, C::round, true}},
      {"from before the range", item("P", -3, 3), 0, 7, {{-3, 3, 0, 3}}, {C::square, C::round, true}},
      {"past the range", item("F", 5, 10), 0, 7, {{5, 10, 5, 7}}, {C::round, C::square, true}},
      {"both ways", item("B", -1, 9), 0, 7, {{-1, 9, 0, 7}}, {C::square, C::square, true}},
      {"entirely after", item("A", 7, 8), 0, 7, std::nullopt, {}},
      {"entirely before", item("E", -2, 0), 0, 7, std::nullopt, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto segment = AllDayLayout::makeSegment(row.event, column0, row.start, row.end, utc());
    ASSERT_EQ(segment.has_value(), row.indices.has_value());
    if (!segment) continue;
    const std::array<std::int64_t, 4> got{segment->trueStartIndex, segment->trueEndIndex, segment->visibleStartIndex,
                                          segment->visibleEndIndex};
    EXPECT_EQ(got, *row.indices);
    EXPECT_EQ(AllDayLayout::capStyles(*segment, row.start, row.end), row.caps);
  }
  // Packed over [−7, 14) but drawn over [0, 7): an item from day −2 has a square start and no title.
  const auto wide = AllDayLayout::makeSegment(item("W", -2, 3), column0, -7, 14, utc());
  ASSERT_TRUE(wide);
  EXPECT_EQ(AllDayLayout::capStyles(*wide, 0, 7), (AllDayCaps{C::square, C::round, false}));
  EXPECT_EQ(AllDayLayout::capStyles(*wide, -7, 14), (AllDayCaps{C::round, C::round, true}));
}

TEST(AllDayLayout, CaseOnlyTitleTiesPackAlikeInEveryInputOrder) {
  // In English letter case is no difference (the POSIX locale's code-point order would make one).
  Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
  // One start and one length; the titles differ only in letter case or not at all, so the ids decide.
  std::vector<AllDayEvent> events{item("meeting", 1, 2, 3), item("Meeting", 1, 2, 1), item("MEETING", 1, 2, 4),
                                  item("Meeting", 1, 2, 2)};
  std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  std::vector<std::string> first;
  int permutations = 0;
  do {
    SCOPED_TRACE(permutations);
    const auto rows = AllDayLayout::packRows(events, column0, 0, 7, utc());
    ASSERT_EQ(rows.size(), 4U);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].segments.front().eventId, idOf(static_cast<std::uint8_t>(i + 1)));
      order.push_back(rows[i].segments.front().title);
    }
    if (first.empty()) first = order;
    EXPECT_EQ(order, first);
    ++permutations;
  } while (std::next_permutation(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.id < b.id; }));
  EXPECT_EQ(permutations, 24);
  EXPECT_EQ(first, (std::vector<std::string>{"Meeting", "Meeting", "meeting", "MEETING"}));

  // The order is strict: irreflexive, and exactly one way for two distinct items.
  for (const auto& a : events) {
    EXPECT_FALSE(AllDayLayout::precedes(a, a));
    for (const auto& b : events) {
      if (a.id != b.id) EXPECT_NE(AllDayLayout::precedes(a, b), AllDayLayout::precedes(b, a));
    }
  }
  Platform::Locale::setProcessDefault(std::nullopt);
}

TEST(AllDayLayout, SortingByCollationKeysKeepsThePlainOrder) {
  // Titles that differ in accents, case, ligatures, digits and scripts, on one start and one length
  // (so the titles decide), and some on other days and lengths, in locales that order them apart.
  const std::vector<std::string> names{"Zoë",  "zoe",    "Zoe",      "Émile", "emile", "Eclair", "éclair", "a",
                                       "A",    "Ångström", "angstrom", "ß",     "ss",    "SS",     "",       "10",
                                       "9",    "Straße",  "strasse",  "Œuvre", "oeuvre", "Ärger", "Arger",  "Ørsted",
                                       "Orsted", "Čaj",   "Caj",      "日本",  "Ñandú", "Nandu", "côte",   "coté"};
  std::vector<AllDayEvent> events;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const double first = i % 5 == 0 ? 2 : 1;
    const double afterLast = i % 7 == 0 ? first + 2 : first + 1;
    events.push_back(item(names[i], first, afterLast, static_cast<std::uint8_t>(names.size() - i)));
    events.push_back(item(names[i], 1, 2, static_cast<std::uint8_t>(100 + i)));  // each title twice, ids apart
  }
  for (const char* locale : {"en_US", "de_DE", "sv_SE", "fr_FR", "cs_CZ", "en_US_POSIX"}) {
    SCOPED_TRACE(locale);
    Platform::Locale::setProcessDefault(Platform::Locale(locale));
    for (int rotation = 0; rotation < 3; ++rotation) {  // the input order must not matter either
      auto plain = events;
      std::rotate(plain.begin(), plain.begin() + rotation * 11, plain.end());
      auto keyed = plain;
      std::ranges::stable_sort(plain, AllDayLayout::precedes);
      AllDayLayout::sortEvents(keyed);
      EXPECT_EQ(keyed, plain);
    }
  }
  Platform::Locale::setProcessDefault(std::nullopt);
}

// The month grid hands the packing its week's day starts; the columns read from them must be the
// ones the calendar gives, across a daylight-saving change and for items reaching out of the week.
TEST(AllDayLayout, KnownDayStartsPackAsTheCalendarDoes) {
  const Platform::Calendar berlin(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US"));
  const Date sunday = *berlin.dateFrom({.year = 2026, .month = 3, .day = 29});  // the clocks go forward
  std::array<Date, 8> starts{};
  for (int d = 0; d < 8; ++d) {
    starts.at(static_cast<std::size_t>(d)) = *berlin.dateByAdding(Platform::CalendarComponent::day, d, sunday);
  }
  const auto at = [&](int day, double hours) {
    return berlin.dateByAdding(Platform::CalendarComponent::day, day, sunday)->addingTimeInterval(hours * 3600);
  };
  std::vector<AllDayEvent> events;
  const std::vector<std::pair<std::pair<int, double>, std::pair<int, double>>> spans{
      {{0, 0}, {1, 0}},   {{0, 0}, {0, 0}},    {{1, 0}, {3, 0}},   {{-3, 0}, {2, 0}}, {{5, 0}, {9, 0}},
      {{6, 0}, {7, 0}},   {{2, 13}, {4, 1}},   {{-9, 0}, {-2, 0}}, {{8, 0}, {10, 0}}, {{0, 23.5}, {1, 0.5}},
      {{4, 0}, {6, 0}},   {{3, 0}, {3, 12}},   {{-1, 22}, {0, 2}}, {{6, 23}, {8, 0}}, {{1, 0}, {1, 0}}};
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const auto& [from, to] = spans[i];
    events.push_back({.id = idOf(static_cast<std::uint8_t>(i + 1)),
                      .title = "E" + std::to_string(i),
                      .start = at(from.first, from.second),
                      .end = at(to.first, to.second)});
  }
  EXPECT_EQ(AllDayLayout::packRows(events, sunday, 0, 7, berlin, starts), AllDayLayout::packRows(events, sunday, 0, 7, berlin));
  for (const AllDayEvent& event : events) {
    EXPECT_EQ(AllDayLayout::makeSegment(event, sunday, 0, 7, berlin, starts), AllDayLayout::makeSegment(event, sunday, 0, 7, berlin))
        << event.title;
  }
}

}  // namespace
}  // namespace Vorna
