/*
 * Builds the month grid and connects it to its inputs: shared data, the clock, the keyboard, the
 * trackpad and window resizes. Changes in the shared collections lead through a debounce to a
 * store sync, while selection changes and clock ticks only refresh the visible cells. A new
 * calendar, zone or locale goes through setCalendar and resetAndReload, because the dates behind
 * the rows change. A resize runs in a fixed order: note the top week, place the children, then lay
 * out and restore that week. Callbacks that can outlast the grid hold alive_ weakly, and the
 * destructor resets it before anything else.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCollectionViewLayout.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCell.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekdayHeaderView.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/LiveScrollTracker.hpp"
#include "platform/UI/WindowLiveResizeTracker.hpp"

namespace Vorna {

namespace {

// Weekday 1 is Sunday. Rows have seven cells with Sunday in column 0, so a calendar starting on
// another day would put dates in the wrong columns.
Platform::Calendar gridCalendar(Platform::Calendar calendar, const Platform::TimeZone& zone, const Platform::Locale& locale) {
  calendar.setFirstWeekday(1);
  calendar.setTimeZone(zone);
  calendar.setLocale(locale);
  return calendar;
}

// The ring around the day the keyboard moves, drawn over the cells.
class FocusRing final : public QWidget {
 public:
  explicit FocusRing(QWidget* parent) : QWidget(parent) {
    // The ring lies over a cell, so clicks have to pass through it to reach the day or event line
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Hidden until updateFocusRing finds a cell to surround.
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FocusBorder::paint(p, QRectF(rect()).adjusted(1, 1, -1, -1));  // the 2-point stroke inside
  }
};

}  // namespace

// Members are initialised in the order of their declaration, not of this list. calendar_ comes
// first, so gridCalendar reads timeZone and locale before they are moved from, and sections_ can
// rely on a finished calendar_.
MonthViewController::MonthViewController(Platform::Calendar calendar, Platform::TimeZone timeZone, Platform::Locale locale,
                                         QWidget* parent)
    : QWidget(parent),
      calendar_(gridCalendar(std::move(calendar), timeZone, locale)),
      timeZone_(std::move(timeZone)),
      locale_(std::move(locale)),
      sections_(calendar_, Platform::DependencyValues::current().get<Platform::DateKey>()()),
      clock_(Platform::DependencyValues::current().get<Platform::ContinuousClockKey>()),
      alive_(std::make_shared<MonthViewController*>(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Month"));

  header_ = new MonthWeekdayHeaderView(this);  // owned by this widget
  header_->updateLabels(calendar_);

  Platform::UI::CollectionView::Options options;
  options.overscan = 0;  // the layout's two rows above and below decide
  options.clock = clock_;
  collection_ = new Platform::UI::CollectionView(options, this);  // owned by this widget
  auto layout = std::make_unique<MonthCollectionViewLayout>();
  // The collection view takes ownership of the layout. This plain pointer stays for reading the
  // stride and row positions, and is valid as long as the collection keeps that layout.
  layout_ = layout.get();
  collection_->setLayout(std::move(layout));
  collection_->registerReusable(std::string(MonthDayCell::reuseIdentifier), [] { return std::make_unique<MonthDayCell>(); });
  collection_->dataSource = this;
  collection_->reloadData();
  // None of the inner views may take the focus. Otherwise a click in the grid would move it away
  // from this widget, and the arrow keys would no longer reach keyPressEvent.
  collection_->setFocusPolicy(Qt::NoFocus);
  collection_->scrollView().setFocusPolicy(Qt::NoFocus);
  collection_->canvas().setFocusPolicy(Qt::NoFocus);
  // Runs on scrolling, which can bring the focused day into view or take it out, so the ring is
  // looked up again too. It may run before the ring below exists, which is why updateFocusRing
  // checks for null.
  collection_->visibleBoundsChanged = [this](const QRectF&) {
    boundsDidChange();
    updateFocusRing();
  };
  focusRing_ = new FocusRing(&collection_->canvas());  // owned by the canvas

  // Trackpad gestures defer work and snap at their end; wheel bursts scroll as they are.
  scrollTracker_ = std::make_unique<Platform::UI::LiveScrollTracker>(nullptr, clock_);
  scrollTracker_->watch(*collection_->scrollView().viewport());
  connect(scrollTracker_.get(), &Platform::UI::LiveScrollTracker::started, this, [this](bool phased) {
    if (phased) willStartLiveScroll();
  });
  connect(scrollTracker_.get(), &Platform::UI::LiveScrollTracker::ended, this, [this](bool phased) {
    if (phased) didEndLiveScroll();
  });
  resizeTracker_ = std::make_unique<Platform::UI::WindowLiveResizeTracker>(nullptr, clock_);
  connect(resizeTracker_.get(), &Platform::UI::WindowLiveResizeTracker::began, this, [this] { windowLiveResizeBegan(); });
  connect(resizeTracker_.get(), &Platform::UI::WindowLiveResizeTracker::ended, this, [this] { windowLiveResizeEnded(); });
  connect(&Platform::UI::DesktopSettings::shared(), &Platform::UI::DesktopSettings::colorSchemeChanged, this,
          [this] { handleAppearanceChange(); });

  installObservers();
  scheduleClockRefresh();
}

MonthViewController::~MonthViewController() {
  // From here on, callbacks that lock the weak handle find nothing and do not touch a grid that is
  // being torn down.
  alive_.reset();
  // The flag is shared with the sync in progress, so it can be raised from here without waiting
  // for that work.
  if (storeSyncCancelled_) storeSyncCancelled_->store(true);
  for (auto* handle : {&storeSyncTask_, &scrollDebounceWorkItem_, &pendingReloadWorkItem_, &pendingStoreSyncWorkItem_,
                       &recenterFollowUp_, &clockRefresh_, &eventsDebounce_, &tasksDebounce_, &projectsDebounce_,
                       &overlayDebounce_, &selectedDateDebounce_, &selectedEventsDebounce_}) {
    handle->cancel();
  }
  subscriptions_.clear();
  scrollTracker_.reset();
  resizeTracker_.reset();
  // The collection is a child widget and is deleted by the QWidget destructor, after this class's
  // members are gone. Its pointers back to the grid are cut first so that it cannot call into it.
  collection_->dataSource = nullptr;
  collection_->visibleBoundsChanged = nullptr;
}

Platform::Date MonthViewController::now() const { return Platform::DependencyValues::current().get<Platform::DateKey>()(); }

void MonthViewController::debounce(Platform::AnyTaskHandle& handle, double seconds, std::function<void()> fn) {
  // One handle stands for one kind of work: a new call replaces the one still waiting. Kinds with
  // separate handles do not delay each other.
  handle.cancel();
  handle = Platform::UI::after(
      std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(seconds)), *this, std::move(fn), clock_);
}

// --- calendar, zone and locale ---------------------------------------------------------------------

void MonthViewController::setCalendar(Platform::Calendar calendar) {
  // calendar_ has had Sunday as its first weekday since construction, so an equal calendar needs
  // no reload.
  if (calendar == calendar_ && calendar.firstWeekday() == 1) return;
  calendar.setFirstWeekday(1);
  calendar_ = std::move(calendar);
  // The row dates must follow the new calendar before resetAndReload, which builds cells from
  // them.
  sections_.setCalendar(calendar_);
  header_->updateLabels(calendar_);
  resetAndReload();
}

void MonthViewController::setTimeZone(Platform::TimeZone timeZone) {
  if (timeZone == timeZone_) return;
  timeZone_ = std::move(timeZone);
  // The change is made on a copy because setCalendar compares its argument with calendar_.
  // Changing calendar_ in place would make the two equal and skip the reload.
  Platform::Calendar next = calendar_;
  next.setTimeZone(timeZone_);
  setCalendar(std::move(next));
}

void MonthViewController::setLocale(Platform::Locale locale) {
  if (locale == locale_) return;
  locale_ = std::move(locale);
  Platform::Calendar next = calendar_;
  next.setLocale(locale_);
  setCalendar(std::move(next));
  // Repeated here because setCalendar returns before its own label update if it finds the
  // calendars equal.
  header_->updateLabels(calendar_);
}

// --- appearance and reloads ------------------------------------------------------------------------

void MonthViewController::handleAppearanceChange() {
  // Every part paints in the appearance it finds when it paints; the cells' models are rebuilt.
  update();
  header_->update();
  resetAndReload();
}

// The week maps are keyed by row number, so they would show other weeks' data once the base week
// moves. dayCellViewModels_ is keyed by day and stays valid through a rebase, so callers that need
// it empty clear it themselves.
void MonthViewController::clearDateCaches() {
  sections_.clearCaches();
  weekDays_.clear();
  weekAllDayRenderCache_.clear();
  weekAllDayPackings_.clear();
}

void MonthViewController::resetAndReload() {
  clearDateCaches();
  dayCellViewModels_.clear();
  daySummaries_.clear();
  activeBufferWindow_.reset();
  visibleIndexPaths_.clear();
  // The sync at the end of this method runs at once and covers whatever was queued or put off
  // until after a scroll, so both are dropped.
  pendingStoreSyncAfterScroll_ = false;
  pendingStoreSyncWorkItem_.cancel();
  collection_->invalidateLayout();
  collection_->reloadData();
  syncFromStore();
}

// --- observers -----------------------------------------------------------------------------------

void MonthViewController::installObservers() {
  // Collections compare by value: an equal value published again (a write that changed nothing
  // visible here) schedules nothing.
  subscriptions_.push_back(Platform::Shared(SharedKeys::allEvents).observe([this, last = std::optional<Platform::IdentifiedArray<ZelCore::Event>>()](
                                                                              const Platform::IdentifiedArray<ZelCore::Event>& value) mutable {
    // last lives inside the observer and starts empty, so the first value gets through in any
    // case.
    if (last && *last == value) return;
    last = value;
    debounce(eventsDebounce_, collectionDebounceSeconds, [this] { scheduleStoreSync(); });
  }));
  subscriptions_.push_back(Platform::Shared(SharedKeys::allTasks).observe([this, last = std::optional<Platform::IdentifiedArray<ZelCore::TaskDo>>()](
                                                                             const Platform::IdentifiedArray<ZelCore::TaskDo>& value) mutable {
    if (last && *last == value) return;
    last = value;
    debounce(tasksDebounce_, collectionDebounceSeconds, [this] { scheduleStoreSync(); });
  }));
  subscriptions_.push_back(Platform::Shared(SharedKeys::allProjects).observe([this](const auto&) {
    debounce(projectsDebounce_, contextDebounceSeconds, [this] { scheduleStoreSync(); });
  }));
  subscriptions_.push_back(Platform::Shared(SharedKeys::plannerAvailabilityOverlay).observe([this](const auto&) {
    debounce(overlayDebounce_, contextDebounceSeconds, [this] { scheduleStoreSync(); });
  }));
  // A calendar shown or hidden in the planner's calendars panel changes which events the cells
  // list, though no event changed.
  subscriptions_.push_back(Platform::Shared(SharedKeys::allCalendars).observe(
      [this, last = std::optional<std::set<std::string>>()](const auto&) mutable {
        auto visible = EventUtils::visibleCalendarIDs();
        // Only the set of visible calendar IDs is compared. A write to the calendars that leaves
        // this set as it was schedules nothing.
        if (last == visible) return;
        last = std::move(visible);
        debounce(calendarsDebounce_, contextDebounceSeconds, [this] { scheduleStoreSync(); });
      }));
  subscriptions_.push_back(
      Platform::Shared(SharedKeys::selectedDate).observe([this, last = std::optional<Platform::Date>()](Platform::Date value) mutable {
        if (last == value) return;
        last = value;
        // A selection changes how cells look but not what the days contain, so a refresh of the
        // visible cells is enough and no sync is needed.
        debounce(selectedDateDebounce_, selectionDebounceSeconds, [this] { refreshVisibleCells(MonthVisibleUpdateReason::refresh); });
      }));
  subscriptions_.push_back(Platform::Shared(SharedKeys::selectedEvents).observe([this, last = std::optional<std::vector<std::string>>()](
                                                                                   const std::vector<std::string>& value) mutable {
    if (last == value) return;
    last = value;
    debounce(selectedEventsDebounce_, selectionDebounceSeconds, [this] { refreshVisibleCells(MonthVisibleUpdateReason::refresh); });
  }));
}

void MonthViewController::scheduleClockRefresh() {
  // Today's pill moves at local midnight; an hourly pass catches a wake or a zone change.
  const Platform::Date current = now();
  const Platform::Date today = calendar_.startOfDay(current);
  // If the next day cannot be computed, this falls back to today's start. The difference below is
  // then zero or negative, and the clamp turns it into one second.
  const Platform::Date midnight = calendar_.dateByAdding(Platform::Calendar::Component::day, 1, today).value_or(today);
  const double untilMidnight = midnight.timeIntervalSince(current);
  // At 22:15 midnight is 6300 seconds away, so the wait is cut to 3600. At 23:15 it is 2700
  // seconds and the next pass falls on midnight. The lower bound keeps the timer from firing in a
  // tight loop around midnight.
  const double wait = std::clamp(untilMidnight, 1.0, refreshIntervalSeconds);
  debounce(clockRefresh_, wait, [this] {
    // The host goes first, so that a zone or locale it assigns is already in use for the refresh
    // and for working out the next midnight.
    if (clockTicked) clockTicked();
    refreshVisibleCells(MonthVisibleUpdateReason::refresh);
    scheduleClockRefresh();
  });
}

// --- the widget ------------------------------------------------------------------------------------

void MonthViewController::placeChildren() {
  const double w = width();
  const double top = MonthWeekdayHeaderView::topMargin + MonthWeekdayHeaderView::height;
  header_->setGeometry(QRectF(0, MonthWeekdayHeaderView::topMargin, w, MonthWeekdayHeaderView::height).toRect());
  // The height is held at zero when the widget is shorter than the header.
  collection_->setGeometry(QRectF(0, top, w, std::max(height() - top, 0.0)).toRect());
}

void MonthViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const double top = MonthWeekdayHeaderView::topMargin + MonthWeekdayHeaderView::height;
  // The anchor must be taken while the collection still has its old size, so this comes before
  // placeChildren. The height is computed as placeChildren will compute it, since it is compared
  // with the last viewport to tell whether anything changes.
  viewWillLayout(QSizeF(event->size().width(), std::max(event->size().height() - top, 0.0)));
  placeChildren();
  viewDidLayout();
}

void MonthViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  resizeTracker_->start(*this);
  // A resize that arrived before the widget was visible could not position the grid. This is the
  // second chance, and it is not needed once the first positioning is done.
  if (!didPerformInitialPositioning_) viewDidLayout();
}

void MonthViewController::hideEvent(QHideEvent* event) {
  resizeTracker_->stop();
  // A window hidden in the middle of a resize would otherwise leave the grid in live mode, where
  // snaps are skipped and viewWillLayout takes no anchor.
  isWindowLiveResizing_ = false;
  liveResizeAnchor_.reset();
  QWidget::hideEvent(event);
}

void MonthViewController::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), DesignNSColor::background(Theme::appearanceOf(this)));
}

// --- cells -------------------------------------------------------------------------------------------

MonthDayCell* MonthViewController::cell(IndexPath path) const {
  // The cast holds because MonthDayCell is the one kind of view registered with the collection.
  return static_cast<MonthDayCell*>(collection_->visibleItem(path));
}

// Searches the made cells one by one and compares for equality, so the day has to be a start of
// day, as focusedDay passes it.
MonthDayCell* MonthViewController::cellShowing(Platform::Date day) const {
  for (const IndexPath& path : collection_->visibleItemPaths()) {
    MonthDayCell* c = cell(path);
    if (c != nullptr && c->activeDayStart() == day) return c;
  }
  return nullptr;
}

Platform::UI::ReusableView& MonthViewController::item(Platform::UI::CollectionView& view, IndexPath path) {
  auto& dayCell = static_cast<MonthDayCell&>(view.dequeue(std::string(MonthDayCell::reuseIdentifier), path));
  const Platform::Date day = dayAt(path).start;
  MonthCellViewModel model = makeCellViewModel(path);
  // Cells are reused for other days, so the handlers take the day as an argument instead of
  // capturing the one from this call.
  dayCell.onEventTap = [weak = std::weak_ptr(alive_)](Platform::Date tapped, const MonthCellEventViewModel& line) {
    if (const auto self = weak.lock()) (*self)->handleEventTap(tapped, line);
  };
  dayCell.onDayClick = [weak = std::weak_ptr(alive_)](Platform::Date clicked) {
    if (const auto self = weak.lock()) (*self)->selectDay(clicked);
  };
  configure(dayCell, model);
  // The model is moved into the map, so this has to come after configure. An older model for the
  // same day is replaced.
  dayCellViewModels_.insert_or_assign(day, std::move(model));
  return dayCell;
}

void MonthViewController::configure(MonthDayCell& dayCell, const MonthCellViewModel& model) {
  dayCell.setShapedTitles(shapedTitles_);
  dayCell.configure(model, locale_, timeZone_);
}

// --- keyboard and focus ------------------------------------------------------------------------------

Platform::Date MonthViewController::focusedDay() {
  const Platform::Date selected = dayStart(Platform::Shared(SharedKeys::selectedDate).value());
  const QRectF visible = collection_->visibleBounds();
  // Having a cell is not enough: the layout also makes rows just above and below the viewport. The
  // cell must actually overlap the visible area to count as on screen.
  if (const MonthDayCell* shown = cellShowing(selected); shown != nullptr && visible.intersects(shown->targetFrame())) {
    return selected;
  }
  const auto top = topSection();
  // Column 0 of the top row, a Sunday, or of the base row when there is no top row yet.
  return dayStart(dayDate({top.value_or(baseSection), 0}));
}

void MonthViewController::moveFocus(int days) {
  const Platform::Date from = focusedDay();
  const Platform::Date to = dayStart(calendar_.dateByAdding(Platform::Calendar::Component::day, days, from).value_or(from));
  // The selection is the keyboard position, so moving the focus selects the day and the next key
  // press starts from there.
  Platform::Shared(SharedKeys::selectedDate).set(to);
  // Into view: a row above the top comes to the top, one below the last whole row becomes it.
  const double stride = sectionStride();
  if (stride > 0) {
    const int row = sections_.section(to);
    // Without a top row the target row stands in for it, so neither test below asks for a scroll.
    const auto top = topSection().value_or(row);
    const double viewport = collection_->visibleBounds().height();
    // Partly visible rows do not count. With 700 pixels below the inset and a stride of 150 there
    // are 4 whole rows, so from top row 200 the last one is 203. Moving to row 204 scrolls to 204
    // - 4 + 1 = 201, which makes 204 the last whole row. A viewport shorter than one row still
    // counts as one.
    const int wholeRows = std::max(static_cast<int>((viewport - MonthWeekSections::topInset) / stride), 1);
    if (row < top) {
      scrollToSection(row, true, {});
    } else if (row > top + wholeRows - 1) {
      scrollToSection(row - wholeRows + 1, true, {});
    }
  }
  // Refreshes now instead of waiting for the debounced observer of the selected date, so the
  // highlight keeps up with the key.
  refreshVisibleCells(MonthVisibleUpdateReason::daySelection);
}

bool MonthViewController::event(QEvent* e) {
  // The arrows and page keys are the grid's while it has the focus, before any shortcut of the page.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Arrow keys can carry the keypad modifier, on macOS for instance, so it is let through as if
    // no modifier were held.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
          // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press, which
          // then arrives in keyPressEvent.
          e->accept();
          return true;
        default: break;
      }
    }
  }
  return QWidget::event(e);
}

void MonthViewController::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: moveFocus(-1); break;
    case Qt::Key_Right: moveFocus(1); break;
    // Seven days back is the same weekday one row up.
    case Qt::Key_Up: moveFocus(-7); break;
    case Qt::Key_Down: moveFocus(7); break;
    case Qt::Key_PageUp: showPreviousMonth(); break;
    case Qt::Key_PageDown: showNextMonth(); break;
    // Other keys go to the base class and skip the accept below, so a parent widget can still
    // handle them.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void MonthViewController::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  hasFocusRing_ = true;
  updateFocusRing();
}

void MonthViewController::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  hasFocusRing_ = false;
  updateFocusRing();
}

void MonthViewController::updateFocusRing() {
  if (focusRing_ == nullptr) return;
  // There may be no cell for the day, for instance before the first layout, and then the ring is
  // hidden rather than left in its old place.
  const MonthDayCell* shown = hasFocusRing_ ? cellShowing(focusedDay()) : nullptr;
  if (shown == nullptr) {
    focusRing_->hide();
    return;
  }
  // The ring is a child of the canvas, so it moves along with the scrolled content.
  focusRing_->setGeometry(shown->geometry());
  // Cells made after the ring would be stacked above it, so it is brought to the front on each
  // update.
  focusRing_->raise();
  focusRing_->show();
  focusRing_->update();
}

}  // namespace Vorna
