/*
 * Gathers one context from shared state in a single pass. build runs buildOnActor, which reads the
 * memory and the chat thread, works out four day starts, lets readLists copy out the records those
 * days can match, and spawns one child per day. Each child runs sliceNow over the same read-only
 * lists; the slices are awaited in day order and moved into the context by position. daySlice goes
 * through the same readLists and sliceNow for a single day.
 */
#include "app/Sources/Intelligence/FollowUpContextBuilder.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"  // before any Qt header
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// The handles are made once with the builder, but their values are asked for in readLists, so each
// read sees the shared lists as they are at that moment and the builder holds no records of its
// own.
struct FollowUpContextBuilder::Bindings {
  Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks{SharedKeys::allTasks};
  Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects{
      SharedKeys::allProjects};
  Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
  Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> allCalendars{
      SharedKeys::allCalendars};
};

// Tasks and events are narrowed to the window, while projects and calendars are copied whole and
// handed to the searches beside them. readLists returns this as const, so the day searches can
// share one copy.
struct FollowUpContextBuilder::Lists {
  Platform::Date now;
  std::vector<ZelCore::TaskDo> tasks;
  Platform::IdentifiedArray<ZelCore::Project> projects;
  std::vector<ZelCore::Event> events;
  Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
};

namespace {

// The first and last instants of the day that starts at `dayStart`: one second before the next day.
std::pair<Platform::Date, Platform::Date> dayWindow(const Platform::Calendar& calendar, Platform::Date dayStart) {
  // Stepping through the calendar follows the real length of the day: when a clock change makes it
  // 23 hours long, the end lies 82799 seconds after the start, not 86399. The fixed 86399 is used
  // only if the calendar yields no date.
  Platform::DateComponents dayLessASecond;
  dayLessASecond.day = 1;
  dayLessASecond.second = -1;
  return {dayStart, calendar.dateByAdding(dayLessASecond, dayStart).value_or(dayStart.addingTimeInterval(86400.0 - 1.0))};
}

}  // namespace

std::shared_ptr<const FollowUpContextBuilder::Lists> FollowUpContextBuilder::readLists(const Bindings& bindings,
                                                                                       Platform::Date firstDay,
                                                                                       Platform::Date lastDay) {
  // Only the records the days' searches can find: a record in one day's window is in the window
  // from the first day's start to the last day's end, so each day's search over these finds what
  // it finds over the whole lists, in the same order.
  const auto calendar = Platform::Calendar::current();
  // Taken once and carried in the lists, so the filter here and the later search of each day judge
  // records against the same moment.
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  // For a first day of 9 March and a last day of 12 March this runs from 9 March 00:00:00 to 12
  // March 23:59:59. When both are the same day, as from daySlice, it is that day alone.
  const auto window = std::pair{dayWindow(calendar, firstDay).first, dayWindow(calendar, lastDay).second};
  // These options only feed the record-by-record tests below, and the loops keep every record that
  // passes; the caller's limit comes in later, in sliceNow.
  const TaskUtils::TaskSearchOptions taskWindow("", true, 1, window.first, window.second);
  const EventSearchOptions eventWindow("", true, 1, window.first, window.second, false);
  Lists lists{.now = now, .projects = bindings.allProjects.value(), .calendars = bindings.allCalendars.value()};
  for (const auto& task : bindings.allTasks.value())
    if (TaskUtils::matchesFilters(task, taskWindow, now)) lists.tasks.push_back(task);
  for (const auto& event : bindings.allEvents.value())
    if (EventUtils::matchesDateInterval(event, eventWindow)) lists.events.push_back(event);
  return std::make_shared<const Lists>(std::move(lists));
}

FollowUpContextBuilder::FollowUpContextBuilder() : bindings_(std::make_shared<const Bindings>()) {}

FollowUpContextBuilder::~FollowUpContextBuilder() = default;

Platform::Async<FollowUpContext> FollowUpContextBuilder::build(std::int64_t limit) {
  return onActor(buildOnActor(limit));
}

Platform::Async<FollowUpContext> FollowUpContextBuilder::buildOnce(std::int64_t limit) {
  FollowUpContextBuilder builder;  // lives in this frame until its build has ended
  auto building = builder.build(limit);
  co_return co_await std::move(building);
}

Platform::Async<FollowUpContext::DaySlice> FollowUpContextBuilder::daySlice(Platform::Date dayStart,
                                                                            std::int64_t limit) {
  // The lambda copies the pointer to the bindings and does not capture the builder, so the lists
  // stay readable for as long as the job holds it. dayStart is used as given, without rounding, so
  // it must already be the start of a day.
  return onActor(
      [bindings = bindings_, dayStart, limit] { return sliceNow(*readLists(*bindings, dayStart, dayStart), dayStart, limit); });
}

Platform::Async<FollowUpContext> FollowUpContextBuilder::buildOnActor(std::int64_t limit) {
  const std::string memory = Platform::Text::trimmingWhitespaceAndNewlines(
      Platform::Shared<std::string>(SharedKeys::aiStaticUserMemory).value());
  const AIChatThread thread = Platform::Shared(SharedKeys::aiChatThread).value();
  // Sizes are unsigned, so the test comes before the subtraction to keep it from wrapping. With 10
  // messages the result is 0 and all are kept; with 40 it is 15, which keeps indexes 15 to 39.
  const auto firstKept =
      thread.messages.size() > recentMessageCount ? thread.messages.size() - recentMessageCount : 0;
  std::vector<AIChatMessage> recent(
      thread.messages.begin() + static_cast<std::ptrdiff_t>(firstKept), thread.messages.end());

  // Each day is the calendar's own step from today, so the four dates stay local midnights across
  // a daylight-saving change.
  const auto calendar = Platform::Calendar::current();
  const Platform::Date today = calendar.startOfDay(Platform::Dependency<Platform::DateKey>{}()());
  // The order matters twice: the first and last entries become the ends of the window given to
  // readLists, and the position of each day decides which field of the context its slice fills.
  const std::array<int, 4> offsets = {-1, 0, 1, 2};
  std::vector<Platform::Date> days;
  for (const int offset : offsets) {
    days.push_back(calendar.dateByAdding(Platform::Calendar::Component::day, offset, today)
                       .value_or(today.addingTimeInterval(86400.0 * offset)));
  }
  const auto lists = readLists(*bindings_, days.front(), days.back());
  std::vector<Platform::TaskHandle<FollowUpContext::DaySlice>> children;
  for (const Platform::Date day : days) {
    // Each child's lambda has its own share of the lists, so they live until the last child is
    // done with them, even if this frame has gone by then.
    children.push_back(Platform::spawn(Platform::Executors::pool(),
                                       onActor([lists, day, limit] { return sliceNow(*lists, day, limit); })));
  }
  std::vector<FollowUpContext::DaySlice> slices;
  // Awaited in the order they were spawned, so slices[i] belongs to days[i] whichever child
  // finishes first.
  for (auto& child : children) {
    auto value = child.value();
    slices.push_back(co_await std::move(value));
  }

  FollowUpContext context{.yesterday = std::move(slices[0]),
                          .today = std::move(slices[1]),
                          .tomorrow = std::move(slices[2]),
                          .dayAfterTomorrow = std::move(slices[3]),
                          .recentChatSummary = thread.summary};
  // Blank memory leaves both fields absent. Otherwise a memory of 3000 characters gives its first
  // 1200 to staticUserMemory and all 3000 to allMemories; one of 500 gives both the same text. The
  // cut counts graphemes, so it does not split a composed character.
  if (!memory.empty()) {
    context.staticUserMemory = Platform::Text::prefixGraphemes(memory, memoryCharacterLimit);
    context.allMemories = memory;
  }
  // A thread without messages leaves the field absent, not an empty list, so its key is missing
  // from the JSON too.
  if (!thread.messages.empty())
    context.recentMessages = std::move(recent);
  co_return context;
}

FollowUpContext::DaySlice FollowUpContextBuilder::sliceNow(const Lists& lists, Platform::Date dayStart,
                                                           std::int64_t limit) {
  const auto calendar = Platform::Calendar::current();
  const Platform::Date now = lists.now;
  const Platform::Date end = dayWindow(calendar, dayStart).second;

  auto taskOptions = TaskUtils::TaskSearchOptions::forDay("", true, limit, dayStart, calendar);
  // Both ends replace whatever forDay chose, so the search uses the very window readLists filtered
  // by. A wider one would look for records that were never copied into the lists.
  taskOptions.dateIntervalStart = dayStart;
  taskOptions.dateIntervalEnd = end;
  auto taskHits = TaskUtils::searchTasks(lists.tasks, lists.projects, taskOptions, now);

  auto eventOptions = EventSearchOptions::forDay("", true, limit, dayStart, true, calendar);
  eventOptions.dateIntervalStart = dayStart;
  eventOptions.dateIntervalEnd = end;
  auto eventHits = EventUtils::searchEvents(lists.events, lists.calendars, eventOptions, now,
                                            Platform::Locale::current());

  return FollowUpContext::DaySlice{
      .date = dayStart, .tasks = std::move(taskHits), .events = std::move(eventHits)};
}

}  // namespace Vorna
