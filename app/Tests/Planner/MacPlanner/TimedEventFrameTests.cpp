/*
 * Checks the geometry and order that TimedEventFrame::layout gives to timed items of one day. Most
 * tests describe items by wall-clock hours, run them through layOut and compare the frames, in
 * output order, with positions worked out by hand. Others call layout directly, for tasks with
 * their own ids and for days with a clock change. Where too many items share a time, the tests
 * also read the overflow list, which holds the items that got no box of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/TimedEventFrame.hpp"
#include "app/Tests/Planner/MacPlanner/MacPlannerTestSupport.hpp"

namespace Vorna::Testing {
namespace {

// At 60 points an hour a minute is one point, so 9:00 lies at 32 + 9 × 60 = 572. Frames are inset
// by 2 at the top and lose 4 in height, which gives the 574 and 56 seen in the cases. A lone item
// is 220 - 10 = 210 wide and starts 2 points into its day.
constexpr double dayWidth = 220;
constexpr double hourRow = 60;
constexpr double top = 32;

struct Item {
  int id;
  const char* title;
  int startHour, startMinute, endHour, endMinute;
  int endDay = 0;  // days after the laid-out day
};
// The frame is x, y, width, height, and entries must be listed in the order the layout returns
// them.
struct Expected {
  const char* title;
  QRectF frame;
};

// Lays out `items` on Monday 9 June 2025 (day 0) in Berlin.
std::vector<TimedEventFrame> layOut(const std::vector<Item>& items, std::int64_t day = 0, double width = dayWidth,
                                    std::vector<TimedEventOverflow>* overflow = nullptr) {
  // The day index counts from 9 June, so the items keep their dates while a caller asks for
  // another day's pieces.
  const auto cal = calendarIn("Europe/Berlin");
  std::vector<CalendarEvent> events;
  for (const Item& i : items) {
    events.push_back(timed(i.id, i.title, wallTime(cal, 2025, 6, 9, i.startHour, i.startMinute),
                           wallTime(cal, 2025, 6, 9 + i.endDay, i.endHour, i.endMinute)));
  }
  return TimedEventFrame::layout(events, day, wallTime(cal, 2025, 6, 9), cal, cal.timeZone(), width, hourRow, top,
                                 overflow);
}

void expectFrames(const std::vector<TimedEventFrame>& frames, const std::vector<Expected>& expected) {
  // The size check returns first, so the loop cannot index past the shorter list.
  ASSERT_EQ(frames.size(), expected.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(frames[i].event.title, expected[i].title);
    EXPECT_NEAR(frames[i].frame.x(), expected[i].frame.x(), 0.01);
    EXPECT_NEAR(frames[i].frame.y(), expected[i].frame.y(), 0.01);
    EXPECT_NEAR(frames[i].frame.width(), expected[i].frame.width(), 0.01);
    EXPECT_NEAR(frames[i].frame.height(), expected[i].frame.height(), 0.01);
  }
}

TEST(TimedEventFrame, LaysOutOverlapsAsClustersOfSideBySideColumns) {
  // Three columns that overlap by 16 share 210 points: 3 × 80.67 - 2 × 16 = 210. Each column
  // starts 64.67 after the one before.
  const double third = (210.0 + 32) / 3;
  struct Case {
    const char* name;
    std::vector<Item> items;
    // With two columns each is (210 + 16) / 2 = 113 wide and the second starts at 2 + 97 = 99. A
    // column is free again once its item ends: C at 10:00 goes back to x 2 after B. In the
    // widening case only A, in the third column, is still running at 11:00, so C spans two
    // columns, 2 × 80.67 - 16 = 145.33. Five minutes would leave 5 - 4 = 1 point, hence the floor
    // of 12.
    std::vector<Expected> expected;
  } cases[] = {
      {"one hour", {{1, "A", 9, 0, 10, 0}}, {{"A", {2, 574, 210, 56}}}},
      {"five minutes keep twelve points", {{1, "A", 9, 0, 9, 5}}, {{"A", {2, 574, 210, 12}}}},
      {"two overlapping share the day, overlapping by 16",
       {{1, "A", 9, 0, 10, 0}, {2, "B", 9, 30, 10, 30}},
       {{"A", {2, 574, 113, 56}}, {"B", {99, 604, 113, 56}}}},
      {"the shorter of two starting together comes first",
       {{1, "A", 9, 0, 11, 0}, {2, "B", 9, 0, 10, 0}, {3, "C", 10, 0, 11, 0}},
       {{"B", {2, 574, 113, 56}}, {"A", {99, 574, 113, 116}}, {"C", {2, 634, 113, 56}}}},
      {"a piece widens into the free columns to its right",
       {{1, "A", 9, 0, 12, 0}, {2, "B", 9, 0, 10, 0}, {3, "C", 11, 0, 12, 0}, {4, "D", 9, 0, 9, 30}},
       {{"D", {2, 574, third, 26}},
        {"B", {2 + (third - 16), 574, third, 56}},
        {"A", {2 + 2 * (third - 16), 574, third, 176}},
        {"C", {2, 694, 2 * third - 16, 56}}}},
      {"touching items are two clusters",
       {{1, "A", 9, 0, 10, 0}, {2, "B", 10, 0, 11, 0}},
       {{"A", {2, 574, 210, 56}}, {"B", {2, 634, 210, 56}}}},
      {"past midnight the first day's piece reaches the bottom",
       {{1, "Late", 22, 0, 2, 0, 1}},
       {{"Late", {2, 32 + 1320 + 2, 210, 116}}}},
      {"an empty or reversed item gives nothing", {{1, "Zero", 9, 0, 9, 0}, {2, "Back", 10, 0, 9, 0}}, {}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectFrames(layOut(c.items), c.expected);
  }
}

TEST(TimedEventFrame, TheNextDaysPieceStartsAtTheTopAndCarriesItsDay) {
  // Asking for day 1 shifts x by one day width, 220 + 2 = 222. The piece runs from midnight to
  // 2:00, so it starts at 32 + 2 and is 120 - 4 = 116 high.
  const auto frames = layOut({{1, "Late", 22, 0, 2, 0, 1}}, 1);
  expectFrames(frames, {{"Late", {222, 34, 210, 116}}});
  EXPECT_EQ(frames[0].dayIndex, 1);
  const auto cal = calendarIn("Europe/Berlin");
  EXPECT_EQ(frames[0].segmentStart, wallTime(cal, 2025, 6, 10));
  EXPECT_EQ(frames[0].segmentEnd, wallTime(cal, 2025, 6, 10, 2));
  EXPECT_EQ(frames[0].event.start, wallTime(cal, 2025, 6, 9, 22));  // the whole item
}

TEST(TimedEventFrame, EqualTimesAndTitlesAreOrderedByIdWhateverTheInputOrder) {
  std::vector<Item> items = {{3, "Same", 9, 0, 10, 0}, {1, "Same", 9, 0, 10, 0}, {2, "Same", 9, 0, 10, 0}};
  // next_permutation visits all 3! = 6 orders only when it starts from the lowest one, so the
  // items are sorted by the same comparison first.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
  do {
    const auto frames = layOut(items);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].event.id, idNumber(1));
    EXPECT_EQ(frames[1].event.id, idNumber(2));
    EXPECT_EQ(frames[2].event.id, idNumber(3));
  } while (std::next_permutation(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.id < b.id; }));
}

// A task whose id is no UUID is named by a hash keyed anew at each launch. Tasks alike in time and
// title follow their task ids, in the columns and in the drawing order, whatever the input order,
// so they keep their places from one launch to the next; records with ids of their own keep the id
// order, before them.
TEST(TimedEventFrame, TasksAlikeInTimeAndTitleFollowTheirTaskIds) {
  const auto cal = calendarIn("Europe/Berlin");
  const Platform::Date start = wallTime(cal, 2025, 6, 9, 14);
  const Platform::Date end = wallTime(cal, 2025, 6, 9, 15);
  // The records go in as 2 then 1 and the tasks out of sequence, so the expected order cannot come
  // from the input order.
  std::vector<CalendarEvent> items = {timed(2, "Same", start, end), timed(1, "Same", start, end)};
  for (const char* taskId : {"T8", "T3", "T5", "T1", "T7", "T2", "T6", "T4"}) {
    CalendarEvent task = timed(0, "Same", start, end);
    // The id is derived from the task id and replaces the placeholder 0; the task id itself is
    // kept as the key that settles ties.
    task.id = CalendarEvent::taskUUID(taskId);
    task.isTask = true;
    task.taskId = taskId;
    items.push_back(task);
  }
  const std::vector<std::string> expected = {"1", "2", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8"};
  const auto names = [](const std::vector<TimedEventFrame>& frames) {
    std::vector<std::string> out;
    // Only tasks carry a task id, so the two plain records fall back to a name taken from their
    // id.
    for (const auto& f : frames) out.push_back(f.event.taskId.value_or(f.event.id == idNumber(1) ? "1" : "2"));
    return out;
  };
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed input" : "input as made");
    if (reversed) std::reverse(items.begin(), items.end());
    // Ten at one time do not fit side by side: the last ones stand behind the "+N" box, in order.
    std::vector<TimedEventOverflow> overflow;
    auto frames = TimedEventFrame::layout(items, 0, wallTime(cal, 2025, 6, 9), cal, cal.timeZone(), dayWidth, hourRow,
                                          top, &overflow);
    ASSERT_EQ(overflow.size(), 1u);
    std::vector<TimedEventFrame> behind;
    // The overflow holds bare events. Wrapping them in frames with the shared start and end lets
    // them be named and sorted together with the boxes shown.
    for (const CalendarEvent& e : overflow[0].events) behind.push_back({.event = e, .segmentStart = start, .segmentEnd = end});
    // Takes the shown frames by value but reads behind by reference, so a later call sees behind
    // in its reversed state.
    const auto all = [&](std::vector<TimedEventFrame> shown) {
      shown.insert(shown.end(), behind.begin(), behind.end());
      return shown;
    };
    EXPECT_EQ(names(all(frames)), expected);
    // Both parts are turned round before joining, so the sort has real work to do. Times and
    // titles are equal throughout, which leaves precedes only the ids to decide by.
    std::reverse(frames.begin(), frames.end());
    std::reverse(behind.begin(), behind.end());
    frames = all(frames);
    std::sort(frames.begin(), frames.end(), TimedEventFrame::precedes);
    EXPECT_EQ(names(frames), expected);
  }
}

// On a day that loses or gains an hour, an item sits on the lines of its wall-clock times, as
// the hour labels and the now line do.
TEST(TimedEventFrame, DaylightSavingDaysPlaceItemsByWallClock) {
  struct Case {
    const char* name;
    const char* zone;
    int year, month, day;
  } cases[] = {
      {"Berlin spring forward", "Europe/Berlin", 2025, 3, 30},
      {"Berlin fall back", "Europe/Berlin", 2025, 10, 26},
      {"Santiago, where midnight is skipped", "America/Santiago", 2025, 9, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cal = calendarIn(c.zone);
    // Starting from noon, which exists on all three days, gives the true first moment of the day
    // even where midnight is skipped.
    const auto base = cal.startOfDay(wallTime(cal, c.year, c.month, c.day, 12));
    const std::vector<CalendarEvent> events = {
        timed(1, "Afternoon", wallTime(cal, c.year, c.month, c.day, 15), wallTime(cal, c.year, c.month, c.day, 16))};
    const auto frames = TimedEventFrame::layout(events, 0, base, cal, cal.timeZone(), dayWidth, hourRow, top);
    ASSERT_EQ(frames.size(), 1u);
    // 15:00 must lie at 32 + 900 + 2 = 934. Counting elapsed hours instead would give 14 hours in
    // spring and 16 in autumn, one row too high or too low.
    EXPECT_DOUBLE_EQ(frames[0].frame.y(), top + 15 * hourRow + 2);
    EXPECT_DOUBLE_EQ(frames[0].frame.height(), hourRow - 4);
  }
}

// Many items at one time never become slivers: each box shown is at least the minimum width, and
// the items that do not fit stand behind one "+N" box per slot, in the last column shown.
TEST(TimedEventFrame, ACrowdedSlotKeepsReadableBoxesAndGathersTheRestBehindAPlusBox) {
  // Ids run upwards from first. Groups joined in one case need separate ranges, because the check
  // at the end counts distinct ids.
  const auto crowd = [](int first, int count, int hour) {
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) items.push_back({first + i, "Task", hour, 0, hour, 30});
    return items;
  };
  const auto with = [](std::vector<Item> items, const std::vector<Item>& more) {
    items.insert(items.end(), more.begin(), more.end());
    return items;
  };
  struct Case {
    const char* name;
    double width;
    // At width 220 eight columns are (210 + 7 × 16) / 8 = 40.25 wide, and eight tasks fill them.
    // With the interview in one column and the "+N" box in the last, six of twenty tasks are
    // shown: 7 boxes and 14 behind. The workshop case gives 1 + 6 + 6 boxes and leaves 10 - 6 = 4
    // behind in each slot.
    std::vector<Item> items;
    std::size_t boxes;
    std::vector<std::size_t> behind;  // the items behind each "+N" box, in time order
    std::vector<int> slotHours;
  } cases[] = {
      {"twenty tasks over an interview", 220, with({{100, "Interview", 13, 30, 15, 0}}, crowd(1, 20, 14)), 7, {14}, {14}},
      {"eight fit side by side", 220, crowd(1, 8, 14), 8, {}, {}},
      {"a narrow day shows one box and the rest", 85, crowd(1, 3, 9), 1, {2}, {9}},
      {"two crowded slots under a long event", 220,
       with(with({{100, "Workshop", 9, 0, 17, 0}}, crowd(1, 10, 10)), crowd(20, 10, 15)), 13, {4, 4}, {10, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TimedEventOverflow> overflow;
    const auto frames = layOut(c.items, 0, c.width, &overflow);
    EXPECT_EQ(frames.size(), c.boxes);
    const double usable = c.width - 10;
    for (const TimedEventFrame& f : frames) {
      EXPECT_GE(f.frame.width(), TimedEventFrame::minimumColumnWidth - 0.01) << f.event.title;
      EXPECT_LE(f.frame.right(), 2 + usable + 0.01);
    }
    // The counts must agree before the loop indexes behind and slotHours by the same position.
    ASSERT_EQ(overflow.size(), c.behind.size());
    std::set<Platform::UUID> seen;
    for (const TimedEventFrame& f : frames) seen.insert(f.event.id);
    for (std::size_t i = 0; i < overflow.size(); ++i) {
      EXPECT_EQ(overflow[i].events.size(), c.behind[i]);
      EXPECT_NEAR(overflow[i].frame.y(), top + c.slotHours[i] * hourRow + 2, 0.01) << "at its slot's time";
      EXPECT_NEAR(overflow[i].frame.right(), 2 + usable, 0.01) << "in the last column shown";
      EXPECT_GE(overflow[i].frame.width(), TimedEventFrame::minimumColumnWidth - 0.01);
      // The set already holds the ids of the boxes, so a failed insert means an item is both shown
      // and hidden, or hidden twice. The final size then shows that none was lost.
      for (const CalendarEvent& e : overflow[i].events) EXPECT_TRUE(seen.insert(e.id).second) << "listed once";
    }
    EXPECT_EQ(seen.size(), c.items.size()) << "every item is a box or behind a +N";
  }
}

}  // namespace
}  // namespace Vorna::Testing
