/*
 * Holds the state of the scrolling week grid and turns input into layout, hover cards, lists and
 * drops. Setters store their value and then either drop the laid-out frames or just ask for a
 * repaint; frames are laid out again for the visible days when needed. Frames lie in document
 * coordinates, and the scroll origin converts between those and the widget's own. Hit testing,
 * hover cards and accessibility all read the same frames. The hover card and the now line run on
 * delayed tasks that hold this widget, so hiding or destroying it cancels them.
 */
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"

#include <QMimeData>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "app/Sources/Planner/MacPlanner/EventHoverOverlayView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasOverflowList.hpp"
#include "app/Sources/Planner/MacPlanner/TimedEventsEqual.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/OverlayScrollBar.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
// A key without a translation is shown as it stands.
QString localizedText(const char* key) {
  return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key));
}
constexpr auto hoverDelay = std::chrono::milliseconds(500);
constexpr auto nowLineInterval = std::chrono::seconds(60);
constexpr Platform::Animation hoverCardAppear = Platform::Animation::easeOut(0.15);
}  // namespace

WeekCanvasView::WeekCanvasView(Config config, UI::ScrollModel& scroll, QWidget* parent)
    : QWidget(parent),
      config_(std::move(config)),
      zoned_(config_.calendar),
      scroll_(scroll),
      clock_(Platform::Dependency<Platform::ContinuousClockKey>{}()),
      now_(Platform::Dependency<Platform::DateKey>{}()) {
  // zoned_ is the configured calendar with the configured time zone set on it; whatever replaces
  // either of the two has to set the zone here again.
  zoned_.setTimeZone(config_.timeZone);
  setFocusPolicy(Qt::StrongFocus);  // Tab reaches the grid; a press focuses it
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so painting has to cover the whole exposed
  // area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  scroll_.setContentSize(CalendarGeometry::contentSize(config_.totalDays, config_.constants));
  verticalModel_ = new QScrollBar(Qt::Vertical, this);
  UI::OverlayScrollBar::attach(*this, *verticalModel_, Qt::Vertical, ZelScrollBar::look());
  connect(verticalModel_, &QScrollBar::valueChanged, this, [this](int value) {
    // Only a move of the bar by the user may reach the scroll model. The bar holds whole numbers,
    // so without the guard a sync from an origin of 100.4 would write 100 back and shift the
    // content.
    if (!syncingBar_) scroll_.setOrigin(QPointF(scroll_.origin().x(), value));
  });
  connect(&scroll_, &UI::ScrollModel::moved, this, [this](QPointF, QPointF) {
    syncScrollBar();
    update();
    // What lies under a resting pointer changed; a drag follows the document.
    if (lastDragLocal_ && buttonDown_) dragTo(*lastDragLocal_);
  });
  // The draft box is read at each draw; a new draft repaints the columns it left and entered.
  draftSubscription_ = Platform::Shared(SharedKeys::draftEvent).observe([this](const std::optional<ZelCore::Event>&) {
    update();
  });
  setUpDropTarget();
  UI::Accessibility::set(*this, {.label = localizedText("Calendar grid")});
  // The boxes are gathered whenever they are asked for, so they follow scrolling and new events
  // without being pushed.
  UI::Accessibility::setElementProvider(*this, [this] { return accessibleBoxes(); });
}

// Lists the interactive boxes in view as buttons for assistive tools. Each frame gives its own
// element, so an event laid out in several frames appears once for each one in view.
std::vector<UI::PaintedElement> WeekCanvasView::accessibleBoxes() {
  // A query can come before frames were laid out, or just after they were dropped.
  if (frames_.empty()) rebuildTimedFrames();
  const QRectF visible = visibleRect();
  Platform::DateFormatter day;
  day.setLocale(config_.locale);
  day.setTimeZone(config_.timeZone);
  day.setLocalizedDateFormatFromTemplate("EEE, d MMM");
  const Platform::DateFormatter time("HH:mm", config_.locale, config_.timeZone);
  const QString select = localizedText("Select");
  std::vector<UI::PaintedElement> out;
  for (const TimedEventFrame& f : frames_) {
    if (!f.event.isInteractive || !f.frame.intersects(visible)) continue;
    const Platform::UUID id = f.event.id;
    const std::string title = f.event.title.empty() ? LocalizedStringKey("New Event").localizedText().value_or("") : f.event.title;
    // The day is that of the frame's segment while the times are the event's own, so the parts of
    // an event that crosses midnight differ in their day and share their times.
    out.push_back({.label = QString::fromStdString(title),
                   .role = QAccessible::Button,
                   .value = QString::fromStdString(day.string(f.segmentStart) + ", " + time.string(f.event.start) +
                                                   " \u2013 " + time.string(f.event.end)),
                   .rect = QRectF(toLocal(f.frame.topLeft()), f.frame.size()),
                   .actions = {{select, [this, id] { tell([id](WeekCanvasViewDelegate& d) { d.canvasDidSelect(id, false); }); }}}});
  }
  return out;
}

// The pending tasks call back into this widget, so they are stopped before its members go.
WeekCanvasView::~WeekCanvasView() {
  hoverTask_.cancel();
  nowTask_.cancel();
  autoscrollTask_.cancel();
  hoverPanel_.dismiss();
}

// --- inputs --------------------------------------------------------------------------------------

void WeekCanvasView::setTimedEvents(std::vector<CalendarEvent> events) {
  // Compared before the move, while the old list is still there. The new list is stored either
  // way, but the frames are dropped only when the comparison finds a difference.
  const bool same = timedEventsEqual(timedEvents_, events);
  timedEvents_ = std::move(events);
  if (!same) invalidateTimedFrames();
}

void WeekCanvasView::setSelectedEventIds(std::set<Platform::UUID> ids) {
  if (ids == selectedEventIds_) return;
  selectedEventIds_ = std::move(ids);
  // A selected event has no hover card, so selecting the hovered one closes its card or stops the
  // wait for it. updateHover keeps the same rule when the pointer moves.
  if (hoveredId_ && selectedEventIds_.contains(*hoveredId_)) hideHover();
  update();
}

void WeekCanvasView::setHighlightedEventIds(std::set<Platform::UUID> ids) {
  if (ids == highlightedEventIds_) return;
  highlightedEventIds_ = std::move(ids);
  update();
}

// The content size depends on the constants, and the bar's range on the content size, so the order
// is constants, size, bar.
void WeekCanvasView::setConstants(const CalendarGeometryConstants& constants) {
  config_.constants = constants;
  scroll_.setContentSize(CalendarGeometry::contentSize(config_.totalDays, config_.constants));
  syncScrollBar();
  invalidateTimedFrames();
}

// Copies the scroll model's state to the bar. Setting the range can itself clamp the bar's value
// and signal a change, so the guard covers all the steps, not just the last.
void WeekCanvasView::syncScrollBar() {
  syncingBar_ = true;
  // Content that is shorter than the viewport gives no room instead of a negative range. Rounding
  // the room up keeps the last part reachable: 1500 of content in a viewport of 600.5 leaves
  // 899.5, so the range ends at 900.
  const double room = std::max(scroll_.contentSize().height() - scroll_.viewportSize().height(), 0.0);
  verticalModel_->setRange(0, static_cast<int>(std::ceil(room)));
  verticalModel_->setPageStep(static_cast<int>(scroll_.viewportSize().height()));
  verticalModel_->setValue(static_cast<int>(std::lround(scroll_.origin().y())));
  syncingBar_ = false;
}

void WeekCanvasView::setCalendar(Platform::Calendar calendar) {
  config_.calendar = std::move(calendar);
  zoned_ = config_.calendar;
  // The assignment replaced the zone along with the calendar.
  zoned_.setTimeZone(config_.timeZone);
  invalidateTimedFrames();
}

void WeekCanvasView::setTimeZone(Platform::TimeZone timeZone) {
  config_.timeZone = std::move(timeZone);
  zoned_.setTimeZone(config_.timeZone);
  boxes_.clear();  // their time lines read the zone
  invalidateTimedFrames();
}

void WeekCanvasView::setLocale(Platform::Locale locale) {
  config_.locale = std::move(locale);
  update();
}

// --- the frame cache ----------------------------------------------------------------------------

void WeekCanvasView::invalidateTimedFrames() {
  frames_.clear();
  overflow_.clear();
  cachedRange_.reset();
  update();
}

// The days in view, clamped to those the grid has. With 7 days, a raw range of -1 to 7 becomes 0
// to 6, while one of 8 to 9 becomes 8 to 6, which is reported as no days at all.
std::optional<WeekCanvasView::DayRange> WeekCanvasView::visibleDays() const {
  const auto [lower, upper] =
      CalendarGeometry::visibleDayRange(visibleRect(), config_.constants.dayWidth, minimumVisibleFraction);
  const DayRange range{std::max<std::int64_t>(lower, 0), std::min<std::int64_t>(upper, config_.totalDays - 1)};
  if (range.first > range.last) return std::nullopt;
  return range;
}

// With no day in view the present frames are left as they are.
void WeekCanvasView::rebuildTimedFrames() {
  if (const auto range = visibleDays()) rebuild(*range);
}

// Decides whether the frames must be laid out again to show the days first to last, both
// inclusive.
bool WeekCanvasView::shouldRebuildTimedFrames(std::int64_t first, std::int64_t last) const {
  if (frames_.empty() || !cachedRange_) return true;
  if (first < cachedRange_->first || cachedRange_->last < last) return true;
  // A cached range may exceed the wanted one by up to two days in total. Cached days 0 to 9
  // against wanted days 3 to 9 differ by 9 - 6 = 3, so they are laid out again; against 2 to 9
  // they differ by 2 and stay.
  return (cachedRange_->last - cachedRange_->first) - (last - first) > 2;
}

Platform::Date WeekCanvasView::dayStart(std::int64_t dayIndex) const {
  // Days are added by the calendar and not as 86400 seconds each, since a day on which the clocks
  // change is shorter or longer. If the calendar gives no date, the base date stands in.
  const auto day =
      config_.calendar.dateByAdding(Platform::CalendarComponent::day, static_cast<int>(dayIndex), config_.baseDate);
  return day.value_or(config_.baseDate);
}

// Lays out the given days, both ends included, and replaces the frames and the overflow boxes
// together, so both come from the same events and constants.
void WeekCanvasView::rebuild(DayRange range) {
  ++layoutPasses_;
  const Platform::Date start = dayStart(range.first);
  // The window ends where the day after the last one begins, so the last day is covered in full.
  const Platform::Date end = dayStart(range.last + 1);
  std::vector<CalendarEvent> inWindow;
  for (const CalendarEvent& e : timedEvents_) {
    // Keeps events that share some time with the window. One that ends exactly at its start is
    // left out, and so is one of no length, because the comparison is strict.
    if (std::max(start, e.start) < std::min(end, e.end)) inWindow.push_back(e);
  }
  std::vector<TimedEventFrame> frames;
  std::vector<TimedEventOverflow> overflow;
  for (std::int64_t d = range.first; d <= range.last; ++d) {
    // The same overflow list is handed to each day's layout, so it serves the whole range.
    auto day = TimedEventFrame::layout(inWindow, d, config_.baseDate, config_.calendar, config_.timeZone,
                                       config_.constants.dayWidth, config_.constants.hourRowHeight,
                                       config_.constants.allDayHeight, &overflow);
    std::move(day.begin(), day.end(), std::back_inserter(frames));
  }
  // The days were laid out one after another; the sort puts the frames of all of them into one
  // order, which hitTimedFrame relies on when it searches from the end.
  std::sort(frames.begin(), frames.end(), TimedEventFrame::precedes);
  frames_ = std::move(frames);
  overflow_ = std::move(overflow);
  // Comes after the new frames are in place, since it is these that say which boxes are still
  // wanted.
  boxes_.retain(frames_);
}

// --- geometry ------------------------------------------------------------------------------------

QRectF WeekCanvasView::visibleRect() const { return QRectF(scroll_.origin(), QSizeF(size())); }
QPointF WeekCanvasView::toDocument(QPointF local) const { return local + scroll_.origin(); }
QPointF WeekCanvasView::toLocal(QPointF document) const { return document - scroll_.origin(); }

std::int64_t WeekCanvasView::dayIndexOf(Platform::Date date) const {
  return CalendarGeometry::dayIndex(CalendarGeometry::startOfDay(date, config_.calendar, config_.timeZone),
                                    config_.baseDate, config_.calendar);
}

// The rectangle of a time span in document coordinates, in the column of the day it starts on.
// Both ends are measured from that day's start, so the two heights share one zero.
QRectF WeekCanvasView::spanRect(Platform::Date start, Platform::Date end) const {
  const CalendarGeometryConstants& c = config_.constants;
  const Platform::Date startOfStartDay = CalendarGeometry::startOfDay(start, config_.calendar, config_.timeZone);
  const std::int64_t day = CalendarGeometry::dayIndex(startOfStartDay, config_.baseDate, config_.calendar);
  const double x = static_cast<double>(day) * c.dayWidth + 2;
  const double width = std::max(c.dayWidth - 4, 0.0);
  const double y0 =
      c.allDayHeight + CalendarGeometry::yForTime(start, startOfStartDay, c, config_.calendar, config_.timeZone);
  const double y1 = c.allDayHeight + CalendarGeometry::yForTime(end, startOfStartDay, c, config_.calendar, config_.timeZone);
  // The inset of 2 on each side leaves a gap between neighbours. A span less than 12 high is
  // treated as 12, so the rectangle stays at least 8 high: a height of 5 gives 8, one of 30 gives
  // 26.
  return {x, y0 + 2, width, std::max(y1 - y0, 12.0) - 4};
}

// Rounds to the nearest quarter of an hour on the zoned clock. Seconds are not among the parts
// read, so they are dropped; if the parts make no date, the input is returned unchanged.
Platform::Date WeekCanvasView::snappedDate(Platform::Date date) const {
  const Platform::Calendar& calendar = zoned_;
  using C = Platform::CalendarComponent;
  auto parts = calendar.dateComponents({C::year, C::month, C::day, C::hour, C::minute}, date);
  const int minute = parts.minute.value_or(0);
  // Minute 7 goes to 0, 8 to 15 and 52 to 45, while 53 gives 60, which is carried into the hour
  // below.
  const int quarter = static_cast<int>(std::lround(minute / 15.0)) * 15;
  const int hour = parts.hour.value_or(0);
  parts.hour = hour;
  parts.minute = quarter;
  if (quarter == 60) {
    parts.minute = 0;
    parts.hour = hour + 1;  // an hour of 24 is midnight of the next day, composed leniently
  }
  return calendar.dateFrom(parts).value_or(date);
}

Platform::Date WeekCanvasView::snappedDateAtPoint(QPointF document) const {
  // Document heights include the all-day area at the top, which the time conversion does not
  // expect, so it is taken off here; spanRect adds it for the way back.
  return snappedDate(CalendarGeometry::dateAtPoint(QPointF(document.x(), document.y() - config_.constants.allDayHeight),
                                                   config_.baseDate, config_.calendar, config_.timeZone,
                                                   config_.constants));
}

// Finds the interactive frame under a document point and which part of it was met. The result
// points into frames_, so it must be used before the next layout or invalidation.
std::optional<WeekCanvasView::Hit> WeekCanvasView::hitTimedFrame(QPointF p) const {
  // Searched from the end, so where frames overlap the one latest in the sort order wins.
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    const QRectF& r = it->frame;
    // The right and bottom edges do not count as inside, so a point on an edge shared by two boxes
    // belongs to just one of them.
    const bool inside = p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
    if (!inside || !it->event.isInteractive) continue;
    DragKind kind = DragKind::move;
    // The top handle is tested first, so in a box lower than two handles the part where they
    // overlap resizes the top.
    if (p.y() < r.top() + resizeHandleHeight) {
      kind = DragKind::resizeTop;
    } else if (p.y() >= r.bottom() - resizeHandleHeight) {
      kind = DragKind::resizeBottom;
    }
    return Hit{&*it, kind};
  }
  return std::nullopt;
}

// --- hover card ----------------------------------------------------------------------------------

void WeekCanvasView::updateHover(const TimedEventFrame& frame, QPointF windowPoint) {
  const Platform::UUID id = frame.event.id;
  if (selectedEventIds_.contains(id)) {
    hideHover();
    return;
  }
  // Stored on each move, even within the same box, so that the card opens at the height the
  // pointer has when the delay ends and not where it entered.
  lastHoverWindowPoint_ = windowPoint;
  if (hoveredId_ == id) return;
  hoverTask_.cancel();
  hoverPanel_.dismiss();
  hoveredId_ = id;
  update();
  hoverTask_ = UI::after(
      hoverDelay, *this,
      [this, id] {
        // The hover may have gone to another box, or ended, during the wait.
        if (hoveredId_ == id) showHoverCard(id);
      },
      clock_);
}

void WeekCanvasView::hideHover() {
  hoverTask_.cancel();
  // Read before the state is cleared; without any hover there is nothing to repaint.
  const bool had = hoveredId_.has_value() || hoverPanel_.isOpen();
  hoveredId_.reset();
  hoverPanel_.dismiss();
  if (had) update();
}

// Checks everything anew, since the widget, the selection and the frames may have changed during
// the delay.
void WeekCanvasView::showHoverCard(Platform::UUID id) {
  if (!isVisible() || window() == nullptr || selectedEventIds_.contains(id)) return;
  const auto frame = std::find_if(frames_.begin(), frames_.end(), [&](const TimedEventFrame& f) {
    return f.event.id == id;
  });
  if (frame == frames_.end()) return;
  // A copy, so the attendees completed from the cached profiles reach the card but not the
  // laid-out event.
  CalendarEvent shown = frame->event;
  shown.attendees = CalendarEvent::makeAttendees(AttendeesList::normalizedParticipants(
      shown.attendeeList(), Platform::Shared(SharedKeys::cachedPersonProfiles).value()));
  // The box in window coordinates: the card stands right of it, else left of it, centred on the
  // pointer's height and kept inside the window.
  QWidget* top = window();
  const QRectF local(toLocal(frame->frame.topLeft()), frame->frame.size());
  const QRectF box(QPointF(mapTo(top, local.topLeft().toPoint())), local.size());
  const double pointerY = lastHoverWindowPoint_.y();
  hoverPanel_ = UI::OverlayHost::of(*this).present(
      std::make_unique<EventHoverOverlayView>(EventHoverOverlayView::Props{.event = std::move(shown),
                                                                           .timeZone = config_.timeZone}),
      {.takesFocus = false,
       .closesOnOutsideClick = false,
       .closesOnEscape = false,
       .closesOnDeactivate = true,
       .onDismiss =
           [self = QPointer(this)](UI::DismissReason reason) {
             // Leaving the window forgets the hover, so coming back arms the card afresh.
             if (self && reason == UI::DismissReason::windowDeactivated) {
               // Other reasons for closing leave the hover alone: hideHover and updateHover set
               // hoveredId_ themselves when they dismiss the card.
               self->hoverTask_.cancel();
               self->hoveredId_.reset();
               self->update();
             }
           },
       .place =
           [box, pointerY](QSize size, const QRect& w) {
             double x = box.right() + ZelCore::SpacingManager::defaultSpacing;
             // A QRect's right() is its last pixel column, so adding 1 gives the window's true
             // edge. A card that would pass it goes to the left of the box, with the same gap.
             if (x + size.width() > w.right() + 1) x = box.left() - ZelCore::SpacingManager::defaultSpacing - size.width();
             // Centred on the pointer: at a height of 400, a card 200 high starts at 300.
             const double y = pointerY - size.height() * 0.5;
             return QRect(QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), size);
           },
       .appear = hoverCardAppear});
  update();
}

// --- a crowded slot's list -------------------------------------------------------------------------

bool WeekCanvasView::pressOnOverflow(QPointF document) {
  const auto box = std::find_if(overflow_.begin(), overflow_.end(),
                                [&](const TimedEventOverflow& o) { return o.frame.contains(document); });
  if (box == overflow_.end() || window() == nullptr) return false;
  QWidget* top = window();
  const QRectF local(toLocal(box->frame.topLeft()), box->frame.size());
  const QRect anchor(mapTo(top, local.topLeft().toPoint()), local.size().toSize());
  // Held weakly, so an open list does not keep the delegate alive; a pick after it has gone
  // selects nothing.
  const std::weak_ptr<WeekCanvasViewDelegate> delegate = delegate_;
  overflowPanel_ = UI::OverlayHost::of(*this).present(
      std::make_unique<WeekCanvasOverflowList>(WeekCanvasOverflowList::Props{
          .events = box->events,
          .onPick =
              [self = QPointer(this), delegate](Platform::UUID id) {
                if (self) self->overflowPanel_.dismiss();
                if (const auto d = delegate.lock()) d->canvasDidSelect(id, false);
              }}),
      {.place = [anchor](QSize size, const QRect&) {
        return QRect(QPoint(anchor.right() + static_cast<int>(ZelCore::SpacingManager::defaultSpacing), anchor.top()), size);
      }});
  return true;
}

// --- now line --------------------------------------------------------------------------------------

void WeekCanvasView::scheduleNowTimer() {
  nowTask_.cancel();
  if (!isVisible()) return;
  const Platform::Date now = now_();
  const Platform::Calendar calendar = Platform::Calendar::current();
  const Platform::Date a = now.addingTimeInterval(60);
  const Platform::Date fire = calendar.dateBySetting(Platform::CalendarComponent::second, 0, a).value_or(a);
  // A date already past would give a negative delay, so it is raised to zero.
  const auto delay = std::chrono::duration_cast<Platform::Duration>(
      std::chrono::duration<double>(std::max(fire.timeIntervalSince(now), 0.0)));
  nowTask_ = UI::after(delay, *this, [this] { nowTick(true); }, clock_);
}

// Repaints the line and arms the next tick itself; in a hidden widget the chain ends here, and
// showEvent starts a new one.
void WeekCanvasView::nowTick(bool) {
  if (!isVisible()) return;
  ++nowTicks_;
  update();
  // Not aligned again after the first tick: every minute from it.
  nowTask_ = UI::after(nowLineInterval, *this, [this] { nowTick(false); }, clock_);
}

void WeekCanvasView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scroll_.setViewportSize(QSizeF(size()));
  syncScrollBar();
  // A chain still running is kept, so a repeated show does not start the wait over.
  if (!nowTask_ || nowTask_.isCancelled() || nowTask_.isFinished()) scheduleNowTimer();
}

void WeekCanvasView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  nowTask_.cancel();
  // Emptied as well as cancelled, so the next show finds no task and schedules a fresh, aligned
  // tick.
  nowTask_ = {};
  hideHover();
}

void WeekCanvasView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // An open card is left to its own onDismiss, which clears the hover when the window is
  // deactivated.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && hoveredId_ && !hoverPanel_.isOpen()) {
    // A card still waiting for its delay is not shown in an inactive window.
    hoverTask_.cancel();
    hoveredId_.reset();
    update();
  }
}

void WeekCanvasView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The bar's range and page step are computed from the viewport size, so that is set first.
  scroll_.setViewportSize(QSizeF(size()));
  syncScrollBar();
}

// --- drops ---------------------------------------------------------------------------------------

std::optional<std::string> WeekCanvasView::draggedTaskId(bool dragOfThisProgram,
                                                         const std::vector<std::string>& draggedTasks,
                                                         const QMimeData& data) {
  // The shared list names the rows this program drags; a drag from elsewhere only its data.
  if (dragOfThisProgram && !draggedTasks.empty()) return draggedTasks.front();
  // Tried in this order, and the first format present decides: data that holds both a task id and
  // plain text gives the task id.
  for (const auto type : {UI::Pasteboard::taskId, UI::Pasteboard::task, UI::Pasteboard::plainText}) {
    const QString format = UI::Pasteboard::mimeFormat(type);
    if (data.hasFormat(format)) return QString::fromUtf8(data.data(format)).toStdString();
  }
  return std::nullopt;
}

// Lets tasks be dropped on the grid. While a drag moves, externalOverlay_ holds the span it would
// take, and perform uses that span and not its own point, so the drop lands where the preview
// stood.
void WeekCanvasView::setUpDropTarget() {
  dropTarget_ = new UI::DropTarget(*this, {UI::Pasteboard::taskId, UI::Pasteboard::task, UI::Pasteboard::plainText});
  const auto overDrop = [this](QPointF local) {
    // The dragged row's own end then only resets the drag instead of moving the task beside the
    // last row it crossed.
    Platform::Shared(SharedKeys::taskDropTarget).set(TaskDropTarget{TaskDropTarget::Unknown{}});
    const Platform::Date start = snappedDateAtPoint(toDocument(local));
    // The preview is an hour long from the snapped time: a pointer at 10:07 gives 10:00 to 11:00.
    externalOverlay_ = Span{start, start.addingTimeInterval(oneHour)};
    update();
  };
  dropTarget_->entered = [](QPointF, const QMimeData&) { return UI::DropProposal{UI::DropOperation::copy}; };
  dropTarget_->updated = [overDrop](QPointF local, const QMimeData&) {
    overDrop(local);
    return UI::DropProposal{UI::DropOperation::copy};
  };
  dropTarget_->exited = [this] {
    externalOverlay_.reset();
    update();
  };
  dropTarget_->perform = [this](QPointF, const QMimeData& mime) {
    // Entering sets no span, so a drop without a move before it, or after the drag has left, is
    // refused.
    if (!externalOverlay_) {
      update();
      return false;
    }
    const Span span = *externalOverlay_;
    // Read now and passed on by value, because the mime data belongs to the drag and the overlay
    // is reset below.
    auto id = draggedTaskId(UI::dragInProgress(), Platform::Shared(SharedKeys::draggedTasks).value(), mime);
    tellLater([id = std::move(id), span](WeekCanvasViewDelegate& d) { d.canvasDidDropTask(id, span.start, span.end); });
    externalOverlay_.reset();
    update();
    return true;
  };
}

}  // namespace Vorna
