/*
 * Checks how a snapshot of events, tasks, calendars and a busy-time overlay becomes the records a
 * week grid draws. The path is: widen the displayed range to a window, filter the events by window
 * and calendar, then add overlay items and dated tasks, each under a stable record id. A build can
 * be cancelled on the way and then gives no result at all. The builders at the top make inputs
 * that fit together by default, so a test spells out only what it is about.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekStoreSync.hpp"

namespace Vorna {
namespace weekstoresync_test {

using Platform::Date;
using Platform::UUID;

const Platform::TimeZone utc = Platform::TimeZone::utc();
const Platform::Calendar utcCalendar(utc, Platform::Locale::enUSPOSIX());
// Seconds in a day, which holds throughout because the tests work in UTC.
constexpr double day = 86400;

// The default calendar is the one snapshot() makes visible, and eventID differs from id so that
// tests can tell the two apart.
ZelCore::Event event(std::string id, double start, double end, std::string calendarID = "work", bool allDay = false) {
  ZelCore::Event e;
  e.id = std::move(id);
  e.eventID = "p-" + e.id;
  e.title = "Title " + e.id;
  e.calendarID = std::move(calendarID);
  e.color = "FF0000";
  e.startDate = Date(start);
  e.endDate = Date(end);
  e.isAllDay = allDay;
  return e;
}

// A missing start or end stays unset, which is how the tests make undated tasks.
ZelCore::TaskDo task(std::string id, std::optional<double> start, std::optional<double> end, std::string project = "p1") {
  ZelCore::TaskDo t;
  t.id = std::move(id);
  t.title = "Do " + t.id;
  if (start) t.startDate = Date(*start);
  if (end) t.endDate = Date(*end);
  t.projectID = std::move(project);
  return t;
}

ZelCore::Project project(std::string id, std::string color) {
  return ZelCore::Project("", false, std::move(color), std::nullopt, "", "", std::move(id), 0, false, false, "", {}, "P");
}

ZelCore::UserCalendar userCalendar(std::string id, std::string title) {
  return ZelCore::UserCalendar(ZelCore::AccessRole::owner, "00FF00", std::move(id), std::move(title),
                               ZelCore::CalendarSource::appleCalendar());
}

WeekStoreSync::Snapshot snapshot() {
  WeekStoreSync::Snapshot s;
  s.timeZone = utc;
  s.accentHex = "0000FF";
  s.visibleCalendarIDs = {"work"};
  s.calendarsByID.emplace("work", userCalendar("work", "Work"));
  return s;
}

const WeekStoreSync::Window window{Date(10 * day), Date(20 * day), false};

// Keeps the order of the records. Events read as "Title x" and tasks as "Do x", so a list of
// titles shows both origin and order.
std::vector<std::string> titles(const std::vector<CalendarEvent>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.title);
  return out;
}

// The window goes two calendar months out on each side: 28 September back to 28 July, 5 October on
// to 5 December.
TEST(WeekStoreSync, WindowWidensByTwoMonthsAndKnowsWhenItIsCovered) {
  const Date displayStart = *utcCalendar.dateFrom({.year = 2025, .month = 9, .day = 28});
  const Date displayEnd = *utcCalendar.dateFrom({.year = 2025, .month = 10, .day = 5});
  const auto open = WeekStoreSync::storeSyncWindow(displayStart, displayEnd, std::nullopt, std::nullopt, utcCalendar);
  EXPECT_EQ(open.start, *utcCalendar.dateFrom({.year = 2025, .month = 7, .day = 28}));
  EXPECT_EQ(open.end, *utcCalendar.dateFrom({.year = 2025, .month = 12, .day = 5}));
  EXPECT_FALSE(open.alreadyCovered);

  struct Case {
    double startShift, endShift;
    bool covered;
  };
  // The shifts move the range already held, in days. It covers the window when it starts no later
  // and ends no earlier, and equal bounds are enough; one day short on either side is not.
  for (const Case c : {Case{0, 0, true}, Case{-1, 0, true}, Case{1, 0, false}, Case{0, 1, true}, Case{0, -1, false}}) {
    const auto w = WeekStoreSync::storeSyncWindow(displayStart, displayEnd, open.start.addingTimeInterval(c.startShift * day),
                                                  open.end.addingTimeInterval(c.endShift * day), utcCalendar);
    EXPECT_EQ(w.alreadyCovered, c.covered) << c.startShift << " " << c.endShift;
  }
  // With only one bound known nothing can count as covered.
  EXPECT_FALSE(WeekStoreSync::storeSyncWindow(displayStart, displayEnd, open.start, std::nullopt, utcCalendar).alreadyCovered);
}

// Both window edges are inclusive. An event ending exactly at day 10 is kept and one ending a
// second earlier is dropped; the same holds for starts at day 20.
TEST(WeekStoreSync, MapsTheEventsThatMeetTheWindowInVisibleCalendarsThenOverlayThenTasks) {
  auto s = snapshot();
  s.events.append(event("ends-at-start", 5 * day, 10 * day));
  s.events.append(event("before", 5 * day, 10 * day - 1));
  s.events.append(event("starts-at-end", 20 * day, 21 * day));
  s.events.append(event("after", 20 * day + 1, 21 * day));
  s.events.append(event("hidden", 12 * day, 13 * day, "private"));
  s.events.append(event("all-day", 12 * day, 13 * day, "work", true));
  s.tasks.append(task("t1", 12 * day, 12 * day + 3600));
  PlannerAvailabilityOverlayEntry entry;
  // The busy event lies in a calendar that is not visible and still appears, because the calendar
  // filter does not apply to the overlay.
  entry.participants.push_back({"ann@x.org", "Ann", "#336699", {event("busy", 11 * day, 11 * day + 3600, "other")}});
  s.overlay.plannerToolbar = entry;

  const auto result = WeekStoreSync::build(s, window);
  ASSERT_TRUE(result);
  EXPECT_EQ(titles(*result->timedEvents),
            (std::vector<std::string>{"Title ends-at-start", "Title starts-at-end", "Title busy", "Do t1"}));
  ASSERT_EQ(result->allDayEvents->size(), 1u);
  EXPECT_EQ(result->allDayEvents->front().title, "Title all-day");
  const CalendarEvent& first = result->timedEvents->front();
  EXPECT_EQ(first.calendarName, "Work");
  EXPECT_TRUE(first.isInteractive);
  // Event records (timed and all-day) are mapped both ways; overlay and task records are not.
  EXPECT_EQ(result->internalIdToExternalId.size(), 3u);
  EXPECT_EQ(result->internalIdToExternalId.at(first.id), "ends-at-start");
  EXPECT_EQ(result->externalEventIDToInternalId.at("all-day"), result->allDayEvents->front().id);
  // Index 2 is the overlay item, since the two timed events come before it. It is drawn half
  // transparent, takes no clicks and names no calendar.
  const CalendarEvent& busy = (*result->timedEvents)[2];
  EXPECT_FALSE(busy.isInteractive);
  EXPECT_DOUBLE_EQ(busy.color.opacity, 0.5);
  EXPECT_EQ(busy.calendarName, std::nullopt);

  // With no visible calendar the events and their id mappings go, while overlay and tasks stay.
  s.visibleCalendarIDs.clear();
  const auto none = WeekStoreSync::build(s, window);
  EXPECT_EQ(titles(*none->timedEvents), (std::vector<std::string>{"Title busy", "Do t1"}));
  EXPECT_TRUE(none->internalIdToExternalId.empty());
}

// An id that is already a UUID is used as it is; another is hashed together with the eventID. The
// dates take no part, so an event moved in time keeps its record.
TEST(WeekStoreSync, RecordIdsFollowTheIdRules) {
  const UUID uuid = UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF").value();
  EXPECT_EQ(WeekStoreSync::eventRecordUUID(event(uuid.uuidString(), 0, 1)), uuid);
  const UUID hashed = WeekStoreSync::eventRecordUUID(event("g-1", 0, 1));
  EXPECT_EQ(hashed, WeekStoreSync::eventRecordUUID(event("g-1", 5, 6)));
  auto other = event("g-1", 0, 1);
  other.eventID = "another";
  EXPECT_NE(hashed, WeekStoreSync::eventRecordUUID(other));
  // The hash fills only the first eight of the sixteen bytes.
  EXPECT_TRUE(std::all_of(hashed.bytes().begin() + 8, hashed.bytes().end(), [](auto b) { return b == 0; }));
  const auto busy = event("g-1", 0, 1);
  // The participant's address goes into the id, so one meeting shared by two people gives two
  // records. It also differs from the event's own record id, so both can be on the grid together.
  EXPECT_NE(WeekStoreSync::overlayItemUUID("a@x.org", busy), WeekStoreSync::overlayItemUUID("b@x.org", busy));
  EXPECT_EQ(WeekStoreSync::overlayItemUUID("a@x.org", busy), WeekStoreSync::overlayItemUUID("a@x.org", busy));
  EXPECT_NE(WeekStoreSync::overlayItemUUID("a@x.org", busy), hashed);
}

// A task needs both a start and an end to get a record, and a task in the "deleted" project gets
// none.
TEST(WeekStoreSync, TaskRecordsTakeTheirProjectColourAndSkipUndatedAndDeletedTasks) {
  Platform::IdentifiedArray<ZelCore::Project> projects;
  projects.append(project("p1", "112233"));
  projects.append(project("before", "445566"));
  EXPECT_FALSE(WeekStoreSync::makeTaskCalendarEvent(task("a", 0, std::nullopt), projects, "0000FF"));
  EXPECT_FALSE(WeekStoreSync::makeTaskCalendarEvent(task("b", std::nullopt, 10), projects, "0000FF"));
  EXPECT_FALSE(WeekStoreSync::makeTaskCalendarEvent(task("c", 0, 10, "deleted"), projects, "0000FF"));

  // A completed task sits in the "completed" project, so its colour comes from the project it had
  // before. The empty title is replaced by "Task".
  auto done = task("d", 0, 10, "completed");
  done.beforeDoneProjectID = "before";
  done.done = true;
  done.title = "";
  const auto record = WeekStoreSync::makeTaskCalendarEvent(done, projects, "0000FF");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->id, CalendarEvent::taskUUID("d"));
  EXPECT_EQ(record->title, "Task");
  EXPECT_TRUE(record->isTask && record->isDone && record->isInteractive);
  EXPECT_EQ(record->taskId, "d");
  EXPECT_EQ(record->color, ZelCore::Color::fromPlatformHex("445566"));
  EXPECT_EQ(WeekStoreSync::makeTaskCalendarEvent(task("e", 0, 10), projects, "0000FF")->color,
            ZelCore::Color::fromPlatformHex("112233"));
  // A project that is not in the list falls back to the accent colour passed in.
  EXPECT_EQ(WeekStoreSync::makeTaskCalendarEvent(task("f", 0, 10, "nowhere"), projects, "0000FF")->color,
            ZelCore::Color::fromPlatformHex("0000FF"));
}

// When toolbar and editor both have an entry, only the editor's is used: the toolbar participant's
// event does not appear among the records.
TEST(WeekStoreSync, OverlayTakesTheActiveEntryOnceperIdAndStopsWhenCancelled) {
  PlannerAvailabilityOverlayState overlay;
  PlannerAvailabilityOverlayEntry toolbar;
  toolbar.interactionMode = PlannerOverlayInteractionMode::inspection;
  toolbar.participants.push_back({"t@x.org", "T", "#FF0000", {event("tb", 0, 3600)}});
  overlay.plannerToolbar = toolbar;
  EXPECT_TRUE(WeekStoreSync::isInspectionMode(overlay));

  PlannerAvailabilityOverlayEntry editor;
  auto birthday = event("bd", 0, day, "x", true);
  birthday.type = ZelCore::EventType::birthday;
  const auto meeting = event("m", 0, 3600);
  // The meeting is listed twice for this participant and once for the next, to show that repeats
  // are dropped per person and not across people.
  editor.participants.push_back({"e@x.org", "E", "#00FF00", {meeting, birthday, meeting}});
  editor.participants.push_back({"f@x.org", "F", "#0000FF", {meeting}});
  overlay.eventEditor = editor;
  EXPECT_FALSE(WeekStoreSync::isInspectionMode(overlay));  // the editor's entry speaks, in normal mode

  const auto records = WeekStoreSync::overlayRecords(overlay, utc);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->timedEvents.size(), 2u);  // the repeated meeting of e@ once, f@'s apart
  EXPECT_NE(records->timedEvents[0].id, records->timedEvents[1].id);
  ASSERT_EQ(records->allDayEvents.size(), 1u);
  EXPECT_TRUE(records->allDayEvents[0].isBirthday);
  EXPECT_FALSE(records->allDayEvents[0].isInteractive);

  int polls = 0;
  // The first poll lets the work go on and the second stops it, so a cancel halfway gives nothing
  // instead of a partial list.
  EXPECT_FALSE(WeekStoreSync::overlayRecords(overlay, utc, [&] { return ++polls > 1; }));
  EXPECT_FALSE(WeekStoreSync::isInspectionMode({}));
}

// A cancelled build returns no result, so a caller cannot mistake an unfinished one for an empty
// week.
TEST(WeekStoreSync, BuildGivesNothingWhenCancelledAfterTheEventFilter) {
  auto s = snapshot();
  s.events.append(event("a", 12 * day, 13 * day));
  EXPECT_FALSE(WeekStoreSync::build(s, window, [] { return true; }));
}

}  // namespace weekstoresync_test
}  // namespace Vorna
