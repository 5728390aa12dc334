// The week controller's horizontal moves: programmatic navigation, live scrolls with their axis
// lock and 30-day reach, the snap at the end of a gesture and the settle step after it.

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna {

namespace {
// Moves the grid sideways, either by navigation or by a live gesture. The navigation methods work
// out an offset and go through navigateHorizontally, which counts the moves under way. A gesture
// runs from willStartLiveScroll through filterLiveStep and liveScrollMoved to didEndLiveScroll, on
// state that is set at its start and cleared by resetLiveScrollState. Navigation wins: it ends a
// running gesture, and a gesture that starts during a move is ignored. Work put off meanwhile is
// picked up by runDeferredWork once the grid has come to rest.
Platform::Duration scrollSeconds(double s) {
  return std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(s));
}
}  // namespace

// --- programmatic navigation -------------------------------------------------------------------------

void WeekViewController::navigateHorizontally(double x, bool animated) {
  if (!scroll_) return;
  // A count and not a flag, because a second move can start before the first one's completion has
  // run. endProgrammaticHorizontalNavigation takes it down again, and only the last one finishes
  // the navigation.
  ++navigationDepth_;
  // After this the gesture's own end returns early, as there is no start index left.
  resetLiveScrollState();
  const double target = WeekScrollMath::clampedTarget(x, scroll_->contentSize().width(), scroll_->viewportSize().width());
  programmaticHorizontalTargetX_ = target;
  const QPointF to(target, scroll_->origin().y());
  const std::weak_ptr<WeekViewController> weak = weak_from_this();
  if (!animated) {
    scroll_->setOrigin(to);
    endProgrammaticHorizontalNavigation();
    // The refresh waits for a later turn, so the caller gets no range notification from inside its
    // own call.
    Platform::UI::after(Platform::Duration::zero(), *this, [this] { refreshAfterNavigation(); }, clock_);
    return;
  }
  scroll_->animateOrigin(to, Platform::Animation::easeInOut(navigationSeconds), [weak] {
    const auto self = weak.lock();
    if (!self) return;
    self->endProgrammaticHorizontalNavigation();
    self->refreshAfterNavigation();
  });
}

void WeekViewController::refreshAfterNavigation() {
  notifyVisibleRangeChange();
  layoutVisibleRows();
  // A gesture may have begun between the end of the move and this refresh. The strip's height then
  // waits for runDeferredWork.
  if (liveScrollStartIndex_) {
    deferredAllDayHeightUpdate_ = true;
  } else {
    applyAllDayHeight();
  }
  refreshCanvasEvents();
}

void WeekViewController::endProgrammaticHorizontalNavigation() {
  navigationDepth_ = std::max(navigationDepth_ - 1, 0);
  if (navigationDepth_ > 0) return;
  if (programmaticHorizontalTargetX_) {
    const double x = *programmaticHorizontalTargetX_;
    programmaticHorizontalTargetX_.reset();
    // Puts the grid exactly on the target, unless another animation is already moving it.
    if (scroll_ && !scroll_->isAnimating()) setHorizontalOffset(x);
  }
  // The target was computed with the present day width, so the offset is set before that width may
  // change.
  if (deferredDayWidthRecomputeAfterNav_) {
    deferredDayWidthRecomputeAfterNav_ = false;
    recomputeDayWidthIfNeeded();
  }
  // A live scroll cut short by this move never reached its settle step: run its deferred work now.
  if (!liveScrollStartIndex_) runDeferredWork();
}

void WeekViewController::scrollToDate(Platform::Date date, ScrollAlignment alignment, bool animated) {
  if (!scroll_) return;
  Platform::Calendar zoned = config_.calendar;
  zoned.setTimeZone(config_.timeZone);
  // Both dates are taken back to the start of their day in the grid's zone, so the difference
  // counts calendar days and not spans of 24 hours. From Monday 09:00 to Wednesday 01:00 is 40
  // hours, but gives 2.
  const std::int64_t days = zoned.dateComponents({Platform::Calendar::Component::day}, zoned.startOfDay(config_.baseDate),
                                                 zoned.startOfDay(date))
                                .day.value_or(0);
  navigateHorizontally(WeekScrollMath::alignedX(days, constants_.dayWidth, alignment, scroll_->viewportSize().width()), animated);
}

void WeekViewController::scrollToToday(bool animated) {
  const Platform::Date today = Platform::DependencyValues::current().get<Platform::DateKey>()();
  Platform::Calendar zoned = config_.calendar;
  zoned.setTimeZone(config_.timeZone);
  const std::int64_t days = zoned.dateComponents({Platform::Calendar::Component::day}, zoned.startOfDay(config_.baseDate),
                                                 zoned.startOfDay(today))
                                .day.value_or(0);
  // Goes to the first day of today's week, not to today itself. If today is column 17, its week
  // starts at column 14 and columns are 120 wide, the target is 1680.
  navigateHorizontally(static_cast<double>(weekStartDayIndex(days)) * constants_.dayWidth, animated);
}

std::int64_t WeekViewController::navigationColumn() const {
  // While a move is under way the grid is somewhere between two columns: a quick second press
  // steps from where the first one leads, never from the half-way point.
  const double x = programmaticHorizontalTargetX_.value_or(scroll_->origin().x());
  return WeekScrollMath::currentColumn(x, constants_.dayWidth);
}

void WeekViewController::scrollToPreviousDay(bool animated) {
  if (!scroll_) return;
  const std::int64_t column = navigationColumn();
  // Column 0 is the first, so a step back from there stays put.
  navigateHorizontally(static_cast<double>(std::max<std::int64_t>(column - 1, 0)) * constants_.dayWidth, animated);
}

void WeekViewController::scrollToNextDay(bool animated) {
  if (!scroll_) return;
  const std::int64_t column = navigationColumn();
  // The last column is totalDays - 1; a step forward from there aims at the same column again.
  navigateHorizontally(static_cast<double>(std::min<std::int64_t>(column + 1, totalDays - 1)) * constants_.dayWidth, animated);
}

void WeekViewController::scrollToPreviousWeek(bool animated) {
  if (!scroll_) return;
  const std::int64_t start = weekStartDayIndex(navigationColumn());
  // From column 17 in a week that starts at 14, the target is column 7. The result may lie before
  // the base date; navigateHorizontally clamps the offset. The column arithmetic below serves only
  // when the calendar cannot form the date.
  if (const auto date = config_.calendar.dateByAdding(Platform::Calendar::Component::day, static_cast<int>(start - 7),
                                                      config_.baseDate)) {
    scrollToDate(*date, ScrollAlignment::leading, animated);
    return;
  }
  navigateHorizontally(static_cast<double>(std::max<std::int64_t>(start - 7, 0)) * constants_.dayWidth, animated);
}

void WeekViewController::scrollToNextWeek(bool animated) {
  if (!scroll_) return;
  const std::int64_t start = weekStartDayIndex(navigationColumn());
  if (const auto date = config_.calendar.dateByAdding(Platform::Calendar::Component::day, static_cast<int>(start + 7),
                                                      config_.baseDate)) {
    scrollToDate(*date, ScrollAlignment::leading, animated);
    return;
  }
  navigateHorizontally(static_cast<double>(std::min<std::int64_t>(start + 7, totalDays - 1)) * constants_.dayWidth, animated);
}

// --- live scrolls ---------------------------------------------------------------------------------------

void WeekViewController::willStartLiveScroll(bool phased) {
  // With no start index set, the later steps of this gesture do nothing either, and filterLiveStep
  // lets its movement through unchanged.
  if (navigationDepth_ > 0 || !scroll_) return;
  const double x = scroll_->origin().x();
  livePhased_ = phased;
  liveScrollStartIndex_ = WeekScrollMath::currentColumn(x, constants_.dayWidth);
  startOriginX_ = x;
  // The week of the start column stays fixed for the whole gesture. Taken anew at each step, the
  // reach would travel along with the grid and limit nothing.
  startSunday_ = weekStartDayIndex(*liveScrollStartIndex_);
  axisLock_.begin(x);
  recentPanSamples_.clear();
  lastObservedContentOrigin_ = scroll_->origin();
}

QPointF WeekViewController::filterLiveStep(QPointF proposed) {
  if (!liveScrollStartIndex_ || !scroll_) return proposed;
  const QPointF origin = scroll_->origin();
  const auto mode = axisLock_.observe(proposed.x(), proposed.y(), constants_.dayWidth);
  double x = origin.x() + proposed.x();
  // Once the gesture is locked to vertical, the grid returns to the x where it began, which also
  // undoes any sideways drift from before the lock.
  if (mode == WeekScrollMath::AxisLockMode::vertical) x = axisLock_.startOriginX;
  // startSunday_ is set and cleared together with the start index tested above, so it has a value
  // here.
  const auto [lower, upper] = WeekScrollMath::liveScrollRange(*startSunday_, constants_.dayWidth, totalDays,
                                                              scroll_->contentSize().width(), scroll_->viewportSize().width());
  // The limit applies to the position, but the caller gets a step back. From 1000 with a proposed
  // 80 and an upper bound of 1050, the x step becomes 50. A difference within the tolerance is
  // left alone, so rounding causes no small corrections.
  const double limited = std::min(std::max(x, lower), upper);
  if (std::abs(limited - x) > WeekScrollMath::limitTolerance) x = limited;
  return {x - origin.x(), proposed.y()};
}

void WeekViewController::liveScrollMoved() {
  if (!liveScrollStartIndex_ || !scroll_) return;
  const QPointF origin = scroll_->origin();
  lastObservedContentOrigin_ = origin;
  // The sample is the start minus the present origin, so it has the sign of the pan and not of the
  // offset: from 1000 to 940 gives +60.
  WeekScrollMath::addPanSample(recentPanSamples_, {now(), *startOriginX_ - origin.x()});
  // Under a vertical lock the visible columns stay the same, so there is nothing to update.
  if (axisLock_.mode != WeekScrollMath::AxisLockMode::vertical) scheduleLiveScrollUpdate();
}

void WeekViewController::scheduleLiveScrollUpdate() {
  if (now() - lastLiveScrollExpensiveUpdateAt_ < liveScrollUpdateSeconds && isLiveScrollExpensiveUpdateScheduled_) return;
  isLiveScrollExpensiveUpdateScheduled_ = true;
  liveScrollScheduledWork_.cancel();
  liveScrollScheduledWork_ = Platform::UI::after(scrollSeconds(liveScrollUpdateSeconds), *this, [this] { performLiveScrollUpdate(); }, clock_);
}

void WeekViewController::performLiveScrollUpdate() {
  isLiveScrollExpensiveUpdateScheduled_ = false;
  lastLiveScrollExpensiveUpdateAt_ = now();
  notifyVisibleRangeChange();
  layoutVisibleRows();
  refreshCanvasEvents();
  // The strip's height is left alone while the gesture runs and caught up by runDeferredWork.
  if (liveScrollStartIndex_) {
    deferredAllDayHeightUpdate_ = true;
  } else {
    applyAllDayHeight();
  }
}

double WeekViewController::panVelocity() const { return WeekScrollMath::panVelocity(recentPanSamples_, now()); }

void WeekViewController::resetLiveScrollState() {
  liveScrollScheduledWork_.cancel();
  liveScrollScheduledWork_ = {};
  isLiveScrollExpensiveUpdateScheduled_ = false;
  recentPanSamples_.clear();
  // An empty start index is what the other methods read as no live scroll. It must be cleared
  // before deferred work runs, or scheduleStoreSync would only defer the sync again.
  liveScrollStartIndex_.reset();
  startOriginX_.reset();
  startSunday_.reset();
  axisLock_.reset();
  if (scroll_) lastObservedContentOrigin_ = scroll_->origin();
}

void WeekViewController::didEndLiveScroll(bool phased) {
  if (navigationDepth_ > 0 || !scroll_ || !liveScrollStartIndex_) return;
  liveScrollScheduledWork_.cancel();
  liveScrollScheduledWork_ = {};
  isLiveScrollExpensiveUpdateScheduled_ = false;
  // A canvas window still being computed belongs to a position the grid is about to leave. Raising
  // the generation drops it even if the cancel comes too late.
  canvasUpdateTask_.cancel();
  ++canvasUpdateGeneration_;
  axisLock_.reset();
  if (!phased) {
    // A wheel notch moves less than half a column: a snap would undo it. The grid stays put.
    notifyVisibleRangeChange();
    layoutVisibleRows();
    resetLiveScrollState();
    finishScrollSettle();
    return;
  }
  // Computed before the reset, which clears the start values and the pan samples that the velocity
  // comes from.
  const WeekScrollMath::Snap snap = WeekScrollMath::snapTarget(
      {.x = scroll_->origin().x(),
       .startOriginX = startOriginX_,
       .startSunday = startSunday_,
       .dayWidth = constants_.dayWidth,
       .totalDays = totalDays,
       .canvasWidth = scroll_->contentSize().width(),
       .visibleWidth = scroll_->viewportSize().width()},
      panVelocity(), [this](std::int64_t i) { return weekStartDayIndex(i); });
  if (snap.kind == WeekScrollMath::Snap::Kind::none) {
    resetLiveScrollState();
    return;
  }
  const std::weak_ptr<WeekViewController> weak = weak_from_this();
  resetLiveScrollState();
  animateHorizontalScroll(snap.target, snapSeconds, [weak] {
    if (const auto self = weak.lock()) self->finishScrollSettle();
  });
}

void WeekViewController::animateHorizontalScroll(double x, double duration, std::function<void()> completion) {
  scroll_->animateOrigin(QPointF(x, scroll_->origin().y()), Platform::Animation::easeInOut(duration), std::move(completion));
}

void WeekViewController::runDeferredWork() {
  // The flag is cleared before the call, since scheduleStoreSync may set it again if another
  // gesture is running.
  if (hasDeferredStoreSync_) {
    hasDeferredStoreSync_ = false;
    scheduleStoreSync();
  }
  if (deferredAllDayHeightUpdate_) {
    deferredAllDayHeightUpdate_ = false;
    applyAllDayHeight();
  }
  if (hasDeferredOverlayUpdate_) {
    hasDeferredOverlayUpdate_ = false;
    // Reads the overlay as it is now, so several changes during one scroll end in a single merge
    // of the latest.
    applyAvailabilityOverlay(Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value());
  }
}

void WeekViewController::finishScrollSettle() {
  // Expects the live state to be reset already. Otherwise refreshCanvasEvents would treat the grid
  // as still scrolling and wait before it computes the final window.
  notifyVisibleRangeChange();
  layoutVisibleRows();
  applyAllDayHeight();
  canvasUpdateTask_.cancel();
  refreshCanvasEvents();
  runDeferredWork();
}

}  // namespace Vorna
