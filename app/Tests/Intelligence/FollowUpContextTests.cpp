// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include <gmock/gmock.h>
// clang-format on

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "app/Sources/Intelligence/FollowUpContextBuilder.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/JsonWriter.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using Platform::Date;

// Builds and reads the context in a pinned zone at a pinned moment.
class FollowUpContextTests : public Platform::FeatureTest {
 protected:
  // The zone is set for the whole process, so it is put back even when a test leaves early through
  // a failed assertion.
  ~FollowUpContextTests() override {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::utc());
  }

  // Pins zone and present. The zone comes first because localDate() reads the current calendar;
  // the other way round, the hour would be taken in the previous zone. Call it before build(),
  // which gets its date from these defaults, and before making local dates.
  void at(const char* zone, int year, int month, int day, int hour) {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier(zone));
    now = localDate(year, month, day, hour);
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(now));
    Platform::DependencyValues::setProcessDefault(values);
  }

  // Turns wall-clock parts into a moment in the zone that at() set last. The result is
  // dereferenced unchecked, so the parts have to form a date.
  static Date localDate(int year, int month, int day, int hour, int minute = 0) {
    Platform::DateComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    parts.minute = minute;
    return *Platform::Calendar::current().dateFrom(parts);
  }

  // Runs the builder to its end without moving the clock, so building may not wait for time to
  // pass. The builder is declared before the task and thus outlives the coroutine that works on
  // it.
  FollowUpContext build(std::int64_t limit) {
    FollowUpContextBuilder builder;
    auto task = Platform::spawn(loop.executor(), builder.build(limit));
    loop.runUntilIdle();
    return task.resultNow();
  }

  // `withTime` decides whether the start is a moment or just a day. That matters below: an untimed
  // task from the past moves to today, a timed one does not.
  static ZelCore::TaskDo task(std::string id, std::optional<Date> start, bool withTime,
                              bool done = false) {
    auto made = makeProposedTask({.id = id,
                                  .title = "Task " + id,
                                  .projectID = "p1",
                                  .sectionID = "p1",
                                  .startDate = start,
                                  .startDateIncludesTime = withTime,
                                  .now = Date(0)});
    // Set afterwards, because the template is given no done state.
    made.done = done;
    return made;
  }

  // The default calendar is the visible one that store() creates. Other ids serve to test hidden
  // and unknown calendars.
  static ZelCore::Event event(std::string id, Date start, Date end,
                              std::string calendarID = "visible") {
    return makeProposedEvent({.id = id,
                              .eventID = "ek-" + id,
                              .calendarID = std::move(calendarID),
                              .color = "#3E95FF",
                              .source = ZelCore::CalendarSource::appleCalendar(),
                              .title = "Event " + id,
                              .startDate = start,
                              .endDate = end});
  }

  // Replaces both lists and always writes the same two calendars, one shown and one hidden, so the
  // calendar filter has something to act on.
  static void store(std::vector<ZelCore::TaskDo> tasks, std::vector<ZelCore::Event> events) {
    Platform::Shared(SharedKeys::allTasks)
        .set(Platform::IdentifiedArray<ZelCore::TaskDo>(std::move(tasks)));
    Platform::Shared(SharedKeys::allEvents)
        .set(Platform::IdentifiedArray<ZelCore::Event>(std::move(events)));
    ZelCore::UserCalendar visible(ZelCore::AccessRole::owner, "3366FF", "visible", "Visible",
                                  ZelCore::CalendarSource::appleCalendar());
    ZelCore::UserCalendar hidden(ZelCore::AccessRole::owner, "3366FF", "hidden", "Hidden",
                                 ZelCore::CalendarSource::appleCalendar());
    hidden.isVisible = false;
    Platform::Shared(SharedKeys::allCalendars)
        .set(Platform::IdentifiedArray<ZelCore::UserCalendar>({visible, hidden}));
  }

  // Merges task and event ids into one sorted list, so a test states what a day holds without its
  // order. The slice must have a value.
  static std::vector<std::string> ids(const std::optional<FollowUpContext::DaySlice>& slice) {
    std::vector<std::string> out;
    for (const auto& hit : slice->tasks)
      out.push_back(hit.id);
    for (const auto& hit : slice->events)
      out.push_back(hit.id);
    std::ranges::sort(out);
    return out;
  }

  Date now;
};

// Builds a chat of numbered messages, oldest first. Odd ones come from the user, and each third
// one has a follow-up origin. The numbers in the text let a test see which messages were kept.
AIChatThread threadOf(int messages, std::optional<std::string> summary) {
  std::vector<AIChatMessage> list;
  for (int i = 1; i <= messages; ++i) {
    list.emplace_back(Platform::UUID(), "message " + std::to_string(i), i % 2 == 1, Date(i),
                      i % 3 == 0 ? std::optional(MessageOrigin::followUp) : std::nullopt);
  }
  return AIChatThread(Platform::UUID(), std::move(list), std::move(summary), Date(0), Date(0));
}

TEST_F(FollowUpContextTests, MemoryAndThreadAreTrimmedCutAndLeftOutWhenEmpty) {
  at("UTC", 2026, 3, 10, 9);
  std::string longMemory;
  // 1500 letters with an é at each fiftieth place. Mixing letter widths shows whether the cut
  // counts letters or bytes, and whether it could split a letter.
  for (int i = 0; i < 1500; ++i)
    longMemory += i % 50 == 0 ? "\u00e9" : "m";  // 24 two-byte letters in the first 1200
  struct Case {
    const char* name;
    std::optional<std::string> memory;   // none: no file
    std::optional<AIChatThread> thread;  // none: no file
    std::optional<std::string> staticMemory;
    std::optional<std::string> allMemories;
    std::optional<std::string> summary;
    std::optional<std::size_t> messageCount;
    std::string firstMessage;
  };
  // Memory is trimmed and then cut to 1200 letters: 24 of them take two bytes, hence 1224 bytes,
  // while `allMemories` stays whole. Of 30 messages the newest 25 remain, so the first is number
  // 6. An empty summary is kept as an empty text, unlike a missing one.
  const std::vector<Case> cases = {
      {"no files", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, ""},
      {"blank memory, no messages, no summary", " \n\n \t\n", threadOf(0, std::nullopt),
       std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
      {"long memory, 30 messages, empty summary", "\n\n" + longMemory + " \n", threadOf(30, ""),
       longMemory.substr(0, 1224), longMemory, "", 25, "message 6"},
      {"short memory, 3 messages, a summary", "  likes tea  ", threadOf(3, "We spoke."),
       "likes tea", "likes tea", "We spoke.", 3, "message 1"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The context cannot see a difference between a missing file and an empty value, so both are
    // stored the same way here.
    Platform::Shared<std::string>(SharedKeys::aiStaticUserMemory).set(row.memory.value_or(""));
    Platform::Shared(SharedKeys::aiChatThread).set(row.thread.value_or(threadOf(0, std::nullopt)));
    const auto context = build(50);
    EXPECT_EQ(context.staticUserMemory, row.staticMemory);
    EXPECT_EQ(context.allMemories, row.allMemories);
    EXPECT_EQ(context.recentChatSummary, row.summary);
    // Stops the test on a mismatch, since the block below dereferences the messages.
    ASSERT_EQ(context.recentMessages.has_value(), row.messageCount.has_value());
    if (row.messageCount) {
      EXPECT_EQ(context.recentMessages->size(), *row.messageCount);
      EXPECT_EQ(context.recentMessages->front().text, row.firstMessage);
      EXPECT_EQ(context.recentMessages->back().text, row.thread->messages.back().text);
    }
    // A missing value leaves its key out rather than writing null, but the four days are there
    // even when nothing is stored.
    const auto json = context.toJson();
    EXPECT_EQ(json.contains("staticUserMemory"), row.staticMemory.has_value());
    EXPECT_EQ(json.contains("recentChatSummary"), row.summary.has_value());
    EXPECT_EQ(json.contains("recentMessages"), row.messageCount.has_value());
    for (const char* day : {"yesterday", "today", "tomorrow", "dayAfterTomorrow"})
      EXPECT_TRUE(json.contains(day)) << day;
  }
}

TEST_F(FollowUpContextTests, SliceDatesStayLocalMidnightsAcrossDaylightSavingChanges) {
  struct Case {
    const char* name;
    int month, day;
    std::vector<double> gapsInHours;  // yesterday→today, today→tomorrow, tomorrow→day after
  };
  // In Berlin 29 March 2026 lasts 23 hours and 25 October lasts 25. Stepping by 86400 s would miss
  // midnight there, so the days have to be stepped with the calendar.
  const std::vector<Case> cases = {
      {"an ordinary week", 3, 10, {24, 24, 24}},
      {"the spring change falls today", 3, 29, {24, 23, 24}},
      {"the autumn change falls yesterday", 10, 26, {25, 24, 24}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    at("Europe/Berlin", 2026, row.month, row.day, 10);
    store({}, {});
    const auto context = build(50);
    const std::vector<Date> dates = {context.yesterday->date, context.today->date,
                                     context.tomorrow->date, context.dayAfterTomorrow->date};
    // Anchors the row to a known midnight; the gaps alone would also hold for four days that were
    // all shifted.
    EXPECT_EQ(dates[1], localDate(2026, row.month, row.day, 0));
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(
          dates[i + 1].timeIntervalSinceReferenceDate() - dates[i].timeIntervalSinceReferenceDate(),
          row.gapsInHours[i] * 3600)
          << i;
      // A right gap does not prove a midnight by itself, so the date is compared with the start of
      // its own day.
      EXPECT_EQ(Platform::Calendar::current().startOfDay(dates[i]), dates[i]);
    }
    // A day with nothing on it keeps both lists, empty.
    const auto json = context.toJson();
    EXPECT_EQ(json["today"]["tasks"], Platform::Json::array());
    EXPECT_EQ(json["today"]["events"], Platform::Json::array());
  }
}

TEST_F(FollowUpContextTests, EachDayListsWhatTheSearchesPlaceOnIt) {
  at("Europe/Berlin", 2026, 3, 10, 10);
  // Tasks of several kinds: a finished one still shows on its day, a timed one stays on yesterday,
  // and an untimed one from last week is carried to today but not also to yesterday or tomorrow.
  store(
      {
          task("done-today", localDate(2026, 3, 10, 8), true, true),
          task("start-last-week", localDate(2026, 3, 3, 0), false),
          task("start-tomorrow", localDate(2026, 3, 11, 0), false),
          task("yesterday-evening", localDate(2026, 3, 9, 23, 30), true),
      },
      {
          event("late", localDate(2026, 3, 10, 23), localDate(2026, 3, 11, 0)),
          event("hidden", localDate(2026, 3, 10, 12), localDate(2026, 3, 10, 13), "hidden"),
          event("unknown-calendar", localDate(2026, 3, 12, 12), localDate(2026, 3, 12, 13), "gone"),
      });
  const auto context = build(50);
  // "late" ends exactly at midnight and so appears on both today and tomorrow: the end touches the
  // next day. "hidden" is missing everywhere, while an event whose calendar is not in the list is
  // shown, so just a calendar known to be hidden filters its events.
  EXPECT_EQ(ids(context.yesterday), (std::vector<std::string>{"yesterday-evening"}));
  EXPECT_EQ(ids(context.today),
            (std::vector<std::string>{"done-today", "late", "start-last-week"}));
  EXPECT_EQ(ids(context.tomorrow), (std::vector<std::string>{"late", "start-tomorrow"}));
  EXPECT_EQ(ids(context.dayAfterTomorrow), (std::vector<std::string>{"unknown-calendar"}));
}

TEST_F(FollowUpContextTests, EachDayHoldsWhatTheSearchesFindOverTheWholeLists) {
  // Records at and just past both ends of the four days, each day compared with the task and event
  // searches over every record, as the day's own search would run them.
  at("Europe/Berlin", 2026, 3, 28, 10);  // the spring change falls tomorrow
  // A wider version of task(), with deadline, reminder and project, since each of these can bring
  // a task onto a day or keep it off.
  const auto dated = [](std::string id, std::optional<Date> start, bool withTime,
                        std::optional<Date> deadline = std::nullopt,
                        std::optional<Date> reminder = std::nullopt, std::string projectID = "p1") {
    auto made = makeProposedTask({.id = id,
                                  .title = "Task " + id,
                                  .projectID = projectID,
                                  .sectionID = projectID,
                                  .reminder = reminder,
                                  .deadline = deadline,
                                  .startDate = start,
                                  .startDateIncludesTime = withTime,
                                  .now = Date(0)});
    return made;
  };
  // All-day events here end at the midnight after their last day, so one for 27 March alone runs
  // from the 27th to the 28th.
  const auto allDay = [](std::string id, Date start, Date end) {
    auto made = makeProposedEvent({.id = id,
                                   .eventID = "ek-" + id,
                                   .calendarID = "visible",
                                   .color = "#3E95FF",
                                   .source = ZelCore::CalendarSource::appleCalendar(),
                                   .title = "Event " + id,
                                   .startDate = start,
                                   .endDate = end,
                                   .isAllDay = true});
    return made;
  };
  // The span runs from the start of yesterday, 27 March, up to but not including 31 March. Records
  // one second either side of these borders catch a filter that is too narrow or too wide.
  const Date first = localDate(2026, 3, 27, 0);
  const Date afterLast = localDate(2026, 3, 31, 0);
  std::vector<ZelCore::TaskDo> tasks = {
      dated("before-first", first.addingTimeInterval(-1), true),
      dated("at-first", first, true),
      dated("last-second", afterLast.addingTimeInterval(-1), true),
      dated("after-last", afterLast, true),
      dated("untimed-last-week", localDate(2026, 3, 20, 0), false),
      dated("timed-last-week", localDate(2026, 3, 20, 9), true),
      dated("deadline-tomorrow", std::nullopt, false, localDate(2026, 3, 29, 18)),
      dated("deadline-next-week", std::nullopt, false, localDate(2026, 4, 6, 18)),
      dated("reminder-day-after", std::nullopt, false, std::nullopt, localDate(2026, 3, 30, 8)),
      dated("undated", std::nullopt, false),
      dated("completed-last-week", localDate(2026, 3, 20, 0), false, std::nullopt, std::nullopt,
            "completed"),
      dated("completed-today", localDate(2026, 3, 28, 0), false, std::nullopt, std::nullopt,
            "completed"),
  };
  tasks.push_back(task("done-today", localDate(2026, 3, 28, 8), true, true));
  std::vector<ZelCore::Event> events = {
      event("ends-at-first", first.addingTimeInterval(-3600), first),
      event("ends-before-first", first.addingTimeInterval(-3600), first.addingTimeInterval(-1)),
      event("starts-last-second", afterLast.addingTimeInterval(-1), afterLast.addingTimeInterval(3600)),
      event("starts-after-last", afterLast, afterLast.addingTimeInterval(3600)),
      event("spans-all", localDate(2026, 3, 20, 9), localDate(2026, 4, 6, 9)),
      event("hidden-today", localDate(2026, 3, 28, 12), localDate(2026, 3, 28, 13), "hidden"),
      allDay("all-day-before", localDate(2026, 3, 26, 0), localDate(2026, 3, 27, 0)),
      allDay("all-day-first", localDate(2026, 3, 27, 0), localDate(2026, 3, 28, 0)),
      allDay("all-day-last", localDate(2026, 3, 30, 0), localDate(2026, 3, 31, 0)),
      allDay("all-day-after", localDate(2026, 3, 31, 0), localDate(2026, 4, 1, 0)),
  };
  // Both lists are copied into the store, so the originals stay here as input for the searches
  // that give the expected results.
  store(tasks, events);
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  const auto projects = Platform::Shared(SharedKeys::allProjects).value();
  const auto calendar = Platform::Calendar::current();
  // Repeats the day's search over the full lists and compares it with the slice. If the builder
  // narrows the records before searching, nothing a full search would find may get lost.
  const auto expectWholeSearch = [&](const std::optional<FollowUpContext::DaySlice>& slice) {
    ASSERT_TRUE(slice.has_value());
    SCOPED_TRACE(slice->date.timeIntervalSinceReferenceDate());
    // One calendar day less one second gives 23:59:59 local time on a short day as well: on 29
    // March that is 82799 s after midnight, not 86399.
    Platform::DateComponents dayLessASecond;
    dayLessASecond.day = 1;
    dayLessASecond.second = -1;
    const Date end = *calendar.dateByAdding(dayLessASecond, slice->date);
    auto taskOptions = TaskUtils::TaskSearchOptions::forDay("", true, 50, slice->date, calendar);
    taskOptions.dateIntervalStart = slice->date;
    taskOptions.dateIntervalEnd = end;
    EXPECT_EQ(slice->tasks, TaskUtils::searchTasks(tasks, projects, taskOptions, now));
    auto eventOptions = EventSearchOptions::forDay("", true, 50, slice->date, true, calendar);
    eventOptions.dateIntervalStart = slice->date;
    eventOptions.dateIntervalEnd = end;
    EXPECT_EQ(slice->events,
              EventUtils::searchEvents(events, calendars, eventOptions, now, Platform::Locale::current()));
    // Two empty results would also be equal and prove nothing, so each day has to hold something.
    // "spans-all" makes sure that it does.
    EXPECT_FALSE(slice->tasks.empty() && slice->events.empty());
  };
  const auto context = build(50);
  EXPECT_EQ(context.yesterday->date, first);
  for (const auto* slice : {&context.yesterday, &context.today, &context.tomorrow, &context.dayAfterTomorrow})
    expectWholeSearch(*slice);
  // A slice asked for by itself must follow the same rules as one built with the context,
  // including on the day the clocks change.
  for (const Date day : {first, localDate(2026, 3, 29, 0), localDate(2026, 3, 30, 0)}) {
    FollowUpContextBuilder builder;
    auto task = Platform::spawn(loop.executor(), builder.daySlice(day, 50));
    loop.runUntilIdle();
    expectWholeSearch(std::optional(task.resultNow()));
  }
}

TEST_F(FollowUpContextTests, LimitIsAtLeastOneAndEventsStopAtOneHundred) {
  at("UTC", 2026, 3, 10, 10);
  std::vector<ZelCore::TaskDo> tasks;
  std::vector<ZelCore::Event> events;
  // More tasks than the largest limit and more events than their cap, so the counts below come
  // from the limits and not from running out of records.
  for (int i = 0; i < 300; ++i)
    tasks.push_back(task("t" + std::to_string(i), localDate(2026, 3, 10, 12), true));
  for (int i = 0; i < 150; ++i) {
    events.push_back(
        event("e" + std::to_string(i), localDate(2026, 3, 10, 12), localDate(2026, 3, 10, 13)));
  }
  store(std::move(tasks), std::move(events));
  struct Case {
    std::int64_t limit;
    std::size_t tasks, events;
  };
  // Zero and negative limits are raised to 1. At 25 both lists follow the limit; at 250 the tasks
  // still do, while events stop at 100 although 150 are stored.
  for (const auto& row : {Case{0, 1, 1}, Case{-5, 1, 1}, Case{25, 25, 25}, Case{250, 250, 100}}) {
    SCOPED_TRACE(row.limit);
    const auto context = build(row.limit);
    EXPECT_EQ(context.today->tasks.size(), row.tasks);
    EXPECT_EQ(context.today->events.size(), row.events);
  }
}

TEST_F(FollowUpContextTests, JsonIsCompactWithWholeSecondsAndReadsBack) {
  // Sets just three fields, so the text also shows that unset days and memories are left out,
  // whereas an empty summary is written.
  FollowUpContext context{
      .today = FollowUpContext::DaySlice{.date = Date(86400), .tasks = {}, .events = {}},
      .recentChatSummary = "",
      .recentMessages = std::vector<AIChatMessage>{
          AIChatMessage(*Platform::UUID::fromString("00000000-0000-0000-0000-000000000001"), "hi",
                        true, Date(90.5), MessageOrigin::followUp)}};
  // The whole text is compared, which fixes key order and number format too: 86400 has no decimal
  // point, and 90.5 keeps its half second.
  const std::string text = Platform::writeJson(context.toJson());
  EXPECT_EQ(
      text,
      R"({"today":{"date":86400,"tasks":[],"events":[]},"recentChatSummary":"",)"
      R"("recentMessages":[{"id":"00000000-0000-0000-0000-000000000001","text":"hi","isFromUser":true,)"
      R"("date":90.5,"origin":"followUp"}]})");
  EXPECT_EQ(FollowUpContext::decode(Platform::Json::parse(text)), context);
  // An object without keys reads as an empty context, so each top-level field is optional when
  // reading.
  EXPECT_EQ(FollowUpContext::decode(Platform::Json::object()), FollowUpContext{});
  // A day slice needs its three keys.
  EXPECT_THROW(FollowUpContext::decode(Platform::Json::parse(R"({"today":{"date":0,"tasks":[]}})")),
               Platform::JsonError);
}

}  // namespace
}  // namespace Vorna
