// The week canvas's input: presses, drags and releases become selections, moves, resizes,
// conversions to all-day and creations; the pointer at rest shows the cursor and the hover card;
// keys copy, paste, delete and cancel. A press always rewrites the state first, so a state left by
// a lost release does not survive it.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
// Ticks of 16 ms give about 60 steps a second. autoscrollTick scales its step by this interval, so
// another value changes how fine the steps are and leaves the nominal speed alone.
constexpr auto autoscrollInterval = std::chrono::milliseconds(16);

// Shift or Control alone is enough. On an item it highlights instead of selecting and blocks the
// drag; on the background it blocks the creation.
bool additive(Qt::KeyboardModifiers m) { return m.testFlag(Qt::ShiftModifier) || m.testFlag(Qt::ControlModifier); }
double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
}  // namespace

// The lock keeps the delegate alive for the length of the call; with no delegate left the request
// is dropped without a word. The call is synchronous, so requests may capture the caller's locals
// by reference.
void WeekCanvasView::tell(const std::function<void(WeekCanvasViewDelegate&)>& request) const {
  if (auto d = delegate_.lock()) request(*d);
}

// The request runs after the current event handler has returned, so it must capture by value. The
// strong pointer travels in the timer's closure and keeps the delegate alive until then.
void WeekCanvasView::tellLater(std::function<void(WeekCanvasViewDelegate&)> request) const {
  auto d = delegate_.lock();
  if (!d) return;
  QTimer::singleShot(0, [d = std::move(d), request = std::move(request)] { request(*d); });
}

// A position above the canvas counts as the band too, as a held button keeps delivering moves from
// outside the widget. Inside, the test is made in document coordinates.
bool WeekCanvasView::inBand(QPointF local) const {
  return local.y() < 0 || toDocument(local).y() < config_.constants.allDayHeight;
}

// The result is always a usable column. With a day width of 100 and 7 days, x = 730 gives floor 7,
// clamped to 6, and x = -5 gives floor -1, clamped to 0. The lower limit of 1.0 on the width keeps
// a zero width from dividing.
std::int64_t WeekCanvasView::clampedColumn(double x) const {
  const auto column = static_cast<std::int64_t>(std::floor(x / std::max(config_.constants.dayWidth, 1.0)));
  return std::max<std::int64_t>(0, std::min(column, config_.totalDays - 1));
}

// The handle strips lie inside the box, and the top one is tested first, so on a box too short for
// both the overlap resizes the top. The proposed dates begin as the original ones: a drag that
// goes straight to the all-day band still holds valid dates.
std::optional<WeekCanvasView::DragState> WeekCanvasView::makeDragState(const TimedEventFrame& frame, QPointF point) const {
  const QRectF& r = frame.frame;
  DragKind kind = DragKind::move;
  if (point.y() >= r.top() && point.y() < r.top() + resizeHandleHeight) {
    kind = DragKind::resizeTop;
  } else if (point.y() >= r.bottom() - resizeHandleHeight && point.y() < r.bottom()) {
    kind = DragKind::resizeBottom;
  }
  return DragState{.eventId = frame.event.id,
                   .kind = kind,
                   .initialPoint = point,
                   .originalStart = frame.event.start,
                   .originalEnd = frame.event.end,
                   .originalDayIndex = frame.dayIndex,
                   .originalFrame = r,
                   .relativeXInDay = r.left() - static_cast<double>(frame.dayIndex) * config_.constants.dayWidth,
                   .proposedStart = frame.event.start,
                   .proposedEnd = frame.event.end,
                   .hoveringAllDayDayIndex = std::nullopt};
}

// --- presses -------------------------------------------------------------------------------------

void WeekCanvasView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  press(event, 1);
}

void WeekCanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  // Qt sends this event in place of the second press, so it has to arm the gestures just as a
  // press does, or a drag begun on the second click would do nothing.
  press(event, 2);
}

void WeekCanvasView::press(QMouseEvent* event, int clickCount) {
  event->accept();
  hideHover();
  setFocus(Qt::MouseFocusReason);
  buttonDown_ = true;
  const QPointF local = event->position();
  lastDragLocal_ = local;
  const QPointF point = toDocument(local);
  // Tried before the normal press, so the double click that creates an item does not also select a
  // day or arm a drag.
  if (createOnDoubleClick(point, clickCount)) return;
  if (frames_.empty()) rebuildTimedFrames();
  if (clickCount == 1 && pressOnOverflow(point)) {
    // A press on the overflow is complete at once. With the flag down, later moves are handled as
    // a pointer at rest even while the button is still held.
    buttonDown_ = false;
    return;
  }
  if (const auto hit = hitTimedFrame(point)) {
    pressOnItem(*hit->frame, event->modifiers(), point);
  } else {
    pressOnBackground(event->modifiers(), point);
  }
}

// Returning false lets the press go on as an ordinary one: in inspection, on a single click, over
// an item or inside the all-day band.
bool WeekCanvasView::createOnDoubleClick(QPointF point, int clickCount) {
  if (inspection_ || clickCount < 2) return false;
  if (frames_.empty()) rebuildTimedFrames();
  if (hitTimedFrame(point) || point.y() < config_.constants.allDayHeight) return false;
  const Platform::Date start = snappedDateAtPoint(point);
  tell([start](WeekCanvasViewDelegate& d) { d.canvasDidCreateTimedEvent(start, start.addingTimeInterval(oneHour)); });
  return true;
}

void WeekCanvasView::pressOnItem(const TimedEventFrame& frame, Qt::KeyboardModifiers modifiers, QPointF point) {
  // Copied because the toggle request runs after this call, when the frame reference may no longer
  // be valid.
  const Platform::UUID id = frame.event.id;
  // In inspection a press on an item only clears gesture state; the delegate hears nothing and no
  // drag is armed.
  if (inspection_) {
    pendingDragState_.reset();
    dragState_.reset();
    creationAnchor_.reset();
    creationOverlay_.reset();
    update();
    return;
  }
  creationAnchor_.reset();
  creationOverlay_.reset();
  if (frame.event.isTask && WeekCanvasEventBox::checkboxHitRect(frame.frame).contains(point)) {
    tellLater([id](WeekCanvasViewDelegate& d) { d.canvasDidToggleTaskCompletion(id); });
    // Keeps dragTo from starting a drag and makes the release clear everything without committing.
    // The checkbox is tested before the modifiers, so a Shift click on it still toggles.
    suppressDrag_ = true;
    dragState_.reset();
    pendingDragState_.reset();
    update();
    return;
  }
  if (additive(modifiers)) {
    tell([id](WeekCanvasViewDelegate& d) { d.canvasDidHighlight(id, true); });
    suppressDrag_ = true;
    pendingDragState_.reset();
  } else {
    // The press may change the selection and with it the frames: the drag is armed first.
    pendingDragState_ = makeDragState(frame, point);
    suppressDrag_ = false;
    tell([id](WeekCanvasViewDelegate& d) { d.canvasDidSelect(id, false); });
  }
  dragState_.reset();
  update();
}

// The day is reported for the band as well as for the grid, but only a plain press below the band,
// outside inspection, sets the anchor that a creation drag needs.
void WeekCanvasView::pressOnBackground(Qt::KeyboardModifiers modifiers, QPointF point) {
  const bool add = additive(modifiers);
  const std::int64_t day = clampedColumn(point.x());
  tell([day, add](WeekCanvasViewDelegate& d) { d.canvasDidSelectDay(day, add); });
  suppressDrag_ = false;
  dragState_.reset();
  pendingDragState_.reset();
  if (point.y() >= config_.constants.allDayHeight && !add && !inspection_) {
    creationAnchor_ = snappedDateAtPoint(point);
  } else {
    creationAnchor_.reset();
  }
  creationOverlay_.reset();
  update();
}

// --- drags ---------------------------------------------------------------------------------------

void WeekCanvasView::mouseMoveEvent(QMouseEvent* event) {
  // The event's own button state is checked as well: after a lost release buttonDown_ is still
  // set, and the move must not continue the old drag.
  if (buttonDown_ && event->buttons().testFlag(Qt::LeftButton)) {
    dragTo(event->position());
  } else {
    pointerMoved(event->position());
  }
}

void WeekCanvasView::dragTo(QPointF local) {
  lastDragLocal_ = local;
  const QPointF point = toDocument(local);
  if (!dragState_ && pendingDragState_ && !suppressDrag_) {
    // Both points are in document coordinates, so scrolling under a still pointer counts towards
    // the threshold.
    if (distance(pendingDragState_->initialPoint, point) < dragStartThreshold) return;
    // From here on the threshold is not tested again, so the item can be brought back close to
    // where it started.
    dragState_ = pendingDragState_;
    pendingDragState_.reset();
  }
  if (dragState_) {
    updateDrag(local);
    updateAutoscroll(local);
    return;
  }
  // A creation drag that enters the band keeps the last span it had in the grid.
  if (!creationAnchor_ || inBand(local)) return;
  const Platform::Date current = snappedDateAtPoint(point);
  // The threshold compares the heights of the snapped times and holds only until the overlay
  // exists; after that the span may shrink again. A plain click therefore creates nothing on
  // release.
  if (!creationOverlay_) {
    const CalendarGeometryConstants& c = config_.constants;
    const double a = CalendarGeometry::yForHourMinute(*creationAnchor_, zoned_, c);
    const double b = CalendarGeometry::yForHourMinute(current, zoned_, c);
    if (std::abs(a - b) < creationThreshold) return;
  }
  const Platform::Date start = std::min(current, *creationAnchor_);
  Platform::Date end = std::max(current, *creationAnchor_);
  // A span that is too short grows at its end, also when dragging upwards. If anchor and pointer
  // both snap to 10:00, it runs from 10:00 for the minimum length.
  if (end.timeIntervalSince(start) < minimumSpanSeconds) end = start.addingTimeInterval(minimumSpanSeconds);
  creationOverlay_ = Span{start, end};
  update();
  updateAutoscroll(local);
}

// Each update starts from the original dates and never from the last proposal, so snapping errors
// do not add up over a long drag.
void WeekCanvasView::updateDrag(QPointF local) {
  DragState s = *dragState_;
  const QPointF point = toDocument(local);
  if (inBand(local)) {
    // The proposed dates stay as they were while over the band; a release here uses the day index
    // instead.
    s.hoveringAllDayDayIndex = clampedColumn(point.x());
  } else {
    s.hoveringAllDayDayIndex.reset();
    const Platform::Date current = snappedDateAtPoint(point);
    switch (s.kind) {
      case DragKind::resizeTop:
        // The moving edge stops one minimum span short of the fixed one. If the minimum were 900
        // s, an item from 10:00 to 11:00 pulled down to 10:55 would start at 10:45.
        s.proposedStart = std::min(current, s.originalEnd.addingTimeInterval(-minimumSpanSeconds));
        s.proposedEnd = s.originalEnd;
        break;
      case DragKind::resizeBottom:
        s.proposedEnd = std::max(current, s.originalStart.addingTimeInterval(minimumSpanSeconds));
        s.proposedStart = s.originalStart;
        break;
      case DragKind::move: {
        // The difference of two snapped times moves the item, so it does not jump to the pointer
        // and keeps an off-grid start. An item from 10:10 to 11:10, taken at 10:30 and dragged to
        // 11:00, moves by 1800 s to 10:40 to 11:40.
        const double delta = current.timeIntervalSince(snappedDateAtPoint(s.initialPoint));
        const Platform::Date newStart = s.originalStart.addingTimeInterval(delta);
        const Platform::Date newEnd = s.originalEnd.addingTimeInterval(delta);
        const std::int64_t d = dayIndexOf(newStart);
        // The nearest column inside the grid. With 7 days, d = 8 gives c = 6 and the start goes
        // back 2 days; d = -1 gives c = 0 and it goes forward 1.
        const std::int64_t c = std::max<std::int64_t>(0, std::min(d, config_.totalDays - 1));
        s.proposedStart = newStart;
        s.proposedEnd = newEnd;
        if (c != d) {
          // Kept in the grid at the dragged time of day, the duration unchanged.
          if (const auto shifted = config_.calendar.dateByAdding(Platform::CalendarComponent::day,
                                                                 static_cast<int>(c - d), newStart)) {
            s.proposedStart = *shifted;
            s.proposedEnd = shifted->addingTimeInterval(s.originalEnd.timeIntervalSince(s.originalStart));
          }
        }
        break;
      }
    }
  }
  dragState_ = s;
  setHoveringAllDay(s.hoveringAllDayDayIndex);
  update();
}

// Called on each drag update, but listeners hear only of a change, the end of hovering included.
void WeekCanvasView::setHoveringAllDay(std::optional<std::int64_t> day) {
  if (day == announcedAllDayDay_) return;
  announcedAllDayDay_ = day;
  emit allDayDropTargetChanged(day);
}

// The state is copied first, so a delegate that changes the canvas during the call cannot alter
// what is being committed. A band target wins over the drag kind: a resize released there converts
// the item too.
void WeekCanvasView::commitDrag() {
  if (!dragState_) return;
  const DragState s = *dragState_;
  if (s.hoveringAllDayDayIndex) {
    tell([&s](WeekCanvasViewDelegate& d) { d.canvasDidConvertToAllDay(s.eventId, *s.hoveringAllDayDayIndex); });
  } else {
    tell([&s](WeekCanvasViewDelegate& d) {
      switch (s.kind) {
        case DragKind::move: d.canvasDidMoveTimedItem(s.eventId, s.proposedStart, s.proposedEnd); break;
        case DragKind::resizeTop: d.canvasDidResizeTop(s.eventId, s.proposedStart, s.proposedEnd); break;
        case DragKind::resizeBottom: d.canvasDidResizeBottom(s.eventId, s.proposedStart, s.proposedEnd); break;
      }
    });
  }
  dragState_.reset();
  setHoveringAllDay(std::nullopt);
  update();
}

void WeekCanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  buttonDown_ = false;
  lastDragLocal_.reset();
  // Stopped before the commit, so no late tick scrolls the grid once the gesture is over.
  autoscrollTask_.cancel();
  if (suppressDrag_) {
    suppressDrag_ = false;
    dragState_.reset();
    pendingDragState_.reset();
    creationAnchor_.reset();
    creationOverlay_.reset();
    setHoveringAllDay(std::nullopt);
    update();
    return;
  }
  if (dragState_) {
    commitDrag();
    pendingDragState_.reset();
    creationAnchor_.reset();
    return;
  }
  if (creationOverlay_) {
    const Span span = *creationOverlay_;
    tell([span](WeekCanvasViewDelegate& d) { d.canvasDidCreateTimedEvent(span.start, span.end); });
  }
  pendingDragState_.reset();
  creationAnchor_.reset();
  creationOverlay_.reset();
  update();
}

// buttonDown_ stays as it is. With nothing armed, further moves of the held button do nothing and
// the release sends no request.
void WeekCanvasView::cancelGesture() {
  dragState_.reset();
  pendingDragState_.reset();
  creationAnchor_.reset();
  creationOverlay_.reset();
  autoscrollTask_.cancel();
  setHoveringAllDay(std::nullopt);
  update();
}

// --- the grid scrolls under a drag held at its top or bottom edge ---------------------------------

void WeekCanvasView::updateAutoscroll(QPointF local) {
  const bool gesture = dragState_.has_value() || creationOverlay_.has_value();
  // Below the canvas still counts as the bottom edge, while above it does not, since that is the
  // all-day band's side.
  const bool nearEdge = local.y() >= 0 && (local.y() < autoscrollZone || local.y() > height() - autoscrollZone);
  if (!gesture || !nearEdge) {
    autoscrollTask_.cancel();
    return;
  }
  // A waiting tick is left alone. Restarting it on each move would put it off for as long as the
  // pointer keeps moving, and it reads the newest position anyway.
  if (autoscrollTask_ && !autoscrollTask_.isCancelled() && !autoscrollTask_.isFinished()) return;
  autoscrollTask_ = UI::after(autoscrollInterval, *this, [this] { autoscrollTick(); }, clock_);
}

void WeekCanvasView::autoscrollTick() {
  // Emptied first, so that updateAutoscroll can schedule the next tick and does not take the one
  // now running for a waiting one.
  autoscrollTask_ = {};
  if (!lastDragLocal_ || !buttonDown_) return;
  const double y = lastDragLocal_->y();
  const double atEdge = autoscrollSpeed * std::chrono::duration<double>(autoscrollInterval).count();
  double step = 0;
  if (y >= 0 && y < autoscrollZone) {
    // The step grows towards the edge: with a zone of 40 and y = 10 it is 30/40 of the full step.
    // At the bottom the share is capped at 1, as the pointer may be far below the canvas.
    step = -atEdge * (autoscrollZone - y) / autoscrollZone;
  } else if (y > height() - autoscrollZone) {
    step = atEdge * std::min(1.0, (y - (height() - autoscrollZone)) / autoscrollZone);
  }
  if (step == 0) return;
  const QPointF before = scroll_.origin();
  scroll_.setOrigin(before + QPointF(0, step));  // the drag follows through `moved`
  if (scroll_.origin() == before) return;        // at the end of the grid
  updateAutoscroll(*lastDragLocal_);
}

// --- the pointer at rest -------------------------------------------------------------------------

void WeekCanvasView::pointerMoved(QPointF local) {
  const auto hit = hitTimedFrame(toDocument(local));
  if (!hit) {
    setCursor(Qt::ArrowCursor);
    hideHover();
    return;
  }
  setCursor(hit->kind == DragKind::move ? Qt::PointingHandCursor : Qt::SizeVerCursor);
  // The cursor changes in any case, but the card shows only in the active window. It is placed in
  // window coordinates, hence the mapping.
  if (window() != nullptr && window()->isActiveWindow()) {
    updateHover(*hit->frame, QPointF(mapTo(window(), local.toPoint())));
  }
}

void WeekCanvasView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // During a drag the pointer may leave the canvas while the gesture goes on, so the cursor stays.
  if (!buttonDown_) {
    setCursor(Qt::ArrowCursor);
    hideHover();
  }
}

void WeekCanvasView::wheelEvent(QWheelEvent* event) {
  // The grid moves under a pointer at rest: the card of the item that was under it goes; the
  // next move of the pointer finds what is under it now.
  hideHover();
  scroll_.wheel(*event, Qt::Horizontal | Qt::Vertical);
}

// --- keys ----------------------------------------------------------------------------------------

namespace {
// Further modifiers are let through, so Ctrl+Shift+C copies as well. event and keyPressEvent share
// these tests, so the keys claimed are the keys handled.
bool isCopyOrPaste(const QKeyEvent& e) {
  return e.modifiers().testFlag(Qt::ControlModifier) && (e.key() == Qt::Key_C || e.key() == Qt::Key_V);
}
bool isDelete(const QKeyEvent& e) { return e.key() == Qt::Key_Backspace || e.key() == Qt::Key_Delete; }
}  // namespace

bool WeekCanvasView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // The canvas's own keys win over the window's shortcuts while it has the focus.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool cancels = key->key() == Qt::Key_Escape && (dragState_ || creationOverlay_ || pendingDragState_);
    if (cancels || (!inspection_ && (isCopyOrPaste(*key) || isDelete(*key)))) {
      // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing a
      // shortcut. Escape is claimed only during a gesture and otherwise stays free for the window.
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void WeekCanvasView::keyPressEvent(QKeyEvent* event) {
  // Tested before inspection, so a running gesture can be cancelled in either mode.
  if (event->key() == Qt::Key_Escape && (dragState_ || creationOverlay_ || pendingDragState_)) {
    cancelGesture();
    event->accept();
    return;
  }
  if (inspection_) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (isCopyOrPaste(*event)) {
    const bool copy = event->key() == Qt::Key_C;
    tell([copy](WeekCanvasViewDelegate& d) { copy ? d.copySelection() : d.pasteSelection(); });
    event->accept();
    return;
  }
  if (isDelete(*event)) {
    tell([](WeekCanvasViewDelegate& d) { d.deleteSelection(); });
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace Vorna
