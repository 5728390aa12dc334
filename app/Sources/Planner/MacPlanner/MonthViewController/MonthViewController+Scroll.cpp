// The month grid's scrolling: the month on screen and its fetch, rebasing the 420 rows, the snap
// after a trackpad gesture, month steps, and keeping the top week through resizes.

#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCollectionViewLayout.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna {

// --- offsets -------------------------------------------------------------------------------------

double MonthViewController::sectionStride() const { return layout_->sectionStride(); }

double MonthViewController::contentOffset() const { return collection_->scrollView().offset(); }

// Offsets are whole pixels, so reading one back can differ slightly from what was asked. Resizes
// therefore reapply a stored anchor instead of converting the current offset again and again.
void MonthViewController::setContentOffset(double y) { collection_->setContentOffset(std::round(y)); }

std::optional<int> MonthViewController::topSection() const {
  return layout_->sectionIndex(contentOffset(), weekSectionCount);
}

// --- the month on screen -------------------------------------------------------------------------

void MonthViewController::boundsDidChange() {
  // Offset changes made by a glide or a rebase also arrive here. They are dropped because both end
  // in their own call to updateVisibleMonth, and a rebase must not be seen half done.
  if (isSnapping_ || isRecentering_) return;
  // Each change restarts the wait, so the month is worked out once the offset has been still for
  // 16 ms, or for 80 ms during a gesture.
  debounce(scrollDebounceWorkItem_, isLiveScrolling_ ? liveBoundsDebounceSeconds : boundsDebounceSeconds,
           [this] { updateVisibleMonth(); });
}

void MonthViewController::updateVisibleMonth() {
  if (isRecentering_) return;
  const auto top = topSection();
  if (!top) return;
  // After a rebase the row number in top no longer names the same week, so this pass stops and the
  // follow-up queued by the rebase starts afresh.
  if (recenterIfNeeded(*top)) return;
  const auto month = calendar_.dateInterval(Platform::Calendar::Component::month, sections_.monthProbeDate(*top));
  if (!month) return;
  const Platform::Date candidate = month->start;
  const bool sectionChanged = visibleWeekSection_ != top;
  const bool sameDisplayed = displayedMonthStart_ == candidate;
  const bool sameRequested = lastFetchRequestedMonthStart_ == candidate;
  // All three must match to stop here. A new top row within the same month still has to be
  // recorded, and a month already shown may still lack its fetch after a jump cleared the request.
  if (!sectionChanged && sameDisplayed && sameRequested) return;
  visibleWeekSection_ = top;
  if (!sameDisplayed) {
    displayedMonthStart_ = candidate;
    if (const auto target = delegate.lock()) target->visibleMonthDidChange(*this, *month);
    // During a gesture the delegate hears of the month at once, but the costly cell refresh and
    // sync wait for finishSnapScroll, or for didEndLiveScroll if the window is being resized.
    if (isLiveScrolling_) {
      pendingStoreSyncAfterScroll_ = true;
    } else {
      refreshVisibleCells(MonthVisibleUpdateReason::scroll);
      scheduleStoreSync();
    }
  }
  if (!sameRequested && !(isLiveScrolling_ && sameDisplayed)) requestMonthFetch(candidate);
}

void MonthViewController::requestMonthFetch(Platform::Date monthStart) {
  if (lastFetchRequestedMonthStart_ == monthStart) return;
  // Recorded before the delegate is called, so a delegate that leads back here for the same month
  // stops at the check above.
  lastFetchRequestedMonthStart_ = monthStart;
  if (const auto target = delegate.lock()) target->fetchMonth(monthStart, false);
}

// Returns true when the rows were rebased, which tells the caller that its row number is out of
// date. A stride of zero means no layout yet, and then there is no offset to move.
bool MonthViewController::recenterIfNeeded(int top) {
  const double stride = sectionStride();
  if ((top >= MonthWeekSections::scrollBandFirst && top <= MonthWeekSections::scrollBandLast) || !(stride > 0)) return false;
  isRecentering_ = true;
  // For example, if top is 100 rows past baseSection, the base week moves by 100 weeks and the
  // offset drops by 100 strides. The week that was in row top is then in row baseSection, at the
  // same place on screen.
  const int shift = top - baseSection;
  // The base week and the offset move together: the same weeks stay on screen.
  sections_.shiftBase(shift);
  clearDateCaches();
  setContentOffset(std::max(contentOffset() - shift * stride, 0.0));
  refreshVisibleCells(MonthVisibleUpdateReason::refresh);
  // Another look once this turn is over; none when the offset could not follow (no content yet),
  // which would only rebase again.
  const auto after = topSection();
  if (after && *after >= MonthWeekSections::scrollBandFirst && *after <= MonthWeekSections::scrollBandLast) {
    recenterFollowUp_ = Platform::UI::after(Platform::Duration::zero(), *this, [this] { updateVisibleMonth(); }, clock_);
  }
  isRecentering_ = false;
  return true;
}

// --- moving to a month -----------------------------------------------------------------------------

void MonthViewController::scrollToMonth(Platform::Date date, bool animated, std::function<void()> completion) {
  const Platform::Date monthStart = sections_.monthStart(date);
  int target = sections_.section(monthStart);
  requestMonthFetch(monthStart);
  // A target too near either end of the rows cannot simply be scrolled to. The month becomes the
  // new base week, and since the rows now stand for other dates, the cells are reloaded rather
  // than refreshed.
  if (target < MonthWeekSections::jumpBandFirst || target > MonthWeekSections::jumpBandLast) {
    sections_.rebaseOn(monthStart);
    clearDateCaches();
    dayCellViewModels_.clear();
    collection_->reloadData();
    // Forgetting both months makes the pass after the scroll report the month and request its
    // fetch again, even if it is the one shown before the jump.
    displayedMonthStart_.reset();
    lastFetchRequestedMonthStart_.reset();
    target = baseSection;
  }
  scrollToSection(target, animated, std::move(completion));
}

void MonthViewController::scrollToSection(int section, bool animated, std::function<void()> completion) {
  // Before the first layout the stride is zero and every row would have the same offset, so the
  // layout is prepared first.
  if (!(sectionStride() > 0)) collection_->prepareLayout();
  const double stride = sectionStride();
  const double target = MonthWeekSections::offset(section, stride);
  const double distance = std::abs(target - contentOffset());
  isSnapping_ = animated;
  // Within half a pixel there is nothing to animate. The offset is then set directly and
  // completion runs before this method returns.
  if (distance > 0.5 && animated) {
    // A reload or sync already queued would otherwise land in the middle of the glide.
    pendingReloadWorkItem_.cancel();
    pendingStoreSyncWorkItem_.cancel();
    const auto animation = Platform::Animation::easeInOut(MonthWeekSections::glideSeconds(distance, stride));
    // The grid may be gone when the glide ends, hence the weak handle; the completion runs either
    // way. It comes after updateVisibleMonth so that it finds displayedMonthStart_ up to date.
    auto done = [weak = std::weak_ptr(alive_), then = std::move(completion)] {
      if (const auto self = weak.lock()) {
        (*self)->isSnapping_ = false;
        (*self)->updateVisibleMonth();
      }
      if (then) then();
    };
    collection_->scrollView().setOffset(target, animation, std::move(done));
    return;
  }
  setContentOffset(target);
  isSnapping_ = false;
  updateVisibleMonth();
  if (completion) completion();
}

std::optional<Platform::Date> MonthViewController::currentMonthStart() {
  // The reported month comes first. The top row is the fallback for the time before the first
  // report and after a rebase has cleared it.
  if (displayedMonthStart_) return displayedMonthStart_;
  const auto top = topSection();
  if (!top) return std::nullopt;
  const auto month = calendar_.dateInterval(Platform::Calendar::Component::month, sections_.monthProbeDate(*top));
  if (!month) return std::nullopt;
  return month->start;
}

void MonthViewController::shiftMonth(int months) {
  const auto current = currentMonthStart();
  if (!current) return;
  scrollToMonth(calendar_.dateByAdding(Platform::Calendar::Component::month, months, *current).value_or(*current), true);
}

void MonthViewController::scrollToToday(bool animated) { scrollToMonth(now(), animated); }

// --- trackpad gestures -----------------------------------------------------------------------------

void MonthViewController::willStartLiveScroll() {
  isLiveScrolling_ = true;
  pendingReloadWorkItem_.cancel();
  pendingStoreSyncWorkItem_.cancel();
}

void MonthViewController::didEndLiveScroll() {
  isLiveScrolling_ = false;
  if (isWindowLiveResizing_) {
    // No snap while the window is being resized; what the gesture put off runs now.
    if (pendingStoreSyncAfterScroll_) {
      pendingStoreSyncAfterScroll_ = false;
      scheduleStoreSync();
    }
    return;
  }
  const auto top = topSection();
  if (!top) return;
  // The month is chosen by the same probe date that updateVisibleMonth uses, so the snap settles
  // on the month reported for that row.
  scrollToMonth(sections_.monthProbeDate(*top), true, [weak = std::weak_ptr(alive_)] {
    if (const auto self = weak.lock()) (*self)->finishSnapScroll();
  });
}

void MonthViewController::finishSnapScroll() {
  if (!pendingStoreSyncAfterScroll_) {
    refreshVisibleCells(MonthVisibleUpdateReason::scroll);
    return;
  }
  pendingStoreSyncAfterScroll_ = false;
  if (displayedMonthStart_) {
    if (const auto month = calendar_.dateInterval(Platform::Calendar::Component::month, *displayedMonthStart_)) {
      if (const auto target = delegate.lock()) target->visibleMonthDidChange(*this, *month);
    }
  }
  scheduleStoreSync();
}

// --- resizes -------------------------------------------------------------------------------------------

std::optional<MonthWeekSections::Anchor> MonthViewController::captureResizeAnchor() const {
  // The offset still belongs to the old row pitch. Leaving the top inset aside, offset 1200 at a
  // pitch of 100 is row 12, but read with a new pitch of 120 it would be row 10.
  const double stride = lastSectionStride_ > 0 ? lastSectionStride_ : sectionStride();
  return MonthWeekSections::anchorAt(contentOffset(), stride);
}

void MonthViewController::applyResizeAnchor(const MonthWeekSections::Anchor& anchor) {
  const double stride = sectionStride();
  if (!(stride > 0)) return;
  setContentOffset(MonthWeekSections::offsetOf(anchor.section, anchor.fraction, stride));
  updateVisibleMonth();
}

void MonthViewController::viewWillLayout(QSizeF upcomingViewport) {
  if (isWindowLiveResizing_) return;
  // Taken before the views take their new sizes, with the row pitch of the last pass.
  if (!lastViewportSize_.isEmpty() && lastViewportSize_ != upcomingViewport && !pendingResizeAnchor_) {
    pendingResizeAnchor_ = captureResizeAnchor();
  }
}

void MonthViewController::viewDidLayout() {
  const QSizeF previous = lastViewportSize_;
  const QSizeF viewport = collection_->scrollView().viewport()->size();
  lastViewportSize_ = viewport;
  // The stride follows the viewport, so the layout has to be redone before the stride is stored
  // and before an anchor is turned back into an offset.
  collection_->invalidateLayout();
  collection_->layoutIfNeeded();
  lastSectionStride_ = sectionStride();
  if (!didPerformInitialPositioning_) {
    // A hidden or empty grid cannot be positioned yet. The flag stays false, and showEvent or the
    // next resize tries again.
    if (viewport.isEmpty() || !isVisible()) return;
    didPerformInitialPositioning_ = true;
    pendingResizeAnchor_.reset();
    scrollToMonth(now(), false);
    syncFromStore();
    return;
  }
  if (isWindowLiveResizing_) {
    if (!liveResizeAnchor_) liveResizeAnchor_ = captureResizeAnchor();
    // Every pass of a live resize starts from the same anchor, so rounding does not add up and the
    // top week does not drift.
    if (liveResizeAnchor_) applyResizeAnchor(*liveResizeAnchor_);
  } else {
    const bool changed = previous != viewport;
    if (changed && !pendingResizeAnchor_) pendingResizeAnchor_ = captureResizeAnchor();
    // The anchor is taken out as it is used, so it applies once. This happens before the size
    // check because the end of a live resize hands over an anchor even when the size did not
    // change in this pass.
    if (const auto anchor = std::exchange(pendingResizeAnchor_, std::nullopt)) applyResizeAnchor(*anchor);
    if (!changed) return;
  }
  pruneCachesToBufferWindow();
  refreshVisibleCells(MonthVisibleUpdateReason::refresh);
}

void MonthViewController::windowLiveResizeBegan() {
  isWindowLiveResizing_ = true;
  liveResizeAnchor_ = captureResizeAnchor();
}

void MonthViewController::windowLiveResizeEnded() {
  isWindowLiveResizing_ = false;
  // The live anchor goes on to the ordinary path, which viewDidLayout takes now that the flag is
  // false.
  if (liveResizeAnchor_) pendingResizeAnchor_ = liveResizeAnchor_;
  liveResizeAnchor_.reset();
  viewDidLayout();
}

}  // namespace Vorna
