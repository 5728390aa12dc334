#pragma once

// The timed part of the week grid: `totalDays` day columns from `baseDate`, the all-day band
// (`allDayHeight`, 0 in the planner) and 24 hour rows, with the boxes of the timed events and
// tasks the controller hands in. The widget is only as large as its viewport: it paints and
// hit-tests document coordinates over the grid's scroll model, whose origin is the viewport's
// top-left corner in the document.
//
// Layout is a value kept apart from painting: the frames of the visible days are laid out once and
// reused until the items, the geometry or the visible range leave them behind, and each box is
// painted once (its texts measured and elided then) and drawn as an image until it changes. Pointer and keys become requests to the delegate: select, highlight, select a
// day, complete a task, move, resize, convert to all-day, create, drop a task, copy, paste and
// delete. The canvas changes no event itself.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometryConstants.hpp"
#include "app/Sources/Planner/MacPlanner/DayRange.hpp"
#include "app/Sources/Planner/MacPlanner/TimedEventFrame.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasBoxCache.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasDragState.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasEventBox.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasOverflowBodies.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasViewDelegate.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/SharedSubscription.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/OverlayHost.hpp"

class QMimeData;
class QScrollBar;

namespace Platform::UI {
class ScrollModel;
class DropTarget;
}  // namespace Platform::UI

namespace Vorna {

class WeekCanvasView final : public QWidget {
  Q_OBJECT
 public:
  using DragKind = WeekCanvasDragKind;
  using DragState = WeekCanvasDragState;
  struct Span {
    Platform::Date start;
    Platform::Date end;
    bool operator==(const Span&) const = default;
  };
  using DayRange = Vorna::DayRange;
  struct Config {
    Platform::Calendar calendar;
    Platform::TimeZone timeZone;
    Platform::Locale locale;
    Platform::Date baseDate;
    CalendarGeometryConstants constants;
    std::int64_t totalDays = 0;
  };
  struct Hit {
    const TimedEventFrame* frame;
    DragKind kind;
  };

  static constexpr double dragStartThreshold = 4;
  static constexpr double resizeHandleHeight = 6;
  static constexpr double creationThreshold = 10;   // points of time-of-day height
  static constexpr double minimumSpanSeconds = 900;  // new and resized spans keep a quarter hour
  static constexpr double oneHour = 3600;
  static constexpr double autoscrollZone = 24;      // points inside the viewport's top and bottom
  // At the very edge (and beyond it) the grid runs two hours a second of the standard 60-point
  // hour; the speed grows from nothing across the zone, so a pointer that only passes through it,
  // or rests at its inner side, barely moves the grid.
  static constexpr double autoscrollSpeed = 120;    // points per second at the very edge
  static constexpr double minimumVisibleFraction = 0.02;

  WeekCanvasView(Config config, Platform::UI::ScrollModel& scroll, QWidget* parent = nullptr);
  ~WeekCanvasView() override;

  // --- inputs ----------------------------------------------------------------------------------
  void setTimedEvents(std::vector<CalendarEvent> events);
  const std::vector<CalendarEvent>& timedEvents() const { return timedEvents_; }
  void setSelectedEventIds(std::set<Platform::UUID> ids);
  const std::set<Platform::UUID>& selectedEventIds() const { return selectedEventIds_; }
  void setHighlightedEventIds(std::set<Platform::UUID> ids);
  const std::set<Platform::UUID>& highlightedEventIds() const { return highlightedEventIds_; }
  void setConstants(const CalendarGeometryConstants& constants);
  const CalendarGeometryConstants& constants() const { return config_.constants; }
  void setCalendar(Platform::Calendar calendar);
  void setTimeZone(Platform::TimeZone timeZone);
  void setLocale(Platform::Locale locale);
  const Config& config() const { return config_; }
  void setInspectionModeActive(bool active) { inspection_ = active; }
  bool isInspectionModeActive() const { return inspection_; }
  void setInteractionDelegate(std::weak_ptr<WeekCanvasViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- the frame cache -------------------------------------------------------------------------
  const std::vector<TimedEventFrame>& cachedTimedFrames() const { return frames_; }
  // The "+N" boxes of the crowded slots of the laid-out days.
  const std::vector<TimedEventOverflow>& cachedOverflow() const { return overflow_; }
  // The open list of a "+N" box (tests).
  QWidget* overflowList() const { return overflowPanel_.widget(); }
  const std::optional<DayRange>& lastCachedVisibleRange() const { return cachedRange_; }
  // Empties the cache and asks for a redraw.
  void invalidateTimedFrames();
  // Lays out the visible days into the cache without recording the range (before a hit test).
  void rebuildTimedFrames();
  bool shouldRebuildTimedFrames(std::int64_t first, std::int64_t last) const;
  // The visible days, clamped to the grid; nothing when none is.
  std::optional<DayRange> visibleDays() const;
  // How many times the cache was laid out (tests, bench).
  int layoutPasses() const { return layoutPasses_; }
  // How many boxes were painted afresh rather than drawn from the box cache (tests, bench).
  int boxRenders() const { return boxes_.renders(); }
  // Forgets the painted boxes, so the next paint paints each afresh (bench).
  void clearBoxCache() {
    boxes_.clear();
    overflowBodies_.clear();
    update();
  }
  // Forgets the painted boxes but keeps their texts as laid out, as before the first switch to an
  // appearance (bench).
  void forgetBoxImages() {
    boxes_.forgetImages();
    overflowBodies_.clear();
    update();
  }

  // --- geometry --------------------------------------------------------------------------------
  // The viewport in document coordinates.
  QRectF visibleRect() const;
  QPointF toDocument(QPointF local) const;
  QPointF toLocal(QPointF document) const;
  Platform::Date snappedDate(Platform::Date date) const;
  Platform::Date snappedDateAtPoint(QPointF document) const;
  // Where the drawing shows a proposed span: in the start's column, at least 8 points tall.
  QRectF spanRect(Platform::Date start, Platform::Date end) const;
  std::int64_t dayIndexOf(Platform::Date date) const;
  std::optional<Hit> hitTimedFrame(QPointF document) const;

  // --- interaction state (drawn as previews) ---------------------------------------------------
  const std::optional<DragState>& dragState() const { return dragState_; }
  const std::optional<DragState>& pendingDragState() const { return pendingDragState_; }
  const std::optional<Span>& creationDragOverlay() const { return creationOverlay_; }
  const std::optional<Platform::Date>& creationInitialStart() const { return creationAnchor_; }
  const std::optional<Span>& externalDragOverlay() const { return externalOverlay_; }
  bool suppressDragUntilMouseUp() const { return suppressDrag_; }
  const std::optional<Platform::UUID>& hoveredEventId() const { return hoveredId_; }
  // The hover card on screen, if any.
  QWidget* hoverCard() const { return hoverPanel_.widget(); }
  // How many times the now line moved (tests).
  int nowLineTicks() const { return nowTicks_; }

  // The task a drop carries: the first of "draggedTasks" for a drag of this program, else the
  // first of the drag's task id, task and plain text.
  static std::optional<std::string> draggedTaskId(bool dragOfThisProgram, const std::vector<std::string>& draggedTasks,
                                                  const QMimeData& data);

 signals:
  // While a timed item is dragged over the all-day band: the day under the pointer; none once
  // it leaves the band or the drag ends.
  void allDayDropTargetChanged(std::optional<std::int64_t> day);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Drawing.
  void drawBackgrounds(QPainter& p, const QRectF& dirty, ZelCore::Appearance appearance) const;
  void drawGrid(QPainter& p, const QRectF& dirty, ZelCore::Appearance appearance) const;
  void drawBoxes(QPainter& p, const QRectF& dirty, ZelCore::Appearance appearance);
  void drawPreviews(QPainter& p, ZelCore::Appearance appearance) const;
  void drawDraft(QPainter& p, const QRectF& dirty) const;
  void drawNowLine(QPainter& p) const;
  void drawOverflow(QPainter& p, const QRectF& dirty, ZelCore::Appearance appearance, double devicePixelRatio);
  // Opens the list of the "+N" box at `document`, if there is one.
  bool pressOnOverflow(QPointF document);
  void rebuild(DayRange range);
  WeekCanvasEventBox::Flags flagsOf(const CalendarEvent& event) const;
  Platform::Date dayStart(std::int64_t dayIndex) const;

  // Pointer and keys.
  bool inBand(QPointF local) const;
  std::int64_t clampedColumn(double x) const;
  std::optional<DragState> makeDragState(const TimedEventFrame& frame, QPointF point) const;
  void press(QMouseEvent* event, int clickCount);
  bool createOnDoubleClick(QPointF point, int clickCount);
  void pressOnItem(const TimedEventFrame& frame, Qt::KeyboardModifiers modifiers, QPointF point);
  void pressOnBackground(Qt::KeyboardModifiers modifiers, QPointF point);
  void dragTo(QPointF local);
  void updateDrag(QPointF local);
  void commitDrag();
  void cancelGesture();
  void setHoveringAllDay(std::optional<std::int64_t> day);
  void updateAutoscroll(QPointF local);
  void autoscrollTick();
  void pointerMoved(QPointF local);
  // A request to the delegate, now or (with a strong hold on it) on a later turn.
  void tell(const std::function<void(WeekCanvasViewDelegate&)>& request) const;
  void tellLater(std::function<void(WeekCanvasViewDelegate&)> request) const;

  // Hover card.
  void updateHover(const TimedEventFrame& frame, QPointF windowPoint);
  void hideHover();
  void showHoverCard(Platform::UUID id);

  // Now line and drops.
  void scheduleNowTimer();
  void nowTick(bool first);
  void setUpDropTarget();
  // The visible boxes as assistive technology reads them.
  std::vector<Platform::UI::PaintedElement> accessibleBoxes();
  // The thin bar over the right edge follows the scroll model through a hidden slider.
  void syncScrollBar();

  Config config_;
  Platform::Calendar zoned_;  // the calendar in the canvas's zone: wall-clock times
  Platform::UI::ScrollModel& scroll_;
  std::vector<CalendarEvent> timedEvents_;
  std::set<Platform::UUID> selectedEventIds_;
  std::set<Platform::UUID> highlightedEventIds_;
  bool inspection_ = false;
  std::weak_ptr<WeekCanvasViewDelegate> delegate_;

  std::vector<TimedEventFrame> frames_;
  std::vector<TimedEventOverflow> overflow_;
  WeekCanvasBoxCache boxes_;  // the painted boxes of the laid-out pieces
  WeekCanvasOverflowBodies overflowBodies_;  // the painted bodies of the "+N" boxes
  std::optional<DayRange> cachedRange_;
  int layoutPasses_ = 0;
  bool toldEventsDrawn_ = false;  // "plannerEventsDrawn" set once an event box was painted

  std::optional<DragState> dragState_;
  std::optional<DragState> pendingDragState_;
  bool suppressDrag_ = false;
  std::optional<Platform::Date> creationAnchor_;
  std::optional<Span> creationOverlay_;
  std::optional<Span> externalOverlay_;
  std::optional<std::int64_t> announcedAllDayDay_;
  std::optional<QPointF> lastDragLocal_;
  bool buttonDown_ = false;
  Platform::AnyTaskHandle autoscrollTask_;

  std::optional<Platform::UUID> hoveredId_;
  QPointF lastHoverWindowPoint_;
  Platform::AnyTaskHandle hoverTask_;
  Platform::UI::PanelHandle hoverPanel_;
  Platform::UI::PanelHandle overflowPanel_;

  Platform::ClockRef clock_;
  Platform::DateGenerator now_;
  Platform::AnyTaskHandle nowTask_;
  int nowTicks_ = 0;
  std::optional<Platform::Date> drawnDraftStart_;  // the draft box's column last drawn
  Platform::SharedSubscription draftSubscription_;
  Platform::UI::DropTarget* dropTarget_ = nullptr;
  QScrollBar* verticalModel_ = nullptr;
  bool syncingBar_ = false;
};

}  // namespace Vorna
