// The publishing half of the local calendar control: window fetches, the refresh of shown days and
// the archive warm-up. Every read goes through the fetch coordinator (provider "apple"), so one
// window is never read twice at once nor again within its priority's interval.

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleEventCacheCalls.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchCoordinator.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/StartupKeys.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using namespace std::chrono_literals;
using Events = Platform::IdentifiedArray<ZelCore::Event>;
using Provider = CalendarFetchCoordinator::Provider;

// Ends an allowed window fetch, whatever the fetch gave.
void finishFetch(Platform::Date start, Platform::Date end) {
  Platform::Dependency<CalendarFetchCoordinatorKey>{}()->finishFetch(Provider::apple, start, end);
}

bool overlapsWindow(const ZelCore::Event& event, Platform::Date start, Platform::Date end) {
  return event.startDate < end && event.endDate > start;
}

// Whether a local event of "allEvents" in one of the windows is not among what its read found.
bool anyVanished(const Events& events, const std::vector<AppleCalendarControl::DayWindow>& windows) {
  for (const auto& window : windows) {
    for (const auto& event : events) {
      if (!event.source.isGoogle() && overlapsWindow(event, window.start, window.end) &&
          !window.fetched.identities.contains(ZelCore::identity(event))) {
        return true;
      }
    }
  }
  return false;
}

// The windows of a publish. The sets of what a window's read found are only gathered when a check
// needs them: a steady refetch of one window, the common case, compares and counts and is done.
class PublishWindows {
 public:
  explicit PublishWindows(std::vector<AppleCalendarControl::DayWindow> windows) : windows_(std::move(windows)) {}
  // One window whose read found `fetched`, which must outlive this.
  PublishWindows(Platform::Date start, Platform::Date end, const std::vector<ZelCore::Event>& fetched)
      : start_(start), end_(end), fetched_(&fetched) {}

  bool single() const { return fetched_ != nullptr || windows_.size() == 1; }
  // The bounds of the only window (when `single()`).
  Platform::Date start() const { return fetched_ != nullptr ? start_ : windows_.front().start; }
  Platform::Date end() const { return fetched_ != nullptr ? end_ : windows_.front().end; }

  const std::vector<AppleCalendarControl::DayWindow>& all() {
    if (fetched_ != nullptr) {
      windows_.push_back(AppleCalendarControl::DayWindow{start_, end_,
                                                         AppleCalendarControl::FetchedOccurrences::of(*fetched_)});
      fetched_ = nullptr;
    }
    return windows_;
  }

 private:
  std::vector<AppleCalendarControl::DayWindow> windows_;  // built in place: a list from braces would copy the sets
  Platform::Date start_, end_;
  const std::vector<ZelCore::Event>* fetched_ = nullptr;  // while the one window's sets are not gathered
};

// What a publish did: the entries it removed and whether the list changed.
struct Published {
  AppleCalendarControl::DeletedAppleEventsResult removals;
  bool changed = false;
};

// Publishes what windows of the store hold into "allEvents", in one lock section: the local events
// of each window that its read did not find go, the fetched ones are merged in. `fetched` holds one
// event per occurrence, the windows' reads together. The list is only copied when the fetch changes
// it; a steady refetch compares each fetched event with the entry of its id and is done.
// `early`: the early read of the shown days, before the first full read, which is no load of the
// local events yet.
Published publish(const std::vector<ZelCore::Event>& fetched, PublishWindows& windows,
                  AppleCalendarControl::WindowEntryCount& lastCount, bool early = false) {
  Published result;
  Platform::Shared(SharedKeys::allEvents).withLock([&](Events& events) {
    const bool held = std::ranges::all_of(fetched, [&](const ZelCore::Event& event) {
      const ZelCore::Event* entry = events.find(event.id);
      return entry != nullptr && *entry == event;
    });
    bool vanished = true;
    if (held && windows.single()) {
      // Every fetched event is an entry of the list (a distinct one: one event per occurrence), so
      // when the window holds no more local entries than were fetched for it, those entries are
      // the fetched ones and none vanished. More entries is the rare case the full check decides.
      const Platform::Date start = windows.start(), end = windows.end();
      const auto localInWindow = [&](const ZelCore::Event& event) {
        return !event.source.isGoogle() && overlapsWindow(event, start, end);
      };
      if (lastCount.revision != events.revision() || lastCount.start != start || lastCount.end != end ||
          lastCount.localEntries < 0) {
        lastCount = {events.revision(), start, end, std::ranges::count_if(events, localInWindow)};
      }
      vanished = lastCount.localEntries != std::ranges::count_if(fetched, localInWindow) &&
                 anyVanished(events, windows.all());
    } else {
      vanished = anyVanished(events, windows.all());
    }
    if (held && !vanished) return;
    if (!vanished) {
      result.changed = ZelCore::mergeByIdentity(events, fetched);  // writes only what changed
      return;
    }
    result.removals = AppleCalendarControl::removeVanishedDayEvents(
        std::vector<ZelCore::Event>(events.begin(), events.end()), windows.all());
    std::vector<ZelCore::Event> list = std::move(result.removals.remainingEvents);
    result.removals.remainingEvents.clear();
    ZelCore::mergeByIdentity(list, fetched);
    result.changed = true;
    events = Events(std::move(list));
  });
  if (early) return result;
  Platform::Shared loaded{SharedKeys::finishedLocalEventsLoad};
  if (!loaded.value()) loaded.set(true);  // the first local load of events has ended
  return result;
}

// The cache's part of a publish: the removals at once, the rest with the delayed save.
Platform::Async<void> followInCache(Published published) {
  auto& removals = published.removals;
  if (removals.removedAny()) {
    auto removing = AppleEventCacheCalls::removeEvents(std::move(removals.removedIDs), std::move(removals.removedEventIDs),
                                                       std::move(removals.removedRecurringParentIDs));
    co_await std::move(removing);
  }
  if (published.changed) {
    CalendarManager::trimEvents();
    auto saving = AppleEventCacheCalls::scheduleSave();
    co_await std::move(saving);
  }
}

}  // namespace

std::pair<Platform::Date, Platform::Date> AppleCalendarControl::earlySpan() {
  const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  const auto week = CalendarFetchRange::week(Platform::Dependency<Platform::DateKey>{}()());
  Platform::Date start = week.startDate(calendar);
  Platform::Date end = week.endDate(calendar);
  const Platform::Date shownStart = calendar.startOfDay(Platform::Shared(SharedKeys::displayStartDate).value());
  const auto shownEnd = calendar.dateByAdding(Platform::CalendarComponent::day, 1,
                                              calendar.startOfDay(Platform::Shared(SharedKeys::displayEndDate).value()));
  // The shown days join this week when they are a week's or a month's worth, not a stale span.
  constexpr double longestShown = 43 * 24 * 3600.0;
  if (shownEnd && shownStart < *shownEnd && shownEnd->timeIntervalSince(shownStart) <= longestShown) {
    start = std::min(start, shownStart);
    end = std::max(end, *shownEnd);
  }
  return {start, end};
}

void AppleCalendarControl::readThisWeekAhead() const {
  if (!usesCalendarFolder_) return;
  Platform::spawn(
      [self = shared_from_this()]() -> Platform::Async<void> {
        auto starting = self->onActor([&self] { static_cast<void>(self->store()); });
        co_await std::move(starting);
      },
      Platform::TaskPriority::userInitiated);
}

void AppleCalendarControl::publishBeforeFirstRead() const {
  const auto [start, end] = earlySpan();
  std::optional<std::vector<ZelCore::Event>> events;
  try {
    auto interval = logger_.beginInterval("appleCalendar.fetch.beforeFirstRead");
    events = eventsBeforeFirstReadNow(start, end);
  } catch (const std::exception& error) {
    logger_.error("Apple calendar early read failed: {}", Platform::priv(error.what()));
  }
  if (!events) return;
  ZelCore::keepFirstOfEachOccurrence(*events);
  PublishWindows windows(start, end, *events);
  Platform::spawn(followInCache(publish(*events, windows, publishing_->lastWindowCount, true)),
                  Platform::TaskPriority::utility);
}

Platform::Async<std::optional<std::vector<ZelCore::Event>>> AppleCalendarControl::fetchWindow(
    Platform::Date start, Platform::Date end, GoogleCalendarRequestPriority priority, bool awaited) const {
  if (!usesCalendarFolder_) co_return std::nullopt;  // no folder: nothing to publish, nothing to remove
  const auto coordinator = Platform::Dependency<CalendarFetchCoordinatorKey>{}();
  if (!coordinator->beginFetch(Provider::apple, start, end, CalendarFetchCoordinator::minimumInterval(priority))) {
    co_return std::nullopt;
  }
  std::optional<std::vector<ZelCore::Event>> result;
  try {
    auto interval = logger_.beginInterval(awaited ? "appleCalendar.fetch.range.awaited" : "appleCalendar.fetch.range");
    auto reading = onActor([this, start, end] {
      std::vector<ZelCore::Event> events = eventsInRangeNow(start, end);
      ZelCore::keepFirstOfEachOccurrence(events);
      return events;
    });
    result = co_await std::move(reading);
    if (!awaited) {
      auto applying = applyFetchedEvents(*result, start, end);
      co_await std::move(applying);
    }
  } catch (const Platform::CancellationError&) {
    finishFetch(start, end);
    throw;
  } catch (const std::exception& error) {
    if (awaited) {
      logger_.error("Apple calendar awaited range fetch failed: {}", Platform::priv(error.what()));
    } else {
      logger_.error("Apple calendar range fetch failed: {}", Platform::priv(error.what()));
    }
    result.reset();
  }
  finishFetch(start, end);
  co_return result;
}

void AppleCalendarControl::loadEvents(CalendarFetchRange range, GoogleCalendarRequestPriority priority) const {
  const Platform::Date start = range.startDate();
  const Platform::Date end = range.endDate();
  Platform::spawn(
      [self = shared_from_this(), start, end, priority]() -> Platform::Async<void> {
        auto fetching = self->fetchWindow(start, end, priority, false);
        co_await std::move(fetching);
      },
      taskPriority(priority));
}

Platform::Async<std::optional<std::vector<ZelCore::Event>>> AppleCalendarControl::fetchEvents(
    CalendarFetchRange range, GoogleCalendarRequestPriority priority) const {
  return fetchWindow(range.startDate(), range.endDate(), priority, true);
}

Platform::Async<void> AppleCalendarControl::applyFetchedEvents(std::vector<ZelCore::Event> events, Platform::Date start,
                                                               Platform::Date end) const {
  ZelCore::keepFirstOfEachOccurrence(events);
  PublishWindows windows(start, end, events);
  co_await followInCache(publish(events, windows, publishing_->lastWindowCount));
}

void AppleCalendarControl::refreshDisplayedEvents(std::vector<Platform::Date> dates, Platform::TaskPriority priority,
                                                  double minimumInterval) const {
  const auto span = displayedSpan(dates);
  if (!span || !usesCalendarFolder_) return;
  Platform::spawn(
      [self = shared_from_this(), dates = std::move(dates), span = *span, minimumInterval]() -> Platform::Async<void> {
        auto refreshing = self->refreshDays(dates, span.first, span.second, minimumInterval);
        co_await std::move(refreshing);
      },
      priority);
}

Platform::Async<void> AppleCalendarControl::refreshDays(std::vector<Platform::Date> dates, Platform::Date start,
                                                        Platform::Date end, double minimumInterval) const {
  const auto coordinator = Platform::Dependency<CalendarFetchCoordinatorKey>{}();
  if (!coordinator->beginFetch(Provider::apple, start, end, minimumInterval)) co_return;
  std::optional<std::pair<std::vector<ZelCore::Event>, std::vector<DayWindow>>> read;
  try {
    auto reading = onActor([this, dates] {
      std::pair<std::vector<ZelCore::Event>, std::vector<DayWindow>> days;
      const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
      for (const Platform::Date date : dates) {
        std::vector<ZelCore::Event> events = eventsOnDayNow(date);
        const Platform::Date dayStart = calendar.startOfDay(date);
        const Platform::Date dayEnd =
            calendar.dateByAdding(Platform::CalendarComponent::day, 1, dayStart).value_or(dayStart);
        days.second.push_back(DayWindow{dayStart, dayEnd, FetchedOccurrences::of(events)});
        days.first.insert(days.first.end(), std::make_move_iterator(events.begin()),
                          std::make_move_iterator(events.end()));
      }
      return days;
    });
    read = co_await std::move(reading);
  } catch (const Platform::CancellationError&) {
    finishFetch(start, end);
    throw;
  } catch (const std::exception&) {
    // Only a day the calendar cannot bound fails here; the list stays as it is.
  }
  if (read) {
    auto applying = applyDayRefresh(std::move(read->first), std::move(read->second));
    co_await std::move(applying);
  }
  finishFetch(start, end);
}

Platform::Async<void> AppleCalendarControl::applyDayRefresh(std::vector<ZelCore::Event> events,
                                                            std::vector<DayWindow> windows) const {
  ZelCore::keepFirstOfEachOccurrence(events);
  PublishWindows published(std::move(windows));
  co_await followInCache(publish(events, published, publishing_->lastWindowCount));
}

Platform::Async<void> AppleCalendarControl::warmUpArchive(Platform::Date start, Platform::Date end,
                                                          GoogleCalendarRequestPriority priority, FetchChunk fetchChunk,
                                                          OnComplete onComplete) const {
  if (!fetchChunk) {
    fetchChunk = [weak = weak_from_this()](CalendarFetchRange range,
                                           GoogleCalendarRequestPriority chunkPriority)
        -> Platform::Async<std::vector<ZelCore::Event>> {
      const auto self = weak.lock();
      if (!self) co_return std::vector<ZelCore::Event>{};
      auto fetching = self->fetchEvents(range, chunkPriority);
      co_return (co_await std::move(fetching)).value_or(std::vector<ZelCore::Event>{});
    };
  }
  if (!onComplete) {
    onComplete = [](ArchiveGathering gathering) -> Platform::Async<bool> {
      auto merging = AppleEventCacheCalls::mergeArchive(std::move(gathering));
      co_return co_await std::move(merging);
    };
  }
  const auto clock = Platform::Dependency<Platform::ContinuousClockKey>{}();
  const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  const auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  auto session = logger_.beginInterval("appleArchiveWarmup.session");
  // The first reading lets go what the pruning cannot keep; a second one, when that could have
  // mattered, holds everything.
  for (const bool letsGo : {true, false}) {
    ArchiveGathering gathering = cache->archiveGathering(letsGo);
    Platform::Date cursor = start;
    try {
      while (cursor < end) {
        co_await Platform::checkCancellation();
        const auto next = calendar.dateByAdding(Platform::CalendarComponent::month, 3, cursor);
        if (!next) break;
        const Platform::Date chunkEnd = end < *next ? end : *next;
        {
          auto chunk = logger_.beginInterval("appleArchiveWarmup.chunk");
          auto fetching = fetchChunk(CalendarFetchRange::customRange(cursor, chunkEnd), priority);
          std::vector<ZelCore::Event> events = co_await std::move(fetching);
          logger_.debug("Apple archive chunk fetched start={:f} end={:f} count={}", cursor.timeIntervalSince1970(),
                        chunkEnd.timeIntervalSince1970(), events.size());
          gathering.add(std::move(events), chunkEnd);
        }
        cursor = chunkEnd;
        try {
          auto pausing = clock->sleep(100ms);
          co_await std::move(pausing);
        } catch (...) {
          // A cancelled pause: the check at the top of the loop ends the run.
          if (!Platform::isCancellation(std::current_exception())) throw;
        }
      }
      co_await Platform::checkCancellation();
    } catch (...) {
      if (Platform::isCancellation(std::current_exception())) co_return;  // a cancelled run hands over nothing
      throw;
    }
    auto completing = onComplete(std::move(gathering));
    if (co_await std::move(completing)) co_return;
    logger_.debug("Apple archive warm-up reads the span again, holding all of it");
  }
}

}  // namespace Vorna
