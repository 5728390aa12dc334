// The week controller's data: the store sync, the canvas window, the availability overlay and the
// observers of the shared collections.

#include <algorithm>
#include <chrono>
#include <iterator>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekCanvasWindow.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna {

namespace {

using namespace std::chrono_literals;

// Turns the shared collections into the grid's records and keeps the two in step. A change of
// events, tasks or calendars forgets the processed window and starts a sync: a snapshot is taken,
// mapped on a worker, then applied on the main actor, where the setters pass the lists to the
// strip and, through another worker step, to the canvas. An overlay change takes a shorter path
// that swaps the busy times and keeps the other records. Sync, overlay merge and canvas update
// each carry a generation number, and a result whose number is no longer current is dropped.
// During a live scroll, syncs and overlay merges are put off by flags.
Platform::Duration dataSeconds(double s) {
  return std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(s));
}

const Platform::Logger& backgroundWork() {
  // Built on the first call. The language makes that initialisation thread-safe, which matters
  // because performStoreSync asks for the logger from a worker.
  static const Platform::Logger logger{"BackgroundWorkPerf"};
  return logger;
}

}  // namespace

// The setters replace a null list with an empty one, which keeps this dereference valid. The
// reference belongs to the current list, so don't hold it across a setTimedEvents, which may free
// that list.
const std::vector<CalendarEvent>& WeekViewController::timedEvents() const { return *timedEvents_; }
const std::vector<AllDayEvent>& WeekViewController::allDayEvents() const { return *allDayEvents_; }

// --- store sync ------------------------------------------------------------------------------------

void WeekViewController::scheduleStoreSync() {
  // runDeferredWork calls this method again once the scroll state has been reset.
  if (liveScrollStartIndex_) {
    hasDeferredStoreSync_ = true;
    return;
  }
  // A request that comes while one is waiting joins it without restarting the delay, so a steady
  // stream of calls cannot push the sync back for ever.
  if (isStoreSyncScheduled_) return;
  isStoreSyncScheduled_ = true;
  storeSyncWork_.cancel();
  storeSyncWork_ = Platform::UI::after(
      dataSeconds(storeSyncDelaySeconds), *this,
      [this] {
        // Cleared before the sync starts, so that a request made from then on schedules a new one.
        isStoreSyncScheduled_ = false;
        startStoreSync();
      },
      clock_);
}

WeekStoreSync::Window WeekViewController::storeSyncWindow() const {
  return WeekStoreSync::storeSyncWindow(Platform::Shared(SharedKeys::displayStartDate).value(),
                                        Platform::Shared(SharedKeys::displayEndDate).value(), lastProcessedBufferStart_,
                                        lastProcessedBufferEnd_, Platform::Calendar::current());
}

WeekStoreSync::Snapshot WeekViewController::makeStoreSyncSnapshot() const {
  WeekStoreSync::Snapshot snapshot;
  snapshot.events = Platform::Shared(SharedKeys::allEvents).value();
  snapshot.tasks = Platform::Shared(SharedKeys::allTasks).value();
  snapshot.projects = Platform::Shared(SharedKeys::allProjects).value();
  snapshot.overlay = Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value();
  // emplace keeps the first calendar if two share an id.
  for (const auto& calendar : Platform::Shared(SharedKeys::allCalendars).value()) snapshot.calendarsByID.emplace(calendar.id, calendar);
  snapshot.visibleCalendarIDs = EventUtils::visibleCalendarIDs();
  // Replaces the snapshot's default, the system's current zone, so that all-day records fall on
  // the same days as the grid's columns.
  snapshot.timeZone = config_.timeZone;
  snapshot.accentHex = EventUtils::accentColorHex();
  return snapshot;
}

void WeekViewController::startStoreSync() {
  // The previous sync is stopped in two ways: through its task handle, and through the flag that
  // build asks, because build runs as one plain call with no suspension point where a task could
  // be interrupted.
  storeSyncTask_.cancel();
  if (storeSyncCancelled_) storeSyncCancelled_->store(true);
  // A merge in flight carries records copied from the lists as they were. Applied after this sync,
  // it would put the old events back.
  overlayUpdateTask_.cancel();
  ++overlayGeneration_;
  const int generation = ++storeSyncGeneration_;
  const WeekStoreSync::Window window = storeSyncWindow();
  if (window.alreadyCovered) return;
  // The snapshot below reads the current overlay, so earlier changes are already in it and only
  // later ones need a merge.
  overlayChangedDuringSync_ = false;
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  storeSyncCancelled_ = cancelled;
  // The snapshot is taken here, as an argument, before the worker starts. The task holds the
  // controller weakly and so does not keep it alive.
  storeSyncTask_ = Platform::spawn(performStoreSync(weak_from_this(), generation, window, makeStoreSyncSnapshot(), cancelled),
                                   Platform::TaskPriority::userInitiated);
}

// The arguments come by value because they live in the coroutine's frame: references to
// startStoreSync's locals would dangle once it returned.
Platform::Async<void> WeekViewController::performStoreSync(std::weak_ptr<WeekViewController> weak, int generation,
                                                           WeekStoreSync::Window window, WeekStoreSync::Snapshot snapshot,
                                                           std::shared_ptr<std::atomic<bool>> cancelled) {
  auto interval = backgroundWork().beginInterval("planner.week.storeSync");
  const auto isCancelled = [&cancelled] { return cancelled->load(); };
  auto result = WeekStoreSync::build(snapshot, window, isCancelled);
  interval.end();
  // build asks about cancellation after its event filter; a cancel that arrives later in the
  // mapping is caught here.
  if (!result || cancelled->load()) co_return;
  auto apply = [target = std::move(weak), generation, window, built = std::move(*result)]() mutable {
    if (const auto self = target.lock()) self->applyStoreSync(generation, window, std::move(built));
  };
  auto applied = Platform::MainActor::run(std::move(apply));
  co_await std::move(applied);
}

void WeekViewController::applyStoreSync(int generation, const WeekStoreSync::Window& window, WeekStoreSync::Result result) {
  // A newer sync can start after the worker's last look at the flag and before this call runs.
  // Both this method and startStoreSync run on the main actor, so the number cannot change during
  // the apply.
  if (generation != storeSyncGeneration_) return;
  ++storeSyncsApplied_;
  // The maps go in before the lists, because the setters translate the selection into record ids
  // through toRecord_.
  toEvent_ = std::move(result.internalIdToExternalId);
  toRecord_ = std::move(result.externalEventIDToInternalId);
  // Recorded only when a sync is applied: one that was cancelled or outrun does not mark its
  // window as covered.
  lastProcessedBufferStart_ = window.start;
  lastProcessedBufferEnd_ = window.end;
  setTimedEvents(std::move(result.timedEvents));
  setAllDayEvents(std::move(result.allDayEvents));
  // The overlay changed while this sync mapped an older one: merge the current one now.
  if (overlayChangedDuringSync_) {
    overlayChangedDuringSync_ = false;
    applyAvailabilityOverlay(Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value());
  }
}

// --- records to the views ----------------------------------------------------------------------------

void WeekViewController::setTimedEvents(std::shared_ptr<const std::vector<CalendarEvent>> events) {
  timedEvents_ = events ? std::move(events) : std::make_shared<const std::vector<CalendarEvent>>();
  // The canvas gets its records later, from a worker, while the selected ids below go to it at
  // once because toRecord_ may have just changed.
  refreshCanvasEvents();
  if (canvas_) canvas_->setSelectedEventIds(currentSelection().selectedCanvasIds(toRecord_));
}

void WeekViewController::setAllDayEvents(std::shared_ptr<const std::vector<AllDayEvent>> events) {
  allDayEvents_ = events ? std::move(events) : std::make_shared<const std::vector<AllDayEvent>>();
  // The list is kept even without a strip, so allDayEvents() and the overlay merge still see it.
  if (!strip_) return;
  // The strip drops its day spans only for a different list.
  strip_->setAllDayEvents(*allDayEvents_);
  strip_->setSelectedEventIds(currentSelection().selectedCanvasIds(toRecord_));
  layoutVisibleRows();
  applyAllDayHeight();
}

void WeekViewController::refreshCanvasEvents() {
  if (!canvas_) return;
  // Cancelling may come too late for a computation that is already finishing; the raised
  // generation makes sure its result is not applied.
  canvasUpdateTask_.cancel();
  const std::uint64_t generation = ++canvasUpdateGeneration_;
  VisibleCanvasSnapshot snapshot;
  snapshot.calendar = config_.calendar;
  snapshot.dayRange = visibleDayRange();
  snapshot.baseDate = config_.baseDate;
  snapshot.lastVisibleStartDate = lastVisibleStartDate_;
  snapshot.lastVisibleEndDate = lastVisibleEndDate_;
  snapshot.timedEvents = timedEvents_;
  // The computation also gets the range and the records the canvas has now. When it returns
  // nothing, the canvas keeps both.
  snapshot.currentCanvasEvents = canvas_->timedEvents();
  snapshot.isLiveScrolling = liveScrollStartIndex_.has_value();
  const auto weak = weak_from_this();
  // The lambda captures nothing on purpose. Its closure is gone when this method returns, while
  // the coroutine runs on, so what it needs must arrive as parameters, which are kept in the
  // coroutine's frame.
  auto body = [](std::weak_ptr<WeekViewController> owner, std::uint64_t g, VisibleCanvasSnapshot s,
                 Platform::ClockRef clock) -> Platform::Async<void> {
    // While the grid moves, updates follow each other quickly. Waiting first gives a newer one
    // time to replace this one.
    if (s.isLiveScrolling) {
      try {
        auto wait = clock->sleep(dataSeconds(liveCanvasWaitSeconds));
        co_await std::move(wait);
      } catch (const Platform::CancellationError&) {
        // A wait cut short carries on as if it had completed; the generation decides.
      }
    }
    auto result = WeekCanvasWindow::compute(s);
    if (!result) co_return;
    auto apply = [target = std::move(owner), g, window = std::move(*result)]() mutable {
      const auto self = target.lock();
      if (!self || self->canvasUpdateGeneration_ != g || !self->canvas_) return;
      // The range is stored together with the records it belongs to, so the next snapshot
      // describes what the canvas really holds.
      self->lastVisibleStartDate_ = window.visibleStart;
      self->lastVisibleEndDate_ = window.visibleEnd;
      self->canvas_->setTimedEvents(std::move(window.events));
    };
    auto applied = Platform::MainActor::run(std::move(apply));
    co_await std::move(applied);
  };
  canvasUpdateTask_ = Platform::spawn(body(weak, generation, std::move(snapshot), clock_), Platform::TaskPriority::userInitiated);
}

// --- the availability overlay -------------------------------------------------------------------------

void WeekViewController::handleAvailabilityOverlayChange(const PlannerAvailabilityOverlayState& overlay) {
  // Inspection mode takes effect at once, even during a live scroll, because it decides whether
  // requests are answered. Only the merge of the busy times waits.
  inspection_ = WeekStoreSync::isInspectionMode(overlay);
  if (canvas_) canvas_->setInspectionModeActive(inspection_);
  if (strip_) strip_->setInspectionModeActive(inspection_);
  if (liveScrollStartIndex_) {
    hasDeferredOverlayUpdate_ = true;
    return;
  }
  // The running sync may have taken its snapshot before this change. The merge below shows the
  // change now, and the flag makes applyStoreSync repeat it after the older overlay has been put
  // in.
  if (storeSyncTask_ && !storeSyncTask_.isFinished()) overlayChangedDuringSync_ = true;
  applyAvailabilityOverlay(overlay);
}

// Records that are not interactive count as the previous overlay's and are left out, so repeated
// merges do not pile up busy times. With 40 interactive records and 3 old busy times, an overlay
// of 5 new ones gives 45 records, not 48. The shared lists are never changed in place; new ones
// are built.
void WeekViewController::applyAvailabilityOverlay(const PlannerAvailabilityOverlayState& overlay) {
  std::vector<CalendarEvent> keptTimed;
  for (const auto& event : *timedEvents_) {
    if (event.isInteractive) keptTimed.push_back(event);
  }
  std::vector<AllDayEvent> keptAllDay;
  for (const auto& event : *allDayEvents_) {
    if (event.isInteractive) keptAllDay.push_back(event);
  }
  overlayUpdateTask_.cancel();
  const std::uint64_t generation = ++overlayGeneration_;
  auto body = [](std::weak_ptr<WeekViewController> owner, std::uint64_t g, PlannerAvailabilityOverlayState state,
                 Platform::TimeZone zone, std::vector<CalendarEvent> timed,
                 std::vector<AllDayEvent> allDay) -> Platform::Async<void> {
    auto records = WeekStoreSync::overlayRecords(state, zone);
    if (!records) co_return;
    std::ranges::move(records->timedEvents, std::back_inserter(timed));
    std::ranges::move(records->allDayEvents, std::back_inserter(allDay));
    auto apply = [target = std::move(owner), g, mergedTimed = std::move(timed), mergedAllDay = std::move(allDay)]() mutable {
      const auto self = target.lock();
      // startStoreSync raises this number too, so a merge begun before a sync cannot overwrite
      // that sync's lists.
      if (!self || self->overlayGeneration_ != g) return;
      self->setTimedEvents(std::make_shared<const std::vector<CalendarEvent>>(std::move(mergedTimed)));
      self->setAllDayEvents(std::make_shared<const std::vector<AllDayEvent>>(std::move(mergedAllDay)));
    };
    auto applied = Platform::MainActor::run(std::move(apply));
    co_await std::move(applied);
  };
  overlayUpdateTask_ = Platform::spawn(body(weak_from_this(), generation, overlay, config_.timeZone, std::move(keptTimed),
                                            std::move(keptAllDay)),
                                       Platform::TaskPriority::userInitiated);
}

// --- shared changes ------------------------------------------------------------------------------------

void WeekViewController::syncAfterSharedChange() {
  // The observers' debounce has gathered the burst already: waiting the scroll's delay on top kept
  // the first events of a start off the grid for a quarter of a second more.
  if (liveScrollStartIndex_) {
    hasDeferredStoreSync_ = true;  // kept for the scroll's end rather than dropped
    return;
  }
  // The sync below does the work of a waiting one. The flag must be cleared along with it:
  // cancelled work never runs its own reset, and scheduleStoreSync would then return early on each
  // later call.
  storeSyncWork_.cancel();
  isStoreSyncScheduled_ = false;
  startStoreSync();
}

void WeekViewController::handleSharedDataChange() {
  // Without processed bounds the window no longer counts as covered. The displayed days have not
  // moved, so the sync would otherwise find nothing to do. If a scroll defers the sync, the
  // cleared bounds last until it runs.
  lastProcessedBufferStart_.reset();
  lastProcessedBufferEnd_.reset();
  syncAfterSharedChange();
}

void WeekViewController::handleCalendarsChange() {
  // Calendars are part of the snapshot, both by id and by visibility, so a change there can alter
  // the records although no event changed.
  lastProcessedBufferStart_.reset();
  lastProcessedBufferEnd_.reset();
  syncAfterSharedChange();
}

void WeekViewController::installObservers() {
  const auto debounce = [this](Platform::AnyTaskHandle& handle, double delay, std::function<void()> fn) {
    // Each change restarts the wait, so the work runs once, a full delay after the last change of
    // a burst.
    handle.cancel();
    handle = Platform::UI::after(dataSeconds(delay), *this, std::move(fn), clock_);
  };
  // Leading as well as trailing: nothing waits when the list was quiet for the debounce's time.
  const auto gather = [this](Platform::AnyTaskHandle& handle, std::optional<Platform::Instant>& last, double delay,
                             std::function<void()> fn) {
    const Platform::Instant now = clock_->now();
    // Quiet is measured from the last change, not from the last run. With a delay of 100 ms, a
    // first change at 0 runs without waiting, one at 40 is set for 140, and one at 100 moves that
    // to 200.
    const bool quiet = !last || now - *last >= dataSeconds(delay);
    last = now;
    handle.cancel();
    handle = Platform::UI::after(quiet ? Platform::Duration::zero() : dataSeconds(delay), *this, std::move(fn), clock_);
  };
  // gather is captured by copy because the local is gone by the time the observer fires. Events
  // and tasks have separate handles and times, so a burst in one does not hold back the other.
  subscriptions_.push_back(Platform::Shared(SharedKeys::allEvents).observe([this, gather](const auto&) {
    gather(eventsDebounce_, lastEventsChange_, sharedDataDebounceSeconds, [this] { handleSharedDataChange(); });
  }));
  subscriptions_.push_back(Platform::Shared(SharedKeys::allTasks).observe([this, gather](const auto&) {
    gather(tasksDebounce_, lastTasksChange_, sharedDataDebounceSeconds, [this] { handleSharedDataChange(); });
  }));
  subscriptions_.push_back(Platform::Shared(SharedKeys::allCalendars).observe([this, debounce](const auto&) {
    debounce(calendarsDebounce_, calendarsDebounceSeconds, [this] { handleCalendarsChange(); });
  }));
  // Runs the given method from a zero delay instead of inside the notification. The methods take
  // no value; the observed one is ignored.
  const auto later = [this](void (WeekViewController::*apply)()) {
    return [this, apply](const auto&) {
      Platform::UI::after(Platform::Duration::zero(), *this, [this, apply] { (this->*apply)(); }, clock_);
    };
  };
  subscriptions_.push_back(Platform::Shared(SharedKeys::selectedEvents).observe(later(&WeekViewController::applySelectionToViews)));
  subscriptions_.push_back(Platform::Shared(SharedKeys::selectedDate).observe([this](Platform::Date date) {
    handleSelectedDateChange(date);
  }));
  subscriptions_.push_back(Platform::Shared(SharedKeys::selectedTask).observe(later(&WeekViewController::applySelectionToViews)));
  subscriptions_.push_back(
      Platform::Shared(SharedKeys::highlightedEvents).observe(later(&WeekViewController::applyHighlightToViews)));
  subscriptions_.push_back(
      Platform::Shared(SharedKeys::highlightedTasks).observe(later(&WeekViewController::applyHighlightToViews)));
  subscriptions_.push_back(
      Platform::Shared(SharedKeys::plannerAvailabilityOverlay).observe([this, debounce](const PlannerAvailabilityOverlayState&) {
        // The overlay is read again when the delay is over, so the latest state is applied and not
        // the one that started the wait.
        debounce(overlayDebounce_, overlayDebounceSeconds,
                 [this] { handleAvailabilityOverlayChange(Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value()); });
      }));
}

void WeekViewController::notifyVisibleRangeChange() {
  const auto target = delegate.lock();
  if (!target || !scroll_) return;
  const DayRange range = visibleDayRange();
  // The range includes its last day, so the interval ends at the start of the day after it:
  // columns 10 to 16 give day 10 up to day 17, seven full days.
  target->didChangeVisibleRange(*this, Platform::DateInterval::fromTo(dateForDayIndex(range.first), dateForDayIndex(range.last + 1)));
}

}  // namespace Vorna
