/*
 * Builds a scrolling week planner around one scroll model and one set of layout constants that its
 * header, hour column, strip and canvas share. The first call to view() loads everything: the
 * scroll model, the child views, the signal connections, the first scroll position, and last the
 * store sync and observers. The root widget then reports show, hide and resize events back, and a
 * resize leads to a new day width, strip height and scroll offset. Settings are stored first and
 * passed to the views only if these exist. The host may destroy the root early, so the view
 * pointers are then cleared and have to be checked before use.
 */
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripScrollView.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "app/Sources/Planner/MacPlanner/HourSidebarView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekHeaderView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/LiveScrollTracker.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna {

namespace {

constexpr double cornerLabelFontSize = 11;
constexpr int yearsBack = 5;

template <class W, class... Args>
W* child(QWidget& parent, Args&&... args) {
  auto widget = std::make_unique<W>(std::forward<Args>(args)...);
  // The parent is set before release(), so there is no moment at which the widget has no owner.
  widget->setParent(&parent);
  return widget.release();  // the parent owns it
}

// The square beside the all-day strip: its lines and the "all-day" label.
class AllDayCorner final : public QWidget {
 public:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const auto appearance = Theme::appearanceOf(this);
    p.fillRect(rect(), WeekViewStyle::allDayBackground(appearance));
    // The background is filled first and the lines go over it: two points at the bottom, then one
    // at the top and one at the right edge.
    p.fillRect(QRectF(0, height() - 2, width(), 2), WeekViewStyle::allDayDivider(appearance));
    p.fillRect(QRectF(0, 0, width(), 1), WeekViewStyle::allDayDivider(appearance));
    p.fillRect(QRectF(width() - 1, 0, 1, height()), WeekViewStyle::sidebarDivider(appearance));
    p.setFont(Platform::UI::Fonts::make(cornerLabelFontSize));
    p.setPen(DesignNSColor::secondaryLabel(appearance));
    p.drawText(QRectF(ZelCore::SpacingManager::defaultSpacing, 0, width() - ZelCore::SpacingManager::defaultSpacing - 7, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("all-day"));
  }
};

}  // namespace

// The root widget: places the views (the 48-point column of corners and the sidebar beside the
// header, strip and canvas) and reports its show, hide and resize events to the controller.
class WeekViewController::Root final : public QWidget {
 public:
  explicit Root(WeekViewController& owner) : owner_(owner) {}
  // Runs before the QWidget base destructor deletes the children, so the controller drops its
  // pointers while the views still exist.
  ~Root() override { owner_.detachViews(); }

  // Stacks the rows from the top: header, all-day band, then the hours with whatever is left. With
  // a height of 800, no inset, no header and a band of 30, the canvas starts at 30 and is 770
  // high.
  void place() {
    const double header = owner_.config_.showsHeader ? headerHeight : 0;
    const double allDay = owner_.allDayHeight_;
    const double w = width();
    const double h = height() - owner_.config_.bottomInset;
    const auto set = [](QWidget* widget, double x, double y, double width, double height) {
      // Negative sizes become zero: a root 40 wide, less the 48-point sidebar, would otherwise
      // give the canvas a width of -8.
      if (widget) widget->setGeometry(QRectF(x, y, std::max(width, 0.0), std::max(height, 0.0)).toRect());
    };
    set(owner_.headerCorner_, 0, 0, sidebarWidth, header);
    set(owner_.header_, sidebarWidth, 0, w - sidebarWidth, header);
    set(owner_.allDayCorner_, 0, header, sidebarWidth, allDay);
    set(owner_.stripHost_, sidebarWidth, header, w - sidebarWidth, allDay);
    set(owner_.sidebar_, 0, header + allDay, sidebarWidth, h - header - allDay);
    set(owner_.canvas_, sidebarWidth, header + allDay, w - sidebarWidth, h - header - allDay);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The children are placed first because viewDidLayout works out the day width from the
    // canvas's new width.
    place();
    owner_.viewDidLayout();
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    owner_.viewDidAppear();
  }
  void hideEvent(QHideEvent* event) override {
    // The controller is told before the base class handles the event, so it can still note which
    // day was showing.
    owner_.viewWillDisappear();
    QWidget::hideEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    // Behind the header and the hour labels: the grid's own background, light or dark.
    QPainter(this).fillRect(rect(), WeekViewStyle::allDayBackground(Theme::appearanceOf(this)));
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    // The background colour is looked up from the widget's appearance while painting, so a change
    // of palette or style needs a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Up and Down scroll an hour; Left and Right belong to the planner's previous and next.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
      const double step = event->key() == Qt::Key_Up ? -hourStep : hourStep;
      // hourStep cancels out, which leaves one row height with a sign. With rows 60 high, Up moves
      // the origin by -60 and Down by 60.
      owner_.scroll_->setOrigin(owner_.scroll_->origin() + QPointF(0, step * owner_.constants_.hourRowHeight / hourStep));
      event->accept();
      return;
    }
    // QWidget ignores keys it has no use for, which lets Left, Right and the others travel on to
    // the parent widget.
    QWidget::keyPressEvent(event);
  }

 private:
  WeekViewController& owner_;
};

// The controller has to be owned by a shared_ptr, because loadView gives the canvas a
// weak_from_this(). Without such an owner that pointer would be empty and the canvas would have no
// delegate.
std::shared_ptr<WeekViewController> WeekViewController::make(Config config) {
  return std::make_shared<WeekViewController>(MadeByMake{}, std::move(config));
}

// Both event lists start as empty vectors, not null pointers, so code that dereferences them works
// before the first sync has delivered anything.
WeekViewController::WeekViewController(MadeByMake, Config config)
    : config_(std::move(config)),
      clock_(Platform::DependencyValues::current().get<Platform::ContinuousClockKey>()),
      timedEvents_(std::make_shared<const std::vector<CalendarEvent>>()),
      allDayEvents_(std::make_shared<const std::vector<AllDayEvent>>()) {
  constants_.allDayHeight = 0;  // all-day items live in the strip, not in the canvas's band
  // A starting height for the first layout. applyAllDayHeight replaces it when the strip asks for
  // a height that differs by more than half a point.
  allDayHeight_ = std::max(allDayRowHeight, minimumAllDayHeight);
}

WeekViewController::~WeekViewController() {
  // Pending work is cancelled before anything is taken apart, so that it does not run against a
  // controller that is half destroyed.
  for (auto* handle : {&storeSyncWork_, &storeSyncTask_, &canvasUpdateTask_, &overlayUpdateTask_, &liveScrollScheduledWork_,
                       &eventsDebounce_, &tasksDebounce_, &calendarsDebounce_, &overlayDebounce_}) {
    handle->cancel();
  }
  if (storeSyncCancelled_) storeSyncCancelled_->store(true);
  subscriptions_.clear();
  // The views lose their delegates while they are still alive, so nothing they do during their own
  // destruction calls back into this object.
  if (canvas_) canvas_->setInteractionDelegate({});
  if (strip_) strip_->setDelegate(nullptr);
  // The root goes with the controller (its views paint over the controller's scroll model), unless
  // the host that took it has already destroyed it.
  if (!root_) (void)ownedRoot_.release();
  // Destroying the root calls detachViews on this controller, so it has to happen here, while the
  // members still exist, and not after the destructor body.
  ownedRoot_.reset();
  tracker_.reset();
}

// Gives the date of day index 0: five years back, then back to weekday 1. If the day found is
// weekday 4, 1 - 4 = -3 moves it three days earlier. Where a date calculation fails, the date it
// started from is used.
Platform::Date WeekViewController::defaultBaseDate(const Platform::Calendar& calendar, Platform::Date today) {
  const Platform::Date back = calendar.dateByAdding(Platform::Calendar::Component::year, -yearsBack, today).value_or(today);
  const Platform::Date day = calendar.startOfDay(back);
  const int weekday = calendar.component(Platform::Calendar::Component::weekday, day);
  return calendar.startOfDay(calendar.dateByAdding(Platform::Calendar::Component::day, 1 - weekday, day).value_or(day));
}

QWidget* WeekViewController::view() {
  // Checks ownedRoot_, not root_, so the views are built once. After a host has destroyed the
  // root, this returns null and does not load again.
  if (!ownedRoot_) loadView();
  return root_.data();
}

// Only forgets the pointers and deletes nothing; the root, whose destructor calls this, takes its
// children with it.
void WeekViewController::detachViews() {
  root_ = nullptr;
  canvas_ = nullptr;
  strip_ = nullptr;
  stripHost_ = nullptr;
  header_ = nullptr;
  sidebar_ = nullptr;
  headerCorner_ = nullptr;
  allDayCorner_ = nullptr;
}

// Seconds on the continuous clock, which has no tie to the time of day. The values are useful for
// measuring spans between two calls.
double WeekViewController::now() const {
  return std::chrono::duration<double>(clock_->now().time_since_epoch()).count();
}

Platform::Date WeekViewController::dayStart(Platform::Date date) const {
  // The time zone is set on a copy, so config_.calendar keeps its own zone for the day index
  // calculations.
  Platform::Calendar zoned = config_.calendar;
  zoned.setTimeZone(config_.timeZone);
  return zoned.startOfDay(date);
}

void WeekViewController::loadView() {
  // Comes first because the header, sidebar, canvas and strip are all built with a reference to
  // this model.
  scroll_ = std::make_unique<Platform::UI::ScrollModel>(nullptr, clock_);
  auto root = std::make_unique<Root>(*this);
  root->setFocusPolicy(Qt::StrongFocus);
  const auto& c = config_;
  header_ = child<WeekHeaderView>(*root, c.calendar, c.timeZone, c.locale, c.baseDate, constants_, totalDays, *scroll_);
  headerCorner_ = child<QWidget>(*root);
  allDayCorner_ = child<AllDayCorner>(*root);
  sidebar_ = child<HourSidebarView>(*root, c.calendar, c.timeZone, c.locale, constants_, *scroll_);
  canvas_ = child<WeekCanvasView>(*root,
                                  WeekCanvasView::Config{.calendar = c.calendar,
                                                         .timeZone = c.timeZone,
                                                         .locale = c.locale,
                                                         .baseDate = c.baseDate,
                                                         .constants = constants_,
                                                         .totalDays = totalDays},
                                  *scroll_);
  auto strip = std::make_unique<AllDayStripView>(c.calendar, c.timeZone, c.locale, c.baseDate, constants_, totalDays, *scroll_);
  // The plain pointer is kept before the strip moves into its scroll host, which owns it from then
  // on.
  strip_ = strip.get();
  stripHost_ = child<AllDayStripScrollView>(*root, std::move(strip));
  if (!c.showsHeader) {
    header_->hide();
    headerCorner_->hide();
  }
  // The size has to be known before the first scroll below, since the offsets are limited by it.
  scroll_->setContentSize(CalendarGeometry::contentSize(totalDays, constants_));
  scroll_->wheelStepFilter = [this](QPointF proposed) { return filterLiveStep(proposed); };
  connect(scroll_.get(), &Platform::UI::ScrollModel::moved, this, [this](QPointF, QPointF) { liveScrollMoved(); });
  // Wheel events of any of the ports start, carry and end live scrolls; programmatic moves start none.
  tracker_ = std::make_unique<Platform::UI::LiveScrollTracker>(nullptr, clock_);
  connect(scroll_.get(), &Platform::UI::ScrollModel::wheelStep, tracker_.get(), &Platform::UI::LiveScrollTracker::wheelStep);
  connect(tracker_.get(), &Platform::UI::LiveScrollTracker::started, this, [this](bool phased) { willStartLiveScroll(phased); });
  connect(tracker_.get(), &Platform::UI::LiveScrollTracker::ended, this, [this](bool phased) { didEndLiveScroll(phased); });
  // A timed item dragged over the band above the hours outlines its drop day in the strip.
  connect(canvas_, &WeekCanvasView::allDayDropTargetChanged, this,
          [this](std::optional<std::int64_t> day) { strip_->setDropTargetDay(day); });
  // root_ is the pointer to check for whether the widget still exists, while ownedRoot_ holds the
  // ownership. The destructor compares the two to decide whether there is still something to
  // delete.
  root_ = root.get();
  ownedRoot_ = std::move(root);

  strip_->setDelegate(this);
  // A weak pointer, so the canvas does not keep its controller alive.
  canvas_->setInteractionDelegate(weak_from_this());
  const Platform::Date today = Platform::DependencyValues::current().get<Platform::DateKey>()();
  // A one-day view opens on today itself; wider views open on the first day of today's week.
  const Platform::Date target = visibleDaysCount == 1 ? today : dateForDayIndex(weekStartDayIndex(
                                                                    CalendarGeometry::dayIndex(dayStart(today), c.baseDate, c.calendar)));
  scrollToDate(target, ScrollAlignment::leading, false);
  scrollToCurrentTimeIfNeeded();
  startStoreSync();
  installObservers();
  // Applies the overlay value that is already stored, so the first display does not depend on a
  // later change.
  handleAvailabilityOverlayChange(Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value());
}

void WeekViewController::viewDidAppear() {
  isViewVisible_ = true;
  // The first time the view appears it goes to today or its week. After that it returns to the
  // leading day noted when it was last hidden.
  if (!lastVisibleStartDate_) {
    const Platform::Date today = Platform::DependencyValues::current().get<Platform::DateKey>()();
    const Platform::Date target =
        visibleDaysCount == 1 ? today
                              : dateForDayIndex(weekStartDayIndex(CalendarGeometry::dayIndex(dayStart(today), config_.baseDate,
                                                                                             config_.calendar)));
    scrollToDate(target, ScrollAlignment::leading, false);
    scrollToCurrentTimeIfNeeded();
  } else {
    scrollToDate(*lastVisibleStartDate_, ScrollAlignment::leading, false);
  }
}

void WeekViewController::viewWillDisappear() {
  const DayRange range = visibleDayRange();
  // Stored as a date, not as an offset in points. If the day width changes while the view is
  // hidden, the same day can still be found.
  lastVisibleStartDate_ = dateForDayIndex(range.first);
  isViewVisible_ = false;
}

void WeekViewController::viewDidLayout() {
  recomputeDayWidthIfNeeded();
  applyAllDayHeight();
  scrollToCurrentTimeIfNeeded();
}

void WeekViewController::setCalendar(Platform::Calendar calendar) {
  // Calendars count as equal when time zone, locale and first weekday agree. Other differences are
  // not looked at, and the stored calendar then stays.
  if (calendar.timeZone() == config_.calendar.timeZone() && calendar.locale() == config_.calendar.locale() &&
      calendar.firstWeekday() == config_.calendar.firstWeekday()) {
    return;
  }
  config_.calendar = std::move(calendar);
  // The value is stored before this check, so a calendar set early is picked up when loadView
  // builds the views from config_.
  if (!root_) return;
  canvas_->setCalendar(config_.calendar);
  strip_->setCalendar(config_.calendar);
  header_->setCalendar(config_.calendar);
}

void WeekViewController::setTimeZone(Platform::TimeZone timeZone) {
  if (timeZone == config_.timeZone) return;
  config_.timeZone = std::move(timeZone);
  if (!root_) return;
  canvas_->setTimeZone(config_.timeZone);
  strip_->setTimeZone(config_.timeZone);
  header_->setTimeZone(config_.timeZone);
}

void WeekViewController::setLocale(Platform::Locale locale) {
  if (locale == config_.locale) return;
  config_.locale = std::move(locale);
  if (!root_) return;
  canvas_->setLocale(config_.locale);
  strip_->setLocale(config_.locale);
  header_->setLocale(config_.locale);
}

// --- geometry ------------------------------------------------------------------------------------

DayRange WeekViewController::visibleDayRange() const {
  // Before the views are loaded there is nothing to measure, so the caller gets a default range.
  if (!scroll_) return {};
  DayRange range = CalendarGeometry::visibleDayRange(scroll_->visibleRect(), constants_.dayWidth);
  range.clamp(totalDays);
  return range;
}

Platform::Date WeekViewController::dateForDayIndex(std::int64_t index) const {
  // Adds calendar days, not blocks of 24 hours, so a day of 23 or 25 hours at a clock change does
  // not shift the result. If the calendar gives no date, the base date is returned.
  return config_.calendar.dateByAdding(Platform::Calendar::Component::day, static_cast<int>(index), config_.baseDate)
      .value_or(config_.baseDate);
}

std::int64_t WeekViewController::weekStartDayIndex(std::int64_t index) const {
  return WeekScrollMath::weekStartDayIndex(index, config_.baseDate, config_.calendar, totalDays);
}

void WeekViewController::layoutVisibleRows() {
  if (!strip_) return;
  const DayRange range = visibleDayRange();
  strip_->layoutRows(range.first, range.last);
}

void WeekViewController::recomputeDayWidthIfNeeded() {
  if (!canvas_) return;
  const double width = canvas_->width();
  if (width <= 0 || visibleDaysCount < 1) return;
  // A new width would move the origin in the middle of a navigation. The request is only noted
  // here, to be taken up when the navigation is over.
  if (navigationDepth_ > 0) {
    deferredDayWidthRecomputeAfterNav_ = true;
    return;
  }
  const double newDayWidth = width / visibleDaysCount;
  // Tiny changes in day width are skipped only if the canvas width is also the one handled last.
  if (std::abs(newDayWidth - constants_.dayWidth) <= 0.5 && width == lastContentWidth_) return;
  // The position is kept in days, since points lose their meaning when the width changes. At 150
  // per day, offset 1500 is day 10; with a canvas 1400 wide and seven days, the new width is 200
  // and the offset 2000. The lower limit of 1 prevents division by zero.
  const double fractionalDay = scroll_->origin().x() / std::max(constants_.dayWidth, 1.0);
  constants_.dayWidth = newDayWidth;
  canvas_->setConstants(constants_);
  header_->setConstants(constants_);
  strip_->setConstants(constants_);
  sidebar_->setConstants(constants_);
  // The content size goes first because setHorizontalOffset limits its target by it. With the old,
  // smaller width, a late date could be cut short.
  scroll_->setContentSize(CalendarGeometry::contentSize(totalDays, constants_));
  setHorizontalOffset(fractionalDay * newDayWidth);
  layoutVisibleRows();
  // Comes after the rows have been laid out, because the height the strip asks for may depend on
  // them.
  applyAllDayHeight();
  refreshCanvasEvents();
  lastContentWidth_ = width;
}

void WeekViewController::applyAllDayHeight() {
  if (!strip_) return;
  strip_->setMinimumAllDayHeight(minimumAllDayHeight);
  strip_->setAllDayRowHeight(allDayRowHeight);
  const double height = strip_->requiredHeight();
  // Differences of up to half a point are ignored, so rounding does not cause repeated layouts.
  if (std::abs(height - allDayHeight_) <= 0.5) return;
  // Keeping the hours in place sets the origin, which would stop a move under way between two
  // columns: the band takes its height once the move has ended (its settle or navigation end).
  if (scroll_->isAnimating()) {
    deferredAllDayHeightUpdate_ = true;
    return;
  }
  // Keep the content at the bottom edge of the hours in place while the strip takes or gives room.
  const double oldY = scroll_->origin().y();
  const double oldVisible = scroll_->viewportSize().height();
  allDayHeight_ = height;
  // place() resizes the canvas, so the visible height is read once before it and once after.
  if (root_) static_cast<Root*>(root_.data())->place();
  const double newVisible = scroll_->viewportSize().height();
  // If the visible height falls from 600 to 570 at offset 400, the new offset is 430, and the
  // bottom edge stays at 1000. The lines below keep the result between zero and the end of the
  // content.
  double y = oldY + (oldVisible - newVisible);
  if (y <= 0) y = 0;
  y = std::min(y, std::max(scroll_->contentSize().height() - newVisible, 0.0));
  scroll_->setOrigin(QPointF(scroll_->origin().x(), y));
}

void WeekViewController::scrollToCurrentTimeIfNeeded() {
  if (didScrollToCurrentTimeInitially_ || !scroll_) return;
  const double visible = scroll_->viewportSize().height();
  // Without a height there is no middle to aim for. The flag stays unset, so viewDidLayout tries
  // again after the next resize.
  if (visible <= 0) return;
  const Platform::Date today = Platform::DependencyValues::current().get<Platform::DateKey>()();
  Platform::Calendar zoned = config_.calendar;
  zoned.setTimeZone(config_.timeZone);
  const double y0 = CalendarGeometry::yForHourMinute(today, zoned, constants_.hourRowHeight) + constants_.allDayHeight;
  const double upper = std::max(0.0, scroll_->contentSize().height() - visible);
  // Puts the current time halfway down the visible hours. With 600 visible, a time at 900 gives
  // offset 600, while one at 100 would give -200 and becomes 0.
  scroll_->setOrigin(QPointF(scroll_->origin().x(), std::min(upper, std::max(y0 - 0.5 * visible, 0.0))));
  // Set only after a real scroll, and from then on later layouts leave the user's vertical
  // position alone.
  didScrollToCurrentTimeInitially_ = true;
}

void WeekViewController::setHorizontalOffset(double x) {
  if (!scroll_) return;
  // Changes the horizontal position only, limited by the content and viewport widths; the vertical
  // offset is passed back as it was.
  scroll_->setOrigin(QPointF(WeekScrollMath::clampedTarget(x, scroll_->contentSize().width(), scroll_->viewportSize().width()),
                             scroll_->origin().y()));
}

}  // namespace Vorna
