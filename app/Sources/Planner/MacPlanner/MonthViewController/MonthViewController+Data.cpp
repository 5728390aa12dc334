// The month grid's data: the models of the cells on screen, the pass that keeps them current, the
// selection writes of clicks, and the store synchronisation that builds the day summaries on the
// pool.

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellLines.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCollectionViewLayout.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCell.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellFonts.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthShapedTitles.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthStoreSnapshot.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/CollectionView.hpp"

namespace Vorna {

namespace {

// Made on the first call and kept. The initialisation of a function's static is thread-safe, which
// matters because the synchronisation calls this from the pool.
const Platform::Logger& backgroundWork() {
  static const Platform::Logger logger{"BackgroundWorkPerf"};
  return logger;
}

// Steps back one cell, crossing into the week before where needed: section 3, item 0 gives section
// 2, item 6. Only the very first cell has none before it.
std::optional<Platform::UI::IndexPath> previousIndexPath(Platform::UI::IndexPath path) {
  if (path.item >= 1) return Platform::UI::IndexPath{path.section, path.item - 1};
  if (path.section >= 1) return Platform::UI::IndexPath{path.section - 1, 6};
  return std::nullopt;
}

}  // namespace

// --- dates of the grid ---------------------------------------------------------------------------

Platform::Date MonthViewController::dayDate(IndexPath path) {
  const Platform::Date week = sections_.weekStart(path.section);
  if (path.item == 0) return week;
  // When the calendar yields no date, the week's start stands in, so a caller always gets a date.
  return calendar_.dateByAdding(Platform::Calendar::Component::day, path.item, week).value_or(week);
}

std::string MonthViewController::makeDayNumberText(Platform::Date day) const {
  return MonthWeekDays::numberText(calendar_.component(Platform::Calendar::Component::day, day),
                                   calendar_.component(Platform::Calendar::Component::month, day), calendar_, locale_);
}

const MonthWeekDays& MonthViewController::weekDays(int section) {
  if (const auto found = weekDays_.find(section); found != weekDays_.end()) return found->second;
  return weekDays_.emplace(section, MonthWeekDays::make(sections_.weekStart(section), calendar_, locale_)).first->second;
}

// An item outside the week is clamped to its nearest end: -1 reads the first day and 9 the last.
const MonthWeekDays::Day& MonthViewController::dayAt(IndexPath path) {
  return weekDays(path.section).day(static_cast<std::size_t>(std::clamp(path.item, 0, 6)));
}

// --- cell models ---------------------------------------------------------------------------------

const MonthWeekBars& MonthViewController::weekBars(int section) {
  // A kept week is returned without a look at daySummaries_, so whoever replaces the summaries
  // must clear this cache too, as applyStoreSync does. Otherwise cells would go on showing the old
  // bars.
  if (const auto found = weekAllDayRenderCache_.find(section); found != weekAllDayRenderCache_.end()) return found->second;
  const MonthWeekDays& week = weekDays(section);
  std::array<const MonthDaySummary*, 7> days{};
  // The packing reads the columns from the week's day starts and the next week's first.
  std::array<Platform::Date, 8> starts{};
  for (std::size_t c = 0; c < days.size(); ++c) {
    starts.at(c) = week.day(c).start;
    // Summaries are found by the exact start of the day, so their keys must be the same day starts
    // the week holds. A day without a summary is passed on as null.
    const auto found = daySummaries_.find(starts.at(c));
    days.at(c) = found == daySummaries_.end() ? nullptr : &found->second;
  }
  starts.back() = calendar_.dateByAdding(Platform::CalendarComponent::day, 1, starts.at(6)).value_or(starts.at(6));
  // The packings are kept apart from the rendered bars: clearing the render cache leaves them, so
  // a rebuilt week is handed the entry its section already had.
  return weekAllDayRenderCache_
      .emplace(section,
               MonthWeekBars::build(sections_.weekStart(section), days, calendar_, weekAllDayPackings_[section], starts))
      .first->second;
}

// Decides whether a bar's title is drawn in this cell. The line must allow it, and the cell before
// must be absent, off screen, or without an all-day item of the same id.
bool MonthViewController::showsAllDayTitle(const MonthAllDayRenderLine& line, IndexPath path) {
  if (!line.showTitle) return false;
  const auto previous = previousIndexPath(path);
  if (!previous) return true;
  const std::vector<IndexPath> visible = visibleIndexPaths_.empty() ? collection_->visibleItemPaths() : visibleIndexPaths_;
  // The binary search needs the visible paths in ascending order; in an unsorted list a visible
  // neighbour could be missed and the title drawn twice.
  if (!std::binary_search(visible.begin(), visible.end(), *previous)) return true;
  // The cell before it shows the bar already: a continuing bar repeats its title only at a row
  // start whose neighbour is off screen.
  const auto summary = daySummaries_.find(dayAt(*previous).start);
  if (summary == daySummaries_.end()) return true;
  return std::none_of(summary->second.allDay.begin(), summary->second.allDay.end(),
                      [&](const MonthEventLine& other) { return other.id == line.id; });
}

// Gathers what is the same for all cells of a pass, so that each cell is judged against one
// selection, one row capacity and one today, and the shared values are read once.
MonthViewController::CellContext MonthViewController::cellContext() {
  CellContext context;
  context.selectedDay = dayStart(Platform::Shared(SharedKeys::selectedDate).value());
  for (auto& id : Platform::Shared(SharedKeys::selectedEvents).value()) context.selectedEventIDs.insert(std::move(id));
  context.capacity = MonthDayCell::rowCapacity(layout_->cellSize().height());
  context.today = dayStart(now());
  if (displayedMonthStart_) {
    const auto month = calendar_.dateComponents(
        Platform::Calendar::Components{Platform::Calendar::Component::year, Platform::Calendar::Component::month},
        *displayedMonthStart_);
    // Year and month are compared as a pair, so January 2024 and January 2025 stay apart.
    context.displayedMonth = std::pair(month.year.value_or(0), month.month.value_or(0));
  }
  return context;
}

// For a single cell. A pass over several should make one context and hand it to the overload
// below.
MonthCellViewModel MonthViewController::makeCellViewModel(IndexPath path) {
  return makeCellViewModel(path, cellContext());
}

MonthCellViewModel MonthViewController::makeCellViewModel(IndexPath path, const CellContext& context) {
  const MonthWeekDays::Day& facts = dayAt(path);
  const Platform::Date day = facts.start;
  const auto summary = daySummaries_.find(day);
  // With no displayed month known, each day counts as inside it, so none is marked as belonging to
  // another month.
  const bool inDisplayedMonth =
      !context.displayedMonth || *context.displayedMonth == std::pair(facts.year, facts.month);
  const auto& bars = weekBars(path.section).day(static_cast<std::size_t>(std::clamp(path.item, 0, 6)));
  // Runs parallel to the bars: titles[i] speaks for bars[i], and both go to MonthCellLines::make
  // together.
  std::vector<bool> titles(bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i) titles[i] = showsAllDayTitle(bars[i], path);
  // Other all-day items reach a cell only through the week's bars; the day's own list is not read.
  const std::span<const MonthEventLine> timed =
      summary == daySummaries_.end() ? std::span<const MonthEventLine>() : std::span<const MonthEventLine>(summary->second.timed);
  MonthCellLines lines = MonthCellLines::make(bars, titles, timed, context.selectedEventIDs, context.capacity);
  return MonthCellViewModel{.dayStart = day,
                            .dayNumberText = facts.numberText,
                            .isToday = day == context.today,
                            .isSelected = day == context.selectedDay,
                            .isInDisplayedMonth = inDisplayedMonth,
                            .isWeekend = facts.isWeekend,
                            .lines = std::move(lines.lines),
                            .droppedLineCount = lines.droppedCount};
}

// --- the visible pass --------------------------------------------------------------------------------

void MonthViewController::refreshVisibleCells(MonthVisibleUpdateReason reason) {
  // Stored before any model is made, because showsAllDayTitle looks up neighbours in this list.
  // With the list of an earlier pass, titles could be missing or repeated at the edges of the
  // screen.
  visibleIndexPaths_ = collection_->visibleItemPaths();
  if (visibleIndexPaths_.empty()) return;
  ++visiblePasses_;
  auto interval = signposter_.beginInterval("month.visible.diff");
  const CellContext context = cellContext();
  // Builds the bars of each visible week ahead of the comparison; the cells of one week then read
  // the same cached result.
  for (const IndexPath& path : visibleIndexPaths_) weekBars(path.section);
  std::vector<IndexPath> changed;
  for (const IndexPath& path : visibleIndexPaths_) {
    const Platform::Date day = dayAt(path).start;
    MonthCellViewModel model = makeCellViewModel(path, context);
    const auto old = dayCellViewModels_.find(day);
    // An equal model means the cell already has its content and is left alone. A different one is
    // stored first, since reconfigureItems reads the models back from this map.
    if (old != dayCellViewModels_.end() && old->second == model) continue;
    dayCellViewModels_.insert_or_assign(day, std::move(model));
    changed.push_back(path);
  }
  interval.end();
  if (!changed.empty()) {
    reconfigureItems(changed);
    // Only a synchronisation reports how many cells it changed; passes for other reasons stay
    // silent.
    if (reason == MonthVisibleUpdateReason::storeSync) {
      if (const auto target = delegate.lock()) target->logDebug(visibleDeltaLogPrefix + std::to_string(changed.size()));
    }
  }
  updateFocusRing();
}

// Applies models already stored in dayCellViewModels_ and computes none, so the caller must store
// them first. A path without a cell or without a model is passed over.
void MonthViewController::reconfigureItems(const std::vector<IndexPath>& paths) {
  for (const IndexPath& path : paths) {
    MonthDayCell* shown = cell(path);
    if (shown == nullptr) continue;
    const auto model = dayCellViewModels_.find(dayAt(path).start);
    if (model != dayCellViewModels_.end()) configure(*shown, model->second);
  }
}

void MonthViewController::pruneCachesToBufferWindow() {
  if (!activeBufferWindow_) return;
  // Models are keyed by day, so those outside the window can be dropped one by one and the rest
  // serve the next comparison.
  std::erase_if(dayCellViewModels_, [&](const auto& entry) { return !activeBufferWindow_->holds(entry.first); });
  // Bars are keyed by section, not by day, so the whole cache goes; weekBars builds each week
  // again when it is next asked for.
  weekAllDayRenderCache_.clear();
}

// --- clicks --------------------------------------------------------------------------------------

void MonthViewController::selectDay(Platform::Date day) {
  setFocus(Qt::MouseFocusReason);
  // The date is written before the refresh because cellContext reads it back. Refreshing here
  // shows the click at once, without waiting for a debounced observer.
  Platform::Shared(SharedKeys::selectedDate).set(day);
  refreshVisibleCells(MonthVisibleUpdateReason::daySelection);
}

void MonthViewController::handleEventTap(Platform::Date day, const MonthCellEventViewModel& line) {
  // The debounced observers of the two values refresh the cells.
  Platform::Shared(SharedKeys::selectedDate).set(day);
  // The tapped event replaces the whole selection. A line without an external id moves the
  // selected day only and leaves the selected events as they were.
  if (line.externalEventID) Platform::Shared(SharedKeys::selectedEvents).set({*line.externalEventID});
}

// --- store synchronisation -------------------------------------------------------------------------

void MonthViewController::scheduleStoreSync() {
  // The waiting run is dropped first in either case, so a burst of changes ends in one
  // synchronisation. During a live scroll none is started, and the flag records that one is still
  // owed.
  pendingStoreSyncWorkItem_.cancel();
  if (isLiveScrolling_) {
    pendingStoreSyncAfterScroll_ = true;
    return;
  }
  debounce(pendingStoreSyncWorkItem_, storeSyncDelaySeconds, [this] { syncFromStore(); });
}

MonthStoreSnapshot MonthViewController::makeSnapshot() const {
  // The shared values are read in one go here, so the build on the pool works from the snapshot
  // and need not reach back into the controller.
  return MonthStoreSnapshot{.events = Platform::Shared(SharedKeys::allEvents).value(),
                            .tasks = Platform::Shared(SharedKeys::allTasks).value(),
                            .projects = Platform::Shared(SharedKeys::allProjects).value(),
                            .calendar = calendar_,
                            .timeZone = timeZone_,
                            .participants = MonthStoreSnapshot::participantsOf(
                                Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value()),
                            .visibleCalendarIDs = EventUtils::visibleCalendarIDs(),
                            .accentColorHex = EventUtils::accentColorHex()};
}

void MonthViewController::syncFromStore() {
  // An older run is held off in three ways: its task is cancelled, its flag ends the body at the
  // next check between steps, and the raised generation makes applyStoreSync turn away a result
  // already on its way.
  storeSyncTask_.cancel();
  if (storeSyncCancelled_) storeSyncCancelled_->store(true);
  const int generation = ++storeSyncGeneration_;
  ++storeSyncRuns_;
  // The window is centred on the month at the top of the screen, or on baseSection's when no
  // section is there.
  const int anchorSection = topSection().value_or(baseSection);
  const MonthBufferWindow window = MonthBufferWindow::around(sections_.monthProbeDate(anchorSection), calendar_, 1);
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  storeSyncCancelled_ = cancelled;
  (void)MonthDayCellFonts::shared();  // made here, on the GUI thread, before the pool lays titles out in copies
  // The lambda captures nothing and takes all it needs as parameters, which are kept in the
  // coroutine's own frame. Captures would live in the lambda object, which is gone once this
  // function returns while the body may still be running.
  auto body = [](std::weak_ptr<MonthViewController*> weak, int run, MonthBufferWindow span, MonthStoreSnapshot snapshot,
                 std::shared_ptr<const MonthShapedTitles> previous, std::shared_ptr<const MonthShapedTitles> retired,
                 std::shared_ptr<std::atomic<bool>> stop) -> Platform::Async<void> {
    auto interval = backgroundWork().beginInterval("planner.month.storeSync");
    // If this is the last reference, the old titles are freed here on the pool rather than on the
    // frame.
    retired.reset();
    if (stop->load()) co_return;
    MonthDaySummaries summaries = snapshot.build(span);
    if (stop->load()) co_return;
    // Shaping every changed title would otherwise fall to the visible pass, on the frame.
    std::shared_ptr<const MonthShapedTitles> titles = MonthShapedTitles::of(summaries, previous.get());
    if (stop->load()) co_return;
    auto apply = [target = std::move(weak), run, span, built = std::move(summaries), laidOut = std::move(titles)]() mutable {
      // The controller is looked up only once back on the main actor; if it has gone by then, the
      // result is dropped.
      if (const auto self = target.lock()) (*self)->applyStoreSync(run, std::move(built), std::move(laidOut), span);
    };
    auto applied = Platform::MainActor::run(std::move(apply));
    co_await std::move(applied);
    interval.end();
  };
  // The snapshot is an argument, so it is taken here, before the task starts. Moving
  // retiredTitles_ leaves it empty, ready for the next set to be parked.
  storeSyncTask_ = Platform::spawn(body(alive_, generation, window, makeSnapshot(), shapedTitles_, std::move(retiredTitles_),
                                        std::move(cancelled)),
                                   Platform::TaskPriority::userInitiated);
}

void MonthViewController::applyStoreSync(int generation, MonthDaySummaries summaries,
                                         std::shared_ptr<const MonthShapedTitles> titles, MonthBufferWindow window) {
  if (generation != storeSyncGeneration_) return;  // a newer run was asked for
  // An equal result for the same window changes nothing on screen, so the caches are kept and no
  // visible pass runs.
  if (activeBufferWindow_ && activeBufferWindow_->start == window.start && activeBufferWindow_->end == window.end &&
      summaries == daySummaries_) {
    // Parked rather than freed, so that the next synchronisation can let it go on the pool.
    retiredTitles_ = std::move(titles);  // the same titles again
    return;
  }
  ++appliedStoreSyncs_;
  auto interval = signposter_.beginInterval("month.storeSync.build");
  daySummaries_ = std::move(summaries);
  retiredTitles_ = std::exchange(shapedTitles_, std::move(titles));
  // The bars were built from the summaries just replaced, so they must go before a cell is
  // modelled again.
  weekAllDayRenderCache_.clear();
  // Set before the prune, which measures the kept models against this window.
  activeBufferWindow_ = window;
  pruneCachesToBufferWindow();
  interval.end();
  // While a scroll is live the new data is in place, but the cells wait for the delayed reload.
  if (isLiveScrolling_) {
    scheduleVisibleReload();
  } else {
    refreshVisibleCells(MonthVisibleUpdateReason::storeSync);
  }
}

void MonthViewController::scheduleVisibleReload() {
  debounce(pendingReloadWorkItem_, visibleReloadDelaySeconds, [this] {
    // The scroll state is read again when the delay ends, as a scroll may still be running or have
    // started meanwhile; this pass is then skipped.
    if (!isLiveScrolling_) refreshVisibleCells(MonthVisibleUpdateReason::storeSync);
  });
}

}  // namespace Vorna
