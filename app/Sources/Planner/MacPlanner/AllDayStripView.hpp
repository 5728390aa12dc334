#pragma once

// The band above the week grid's canvas that shows the all-day items of the visible day columns as
// bars, packed into as few rows as possible. A viewport-sized port: it scrolls horizontally with
// the canvas over the grid's scroll model (column i starts at document x = i × dayWidth) and its own
// y is the band's. It lays out only when its visible range or its inputs changed, reports the user's
// presses, drags, menu choices and keys to its delegate, and changes no event itself.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/Sources/Planner/MacPlanner/AllDayEvent.hpp"
#include "app/Sources/Planner/MacPlanner/AllDaySegment.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometryConstants.hpp"
#include "app/Sources/Planner/MacPlanner/DayRange.hpp"
#include "app/Sources/Planner/MacPlanner/PackedAllDayRow.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/UI/ContextMenu.hpp"

namespace Platform::UI {
class ScrollModel;
}

namespace Vorna {

class AllDayStripViewDelegate;

class AllDayStripView final : public QWidget {
  Q_OBJECT
 public:
  // One laid-out bar, in document coordinates, with its title fitted to it.
  struct SegmentFrameCache {
    AllDaySegment segment;
    QRectF frame;
    std::int64_t rowIndex = 0;
    QString elidedTitle;
    bool showsGift = false;
  };
  // The day indices of an item, kept while its dates stay the same.
  struct DaySpanCacheEntry {
    Platform::Date start;
    Platform::Date end;
    std::int64_t startIndex = 0;
    std::int64_t endIndex = 0;
  };
  enum class DragKind { move, resizeLeft, resizeRight };
  struct DragState {
    Platform::UUID eventId = Platform::UUID::zero();
    DragKind kind = DragKind::move;
    QPointF initialPoint;  // document coordinates
    std::int64_t originalStartIndex = 0;
    std::int64_t originalEndIndex = 0;
    std::int64_t proposedStartIndex = 0;
    std::int64_t proposedEndIndex = 0;
    bool operator==(const DragState&) const = default;
  };
  struct EmptyHit {
    std::int64_t dayIndex = 0;
  };
  struct SegmentHit {
    Platform::UUID eventId;
  };
  using ContextHit = std::variant<EmptyHit, SegmentHit>;

  static constexpr double defaultMinimumAllDayHeight = 20;
  static constexpr double defaultAllDayRowHeight = 24;
  static constexpr std::int64_t prefetchedDayPadding = 7;
  static constexpr double dragStartThreshold = 8;
  static constexpr double edgeZoneWidth = 8;

  AllDayStripView(Platform::Calendar calendar, Platform::TimeZone timeZone, Platform::Locale locale, Platform::Date baseDate,
                  CalendarGeometryConstants constants, std::int64_t totalDays, Platform::UI::ScrollModel& scroll,
                  QWidget* parent = nullptr);
  ~AllDayStripView() override;

  // The receiver of the user's actions; it outlives the strip (or clears itself first).
  void setDelegate(AllDayStripViewDelegate* delegate) { delegate_ = delegate; }

  // Each takes effect only when the value differs: the calendar, zone and events drop the day spans,
  // the locale and metrics the layout; the selection redraws; the row height re-frames the bars.
  void setCalendar(Platform::Calendar calendar);
  void setTimeZone(Platform::TimeZone timeZone);
  void setLocale(Platform::Locale locale);
  void setConstants(const CalendarGeometryConstants& constants);
  void setAllDayEvents(std::vector<AllDayEvent> events);
  void setSelectedEventIds(std::set<Platform::UUID> ids);
  void setHighlightedEventIds(std::set<Platform::UUID> ids);
  void setMinimumAllDayHeight(double height);
  void setAllDayRowHeight(double height);
  // While set, editing input is ignored: no menus, keys pass on, presses on bars report nothing.
  void setInspectionModeActive(bool active) { inspectionModeActive_ = active; }
  // The day a drag over the canvas's all-day band would drop on, outlined; none clears it.
  void setDropTargetDay(std::optional<std::int64_t> day);

  const std::vector<AllDayEvent>& allDayEvents() const { return allDayEvents_; }
  const CalendarGeometryConstants& constants() const { return constants_; }
  bool isInspectionModeActive() const { return inspectionModeActive_; }
  std::optional<std::int64_t> dropTargetDay() const { return dropTargetDay_; }

  // Lays out the rows for the columns first … last (inclusive) unless the same range was laid out
  // at the current layout version.
  void layoutRows(std::int64_t first, std::int64_t last);
  // max(minimum height, rows × row height + 8): what the owner sizes the band to.
  double requiredHeight() const;
  // The whole band's size: all columns wide, requiredHeight tall.
  QSizeF contentSize() const;
  QSize sizeHint() const override;

  void invalidateDaySpans();
  void invalidateLayout();

  const std::vector<PackedAllDayRow>& cachedRows() const { return cachedRows_; }
  const std::vector<SegmentFrameCache>& visibleFrames() const { return visibleFrames_; }
  DayRange cachedVisibleRange() const { return cachedVisibleRange_; }
  std::uint64_t layoutVersion() const { return layoutVersion_; }
  // How many layout passes have run (each recomputes rows, frames and elements).
  std::uint64_t layoutPassCount() const { return layoutPasses_; }
  std::size_t cachedDaySpanCount() const { return daySpans_.size(); }
  const std::optional<DragState>& dragState() const { return dragState_; }
  const std::optional<DragState>& pendingDragState() const { return pendingDragState_; }
  const std::optional<ContextHit>& menuHit() const { return menuHit_; }

  // The bar under a document point whose item is interactive (missing or read-only items are
  // transparent), last drawn first.
  const SegmentFrameCache* hitSegment(QPointF documentPoint) const;
  // The column of a document x, clamped to 0 … totalDays − 1.
  std::int64_t dayIndexAt(double documentX) const;
  // The document point of a point in the widget.
  QPointF documentPoint(QPointF local) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  DaySpanCacheEntry daySpan(const AllDayEvent& event);
  std::vector<AllDayEvent> eventsNearRange(std::int64_t start, std::int64_t end);
  void computeSegmentFrames();
  void rebuildAccessibilityChildren();
  std::vector<Platform::UI::MenuItem> menuItems(QPoint local);
  bool canModify(const Platform::UUID& id) const;
  void drawBar(QPainter& painter, const SegmentFrameCache& entry, const QRectF& dirty) const;
  void dragTo(QPointF documentPoint);
  void updateCursor(QPointF local);

  struct AccessibleBar {
    Platform::UUID id;
    QString label;
    QString value;
    QRectF frame;  // document coordinates
  };

  Platform::Calendar calendar_;
  Platform::TimeZone timeZone_;
  Platform::Locale locale_;
  Platform::Date baseDate_;
  CalendarGeometryConstants constants_;
  std::int64_t totalDays_;
  Platform::UI::ScrollModel& scroll_;
  AllDayStripViewDelegate* delegate_ = nullptr;
  double minimumAllDayHeight_ = defaultMinimumAllDayHeight;
  double allDayRowHeight_ = defaultAllDayRowHeight;
  std::vector<AllDayEvent> allDayEvents_;
  std::set<Platform::UUID> selectedEventIds_;
  std::set<Platform::UUID> highlightedEventIds_;
  bool inspectionModeActive_ = false;
  std::vector<PackedAllDayRow> cachedRows_;
  DayRange cachedVisibleRange_;
  std::optional<DayRange> lastComputedVisibleRange_;
  std::uint64_t layoutVersion_ = 0;
  std::optional<std::uint64_t> lastComputedLayoutVersion_;
  std::uint64_t layoutPasses_ = 0;
  std::unordered_map<Platform::UUID, DaySpanCacheEntry> daySpans_;
  std::vector<SegmentFrameCache> visibleFrames_;
  std::vector<AccessibleBar> accessibleBars_;
  std::optional<DragState> dragState_;
  std::optional<DragState> pendingDragState_;
  std::optional<ContextHit> menuHit_;
  std::optional<std::int64_t> dropTargetDay_;
};

}  // namespace Vorna
