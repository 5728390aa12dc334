// What the week canvas paints: day columns, separators and hour lines, the boxes of the visible
// frames, the previews of a drag, a creation and a drop, the event editor's draft, the now line.

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/StartupKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna {

namespace {
// Paints the week canvas back to front in document coordinates, with the painter shifted by the
// scroll origin so that layout, hit tests and drawing share one set of numbers. The day and hour
// helpers work from the dirty rectangle and clamp the day columns to the grid. The box step also
// keeps the layout cache current: it lays the visible days out again when the cached range no
// longer serves, then draws the box images with the present selection, hover and drag flags.
// Previews, draft and now line come from interaction state, shared state and the clock, and are
// drawn afresh over the boxes.
constexpr double previewAlpha = 0.2;
constexpr double overlayAlpha = 0.18;
constexpr double outlineWidth = 2;
// The outline's stroke is 2 points wide and centred on its rectangle, so this inset leaves 1 point
// clear between the stroke and the edges of the column and band.
constexpr double bandInset = 2;
constexpr double draftInset = 4;
constexpr double draftFillAlpha = 0.18;
constexpr double draftStrokeAlpha = 0.7;
constexpr double draftDashOn = 5;
constexpr double draftDashOff = 4;
constexpr double nowLineHeight = 2;
constexpr double nowTickWidth = 2;
constexpr double nowTickHeight = 12;
constexpr double nowRadius = 1;
constexpr double overflowTextInset = 2;
// Compared with the calendar's weekday component, which counts from 1 for Sunday to 7 for
// Saturday, whatever day the week starts on.
constexpr int sunday = 1;
constexpr int saturday = 7;

// Replaces the colour's opacity rather than scaling it; the colour is taken by value, so the
// caller's stays as it was.
QColor alpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

// Strokes without filling, so a tint painted first stays visible. The pen and brush remain set on
// the painter, which is why callers wrap this in save and restore.
void outline(QPainter& p, const QRectF& r, const QColor& accent) {
  p.setPen(QPen(accent, outlineWidth));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r, ZelCore::Radius::compact, ZelCore::Radius::compact);
}
}  // namespace

void WeekCanvasView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const ZelCore::Appearance appearance = Theme::appearanceOf(this);
  const QPointF origin = scroll_.origin();
  // From here on everything is drawn in document coordinates. The dirty rectangle arrives in
  // widget coordinates and must be shifted the opposite way, or the intersection tests would
  // compare two different spaces.
  p.translate(-origin);
  const QRectF dirty = QRectF(event->rect()).translated(origin);
  drawBackgrounds(p, dirty, appearance);
  drawGrid(p, dirty, appearance);
  // Must come before the check on the frames below, since this call may lay them out again.
  drawBoxes(p, dirty, appearance);
  drawPreviews(p, appearance);
  drawDraft(p, dirty);
  drawNowLine(p);
  // A scheduled task's box is not an event: the flag waits for the first event painted.
  if (!toldEventsDrawn_ && std::ranges::any_of(frames_, [&](const TimedEventFrame& f) {
        return !f.event.isTask && f.frame.intersects(dirty);
      })) {
    toldEventsDrawn_ = true;
    Platform::Shared(SharedKeys::plannerEventsDrawn).set(true);
  }
}

void WeekCanvasView::drawBackgrounds(QPainter& p, const QRectF& dirty, ZelCore::Appearance appearance) const {
  const auto [lower, upper] = CalendarGeometry::visibleDayRange(dirty, config_.constants.dayWidth, minimumVisibleFraction);
  // The range computed from the rectangle knows nothing of the grid's ends, so it is clamped to 0
  // and totalDays - 1. If nothing is left, first exceeds last and the loop does not run.
  const std::int64_t first = std::max<std::int64_t>(lower, 0);
  const std::int64_t last = std::min<std::int64_t>(upper, config_.totalDays - 1);
  const QColor weekday = WeekViewStyle::dayBackground(appearance);
  const QColor weekend = WeekViewStyle::weekendBackground(appearance);
  const double w = config_.constants.dayWidth;
  for (std::int64_t d = first; d <= last; ++d) {
    const int weekdayNumber = config_.calendar.component(Platform::CalendarComponent::weekday, dayStart(d));
    const bool isWeekend = weekdayNumber == sunday || weekdayNumber == saturday;
    p.fillRect(QRectF(static_cast<double>(d) * w, dirty.top(), w, dirty.height()), isWeekend ? weekend : weekday);
  }
}

void WeekCanvasView::drawGrid(QPainter& p, const QRectF& dirty, ZelCore::Appearance appearance) const {
  const CalendarGeometryConstants& c = config_.constants;
  const auto [lower, upper] = CalendarGeometry::visibleDayRange(dirty, c.dayWidth, minimumVisibleFraction);
  const std::int64_t first = std::max<std::int64_t>(lower, 0);
  const std::int64_t last = std::min<std::int64_t>(upper, config_.totalDays - 1);
  if (first > last) return;
  const QColor divider = WeekViewStyle::dayDivider(appearance);
  for (std::int64_t d = first; d <= last; ++d) {
    // The divider straddles the column's left edge: with a day width of 100 and a gutter of 2, day
    // 3 gets x 299 to 301.
    p.fillRect(QRectF(static_cast<double>(d) * c.dayWidth - c.dayGutter / 2, dirty.top(), c.dayGutter, dirty.height()),
               divider);
  }
  const double documentHeight = scroll_.contentSize().height();
  // One line more than the rows, to close the last one, and never more than 25 for 24 hours. A
  // 1440-point document with 60-point rows and no band gives 24 + 1 = 25; a 600-point one gives
  // 11.
  const int count = std::min(static_cast<int>(std::ceil((documentHeight - c.allDayHeight) / c.hourRowHeight)) + 1, 25);
  const QColor hour = WeekViewStyle::hourLine(appearance);
  const QColor half = WeekViewStyle::halfHourLine(appearance);
  for (int j = 0; j < count; ++j) {
    const double y = c.allDayHeight + j * c.hourRowHeight;
    // Skips an hour only when its half-hour line is above the dirty area or its hour line is below
    // it; the extra point allows for the thickness of the lines.
    if (y + c.hourRowHeight / 2 < dirty.top() - 1 || y > dirty.bottom() + 1) continue;
    WeekViewStyle::drawHorizontalLine(p, dirty.left(), dirty.right(), y, hour);
    if (half.alpha() != 0) WeekViewStyle::drawHorizontalLine(p, dirty.left(), dirty.right(), y + c.hourRowHeight / 2, half);
  }
}

// An empty hoveredId_ equals no id, so nothing counts as hovered then. A press that is still only
// a pending drag does not set the dragged flag.
WeekCanvasEventBox::Flags WeekCanvasView::flagsOf(const CalendarEvent& e) const {
  return {.selected = selectedEventIds_.contains(e.id),
          .highlighted = highlightedEventIds_.contains(e.id),
          .hovered = hoveredId_ == e.id,
          .dragged = dragState_ && dragState_->eventId == e.id};
}

void WeekCanvasView::drawBoxes(QPainter& p, const QRectF& dirty, ZelCore::Appearance appearance) {
  if (timedEvents_.empty()) return;
  const auto range = visibleDays();
  if (!range) return;
  if (shouldRebuildTimedFrames(range->first, range->last)) {
    // Recording the range lets later paints compare against it and reuse the frames.
    cachedRange_ = *range;
    rebuild(*range);
  }
  // Boxes land on whole device pixels: an image drawn there is copied, not resampled, and its
  // edges stay as sharp as when it was painted.
  const double dpr = p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
  const QPointF origin = scroll_.origin();
  const auto snapped = [dpr](double v) { return std::round(v * dpr) / dpr; };
  for (const TimedEventFrame& f : frames_) {
    if (!f.frame.intersects(dirty)) continue;
    const QImage& image = boxes_.image(f, {.flags = flagsOf(f.event), .appearance = appearance, .devicePixelRatio = dpr},
                                       config_.timeZone);
    // Rounding is done on the position in the viewport, then the origin is added back to cancel
    // the painter's shift. At a ratio of 2, a local x of 10.3 becomes round(20.6) / 2 = 10.5.
    // Rounding the document position instead would let a fractional scroll origin move the image
    // off the pixels.
    const QPointF local = f.frame.topLeft() - origin;
    p.drawImage(origin + QPointF(snapped(local.x()), snapped(local.y())), image);
  }
  drawOverflow(p, dirty, appearance, dpr);
}

void WeekCanvasView::drawOverflow(QPainter& p, const QRectF& dirty, ZelCore::Appearance appearance, double dpr) {
  if (overflow_.empty()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(customFont(ZelCore::TextStyle::caption, ZelCore::FontWeight::semibold));
  const QColor label = Theme::resolve(ZelCore::DesignColor::neutral(), appearance);
  for (const TimedEventOverflow& o : overflow_) {
    if (!o.frame.intersects(dirty)) continue;
    overflowBodies_.draw(p, o.frame, scroll_.origin(), dpr, appearance);
    // Set after the body is drawn, so the label's colour does not depend on the pen that drawing
    // left behind.
    p.setPen(label);
    p.drawText(o.frame.adjusted(overflowTextInset, overflowTextInset, -overflowTextInset, 0).toRect(), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("+%1").arg(o.events.size()));
  }
  p.restore();
}

void WeekCanvasView::drawPreviews(QPainter& p, ZelCore::Appearance appearance) const {
  const QColor accent = DesignNSColor::accent(appearance);
  const CalendarGeometryConstants& c = config_.constants;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // A drag shows either its timed span or its all-day target, not both. Over a band of height 0
  // neither is drawn.
  if (dragState_ && !dragState_->hoveringAllDayDayIndex) {
    const QRectF r = spanRect(dragState_->proposedStart, dragState_->proposedEnd);
    p.fillRect(r, alpha(accent, previewAlpha));
    outline(p, r, accent);
  }
  if (dragState_ && dragState_->hoveringAllDayDayIndex && c.allDayHeight > 0) {
    const double d = static_cast<double>(*dragState_->hoveringAllDayDayIndex);
    // For day 2 at a width of 100 the outline spans x 202 to 298. The height is held to at least 2
    // points, as a very low band would otherwise give a zero or negative one.
    outline(p,
            QRectF(d * c.dayWidth + bandInset, bandInset, c.dayWidth - 2 * bandInset,
                   std::max(c.allDayHeight - 2 * bandInset, bandInset)),
            accent);
  }
  // A span being created and a task dragged in from outside look alike; either may be absent.
  for (const auto& span : {creationOverlay_, externalOverlay_}) {
    if (!span) continue;
    const QRectF r = spanRect(span->start, span->end);
    p.fillRect(r, alpha(accent, overlayAlpha));
    outline(p, r, accent);
  }
  p.restore();
}

void WeekCanvasView::drawDraft(QPainter& p, const QRectF& dirty) const {
  const std::optional<ZelCore::Event> draft = Platform::Shared(SharedKeys::draftEvent).value();
  if (!draft || draft->isAllDay) return;
  const std::int64_t d = dayIndexOf(draft->startDate);
  if (d < 0 || d >= config_.totalDays) return;
  const CalendarGeometryConstants& c = config_.constants;
  const auto hours = static_cast<float>(draft->endDate.timeIntervalSince(draft->startDate)) / 3600.0F;
  // The height follows the duration, less 2 points: 1.5 hours at 60 points an hour gives 88. A
  // draft that runs past midnight stays in its start's column and extends below the last hour.
  const QRectF r(static_cast<double>(d) * c.dayWidth + draftInset,
                 c.allDayHeight + CalendarGeometry::yForHourMinute(draft->startDate, zoned_, c),
                 c.dayWidth - 2 * draftInset, static_cast<double>(hours) * c.hourRowHeight - 2);
  if (!r.intersects(dirty)) return;
  const QColor blue = Theme::qColor(ZelCore::Color::systemBlue());
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(alpha(blue, draftStrokeAlpha), outlineWidth);
  pen.setDashPattern({draftDashOn / outlineWidth, draftDashOff / outlineWidth});  // Qt counts in pen widths
  p.setPen(pen);
  p.setBrush(alpha(blue, draftFillAlpha));
  p.drawRoundedRect(r, ZelCore::Radius::control, ZelCore::Radius::control);
  p.restore();
}

void WeekCanvasView::drawNowLine(QPainter& p) const {
  const Platform::Date now = now_();
  const std::int64_t d = dayIndexOf(now);
  if (d < 0 || d >= config_.totalDays) return;
  const CalendarGeometryConstants& c = config_.constants;
  // The time of day is read through the calendar in the canvas's zone, so the line agrees with the
  // boxes' wall-clock times.
  const double y = c.allDayHeight + CalendarGeometry::yForHourMinute(now, zoned_, c);
  const double x = static_cast<double>(d) * c.dayWidth;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Resolved for the light appearance whatever the widget's own is, so the line keeps one red.
  p.setBrush(Theme::qColor(ZelCore::DesignColor::red().resolved(ZelCore::Appearance::light)));
  p.drawRoundedRect(QRectF(x, y - nowLineHeight / 2, c.dayWidth, nowLineHeight), nowRadius, nowRadius);
  // Bar and tick are both centred on y: the bar covers y - 1 to y + 1 across the column, the tick
  // y - 6 to y + 6 at its left edge.
  p.drawRoundedRect(QRectF(x, y - nowTickHeight / 2, nowTickWidth, nowTickHeight), nowRadius, nowRadius);
  p.restore();
}

}  // namespace Vorna
