/*
 * Turns all-day events into packed bars over a range of day columns, paints them and reports input
 * to a delegate. Setters drop what they make stale; layoutRows then filters the events, packs them
 * into rows and computes frames in document coordinates. Painting, hit testing and dragging read
 * those frames and shift x by the scroll origin. Invalidating does not lay out by itself: the old
 * bars stay until layoutRows is called again. A press stores a pending drag, enough movement makes
 * it a real one, and release reports the change in whole days.
 */
#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayLayout.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripViewDelegate.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/ScrollModel.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace {

using Component = Platform::Calendar::Component;

// The look of a bar, as this strip alone draws it.
constexpr double barInset = 2;
// Space above the first row; requiredHeight() counts it twice, so the same space is kept below the
// last.
constexpr double rowTop = 4;
// Taken off the row height, not added to it: a 24-point row holds a 20-point bar.
constexpr double rowGap = 4;
constexpr double stripeInset = 2;
constexpr double stripeWidth = 4;
constexpr double birthdayTitleInset = 6;
constexpr double titleVerticalInset = 3;
constexpr double giftSize = 12;
// The gift's 12 points plus a gap of 2 before the title.
constexpr double giftShift = 14;
constexpr double titleFontSize = 11;
// Marker distances are measured inwards from the bar's edge, so the tip at 3 points outwards and
// the base sits at 8.
constexpr double markerTip = 3;
constexpr double markerBase = 8;
constexpr double markerHalfHeight = 4;
constexpr double outlineInset = 2;
constexpr double outlineWidth = 2;
constexpr double selectedOpacity = 1.0;
constexpr double highlightedOpacity = 0.75;
constexpr double restingOpacity = 0.25;
constexpr double previewOpacity = 0.25;
constexpr std::string_view giftSymbol = "gift.fill";

QString stripLocalized(const char* key) { return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key)); }

// Used both to measure the elided titles and to draw them; the two must stay the same or the cut
// text no longer fits its bar.
QFont titleFont() { return Platform::UI::Fonts::make(titleFontSize, QFont::Medium); }

// Scales the alpha the colour already has instead of replacing it: alpha 0.5 at opacity 0.25 gives
// 0.125.
QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
  return c;
}

// The outline of a bar: quarter arcs of radius 6 at a round end, sharp corners at a square one.
QPainterPath barPath(const QRectF& f, AllDayCaps caps) {
  const bool roundLeft = caps.leading == AllDayCapStyle::round;
  const bool roundRight = caps.trailing == AllDayCapStyle::round;
  // Half the width and height cap the radius so that opposite arcs never overlap: a bar 8 wide
  // gets at most 4.
  const double r = std::min({ZelCore::Radius::compact, f.width() / 2, f.height() / 2});
  QPainterPath path;
  path.moveTo(roundLeft ? f.left() + r : f.left(), f.top());
  if (roundRight) {
    path.lineTo(f.right() - r, f.top());
    // Qt counts angles counter-clockwise from three o'clock, so the negative sweeps follow the
    // outline clockwise. This one goes from the top of its circle (90) to the right (0).
    path.arcTo(QRectF(f.right() - 2 * r, f.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(f.right(), f.bottom() - r);
    path.arcTo(QRectF(f.right() - 2 * r, f.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
  } else {
    path.lineTo(f.right(), f.top());
    path.lineTo(f.right(), f.bottom());
  }
  if (roundLeft) {
    path.lineTo(f.left() + r, f.bottom());
    path.arcTo(QRectF(f.left(), f.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(f.left(), f.top() + r);
    path.arcTo(QRectF(f.left(), f.top(), 2 * r, 2 * r), 180, -90);
  } else {
    path.lineTo(f.left(), f.bottom());
  }
  path.closeSubpath();
  return path;
}

// The frame inset for the title, and whether the gift goes at its left (then the text starts after).
QRectF titleRect(const QRectF& frame, bool birthday, bool gift) {
  // The inset is the same on the left and right. With the gift, a birthday's text starts 6 + 14 =
  // 20 points in; the right side stays at 6.
  QRectF r = frame.adjusted(birthday ? birthdayTitleInset : ZelCore::SpacingManager::medium, titleVerticalInset,
                            -(birthday ? birthdayTitleInset : ZelCore::SpacingManager::medium), -titleVerticalInset);
  if (gift) r.adjust(giftShift, 0, 0, 0);
  return r;
}

}  // namespace

// The scroll model is held by reference and read on painting and input, so it must outlive the
// strip. No rows exist until the first layoutRows call.
AllDayStripView::AllDayStripView(Platform::Calendar calendar, Platform::TimeZone timeZone, Platform::Locale locale,
                                 Platform::Date baseDate, CalendarGeometryConstants constants, std::int64_t totalDays,
                                 Platform::UI::ScrollModel& scroll, QWidget* parent)
    : QWidget(parent),
      calendar_(std::move(calendar)),
      timeZone_(std::move(timeZone)),
      locale_(std::move(locale)),
      baseDate_(baseDate),
      constants_(constants),
      totalDays_(totalDays),
      scroll_(scroll) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a button is down, and the cursor could not change
  // on hover.
  setMouseTracking(true);
  connect(&scroll_, &Platform::UI::ScrollModel::moved, this, [this](QPointF from, QPointF to) {
    // The strip does not scroll vertically, so a move in y alone needs no repaint.
    if (from.x() != to.x()) update();
  });
  Platform::UI::Accessibility::set(*this, {.label = stripLocalized("All-day events"), .role = QAccessible::Grouping});
  // Bars are kept in document coordinates and shifted by the current scroll origin on each call,
  // so scrolling needs no rebuild of the list.
  Platform::UI::Accessibility::setElementProvider(*this, [this] {
    std::vector<Platform::UI::PaintedElement> out;
    const double originX = scroll_.origin().x();
    for (const AccessibleBar& bar : accessibleBars_) {
      out.push_back({.label = bar.label,
                     .role = QAccessible::Button,
                     .value = bar.value,
                     .rect = bar.frame.translated(-originX, 0),
                     .actions = {{stripLocalized("Select"), [this, id = bar.id] {
                                    if (!inspectionModeActive_ && delegate_ != nullptr) delegate_->allDayStripDidSelect(id, false);
                                  }}}});
    }
    return out;
  });
  Platform::UI::ContextMenu::attach(*this, [this](QPoint local) { return menuItems(local); });
}

AllDayStripView::~AllDayStripView() = default;

// Inputs ------------------------------------------------------------------------------------------

void AllDayStripView::setCalendar(Platform::Calendar calendar) {
  if (calendar == calendar_) return;
  calendar_ = std::move(calendar);
  // Day indices depend on the calendar, so the cached spans go along with the layout.
  invalidateDaySpans();
}

void AllDayStripView::setTimeZone(Platform::TimeZone timeZone) {
  if (timeZone == timeZone_) return;
  timeZone_ = std::move(timeZone);
  invalidateDaySpans();
}

void AllDayStripView::setLocale(Platform::Locale locale) {
  if (locale == locale_) return;
  locale_ = std::move(locale);
  // Day spans do not depend on the locale and are kept. The layout pass is needed because it
  // rebuilds the accessible date texts.
  invalidateLayout();
}

void AllDayStripView::setConstants(const CalendarGeometryConstants& constants) {
  if (constants == constants_) return;
  constants_ = constants;
  // Frames are multiples of the day width, so they need a new pass; the day spans do not change
  // with it.
  invalidateLayout();
  updateGeometry();
}

void AllDayStripView::setAllDayEvents(std::vector<AllDayEvent> events) {
  if (events == allDayEvents_) return;
  allDayEvents_ = std::move(events);
  invalidateDaySpans();
}

void AllDayStripView::setSelectedEventIds(std::set<Platform::UUID> ids) {
  if (ids == selectedEventIds_) return;
  selectedEventIds_ = std::move(ids);
  // Selection affects colours alone, which drawBar looks up on each paint, so no layout is needed.
  update();
}

void AllDayStripView::setHighlightedEventIds(std::set<Platform::UUID> ids) {
  if (ids == highlightedEventIds_) return;
  highlightedEventIds_ = std::move(ids);
  update();
}

void AllDayStripView::setMinimumAllDayHeight(double height) {
  if (height == minimumAllDayHeight_) return;
  minimumAllDayHeight_ = height;
  // The minimum enters only into requiredHeight(), so the parent layout is told to ask for the
  // size again and the bars stay as they are.
  updateGeometry();
  update();
}

void AllDayStripView::setAllDayRowHeight(double height) {
  if (height == allDayRowHeight_) return;
  allDayRowHeight_ = height;
  // Packing into rows does not depend on the row height, so the cached rows are framed again at
  // once without a layout pass. The accessible bars hold copies of the frames and must follow.
  computeSegmentFrames();
  rebuildAccessibilityChildren();
  updateGeometry();
  update();
}

void AllDayStripView::setDropTargetDay(std::optional<std::int64_t> day) {
  if (day == dropTargetDay_) return;
  dropTargetDay_ = day;
  update();
}

void AllDayStripView::invalidateDaySpans() {
  // Entries are checked against an event's dates but not against the calendar or zone, so a change
  // of either must empty the cache.
  daySpans_.clear();
  invalidateLayout();
}

void AllDayStripView::invalidateLayout() {
  // Raising the version and forgetting the last one computed makes the next layoutRows run even
  // for an unchanged range.
  ++layoutVersion_;
  lastComputedLayoutVersion_.reset();
  update();
}

// Layout ------------------------------------------------------------------------------------------

void AllDayStripView::layoutRows(std::int64_t first, std::int64_t last) {
  const DayRange range{first, last};
  if (lastComputedVisibleRange_ == range && lastComputedLayoutVersion_ == layoutVersion_) return;
  static const Platform::Logger perf("WeekViewPerf");
  const auto interval = perf.beginInterval("planner.allDayStrip.layout");
  ++layoutPasses_;
  cachedVisibleRange_ = range;
  // The parameters are inclusive while the helpers take an exclusive end, hence last + 1: columns
  // 10 to 16 are passed as 10 and 17.
  const std::vector<AllDayEvent> candidates = eventsNearRange(first, last + 1);
  cachedRows_ = AllDayLayout::packRows(candidates, baseDate_, first, last + 1, calendar_);
  computeSegmentFrames();
  rebuildAccessibilityChildren();
  // The number of rows may have changed, and with it the height that sizeHint() gives.
  updateGeometry();
  lastComputedVisibleRange_ = range;
  lastComputedLayoutVersion_ = layoutVersion_;
  update();
}

double AllDayStripView::requiredHeight() const {
  // With the default heights, two rows need 2 × 24 + 8 = 56, while no rows give 8 and the minimum
  // of 20 wins.
  return std::max(minimumAllDayHeight_, static_cast<double>(cachedRows_.size()) * allDayRowHeight_ + 2 * rowTop);
}

QSizeF AllDayStripView::contentSize() const {
  return {static_cast<double>(totalDays_) * constants_.dayWidth, requiredHeight()};
}

// The width is 0 because the strip has no preferred one. The height is rounded up so that a
// fraction does not cut off the last row.
QSize AllDayStripView::sizeHint() const { return {0, static_cast<int>(std::ceil(requiredHeight()))}; }

// Reuses the cached indices if the event's start and end are unchanged; otherwise works them out
// and overwrites the entry for that id.
AllDayStripView::DaySpanCacheEntry AllDayStripView::daySpan(const AllDayEvent& event) {
  if (const auto found = daySpans_.find(event.id);
      found != daySpans_.end() && found->second.start == event.start && found->second.end == event.end) {
    return found->second;
  }
  Platform::Calendar zoned = calendar_;
  // Days must begin at midnight in the strip's zone, so a copy of the calendar gets that zone and
  // calendar_ itself stays unchanged.
  zoned.setTimeZone(timeZone_);
  const DaySpanCacheEntry entry{.start = event.start,
                                .end = event.end,
                                .startIndex = CalendarGeometry::dayIndex(zoned.startOfDay(event.start), baseDate_, zoned),
                                .endIndex = CalendarGeometry::dayIndex(zoned.startOfDay(event.end), baseDate_, zoned)};
  daySpans_[event.id] = entry;
  return entry;
}

// Returns the events that touch the range widened by seven days on both sides; the caller passes
// the exact range to the packing. For 10 to 17 the padded range is 3 to 24, and the coarse date
// filter covers days 0 to 27.
std::vector<AllDayEvent> AllDayStripView::eventsNearRange(std::int64_t start, std::int64_t end) {
  std::vector<AllDayEvent> out;
  if (allDayEvents_.empty()) return out;
  // Columns start at 0, so the padding stops there: a start of 2 gives 0, not -5.
  const std::int64_t paddedStart = std::max<std::int64_t>(start - prefetchedDayPadding, 0);
  const std::int64_t paddedEnd = end + prefetchedDayPadding;
  // Before the calendar works out day indices (costly, and a new list starts with none cached),
  // drop what lies days away by plain date comparison: local midnights stay within hours of
  // 24-hour steps from the base date, so a margin of days never drops an item that reaches the range.
  constexpr double coarseMarginDays = 3;
  constexpr double secondsPerDay = 86400;
  const Platform::Date coarseStart =
      baseDate_.addingTimeInterval((static_cast<double>(paddedStart) - coarseMarginDays) * secondsPerDay);
  const Platform::Date coarseEnd =
      baseDate_.addingTimeInterval((static_cast<double>(paddedEnd) + coarseMarginDays) * secondsPerDay);
  for (const AllDayEvent& event : allDayEvents_) {
    // Skipping here comes before daySpan(), so events far away cost two comparisons and add no
    // cache entry.
    if (event.end < coarseStart || event.start > coarseEnd) continue;
    const DaySpanCacheEntry span = daySpan(event);
    // Both ends are exclusive, so an event that ends at index 3 does not reach a padded range that
    // starts at 3.
    if (paddedStart < span.endIndex && span.startIndex < paddedEnd) out.push_back(event);
  }
  return out;
}

// Rebuilds all frames from cachedRows_, which also ends the life of pointers returned by
// hitSegment().
void AllDayStripView::computeSegmentFrames() {
  visibleFrames_.clear();
  const QFontMetricsF metrics(titleFont());
  // Looked up once per pass; without the symbol, birthday titles take the room the gift would have
  // used.
  const bool giftAvailable = Platform::UI::Symbols::lookup(giftSymbol).has_value();
  for (std::size_t r = 0; r < cachedRows_.size(); ++r) {
    for (const AllDaySegment& segment : cachedRows_[r].segments) {
      const double span = static_cast<double>(std::max<std::int64_t>(segment.visibleEndIndex - segment.visibleStartIndex, 1));
      // With a day width of 100, days 3 to 5 in row 1 at the default height give x 302, width 196,
      // top 28 and height 20. Neighbouring bars are thus 4 points apart both ways.
      const QRectF frame(static_cast<double>(segment.visibleStartIndex) * constants_.dayWidth + barInset,
                         static_cast<double>(r) * allDayRowHeight_ + rowTop, span * constants_.dayWidth - 2 * barInset,
                         allDayRowHeight_ - rowGap);
      const bool gift = segment.isBirthday && giftAvailable;
      const QRectF text = titleRect(frame, segment.isBirthday, gift);
      visibleFrames_.push_back({.segment = segment,
                                .frame = frame,
                                .rowIndex = static_cast<std::int64_t>(r),
                                .elidedTitle = metrics.elidedText(QString::fromStdString(segment.title), Qt::ElideRight,
                                                                  std::max(text.width(), 0.0)),
                                .showsGift = gift});
    }
  }
}

// Copies ids, full titles and frames from visibleFrames_, so it must run after
// computeSegmentFrames(). The value stays empty when either date cannot be formed.
void AllDayStripView::rebuildAccessibilityChildren() {
  accessibleBars_.clear();
  Platform::DateFormatter formatter;
  formatter.setLocale(locale_);
  formatter.setTimeZone(timeZone_);
  formatter.setLocalizedDateFormatFromTemplate("EEE, d MMM");
  for (const SegmentFrameCache& entry : visibleFrames_) {
    const auto first = calendar_.dateByAdding(Component::day, static_cast<int>(entry.segment.trueStartIndex), baseDate_);
    const auto after = calendar_.dateByAdding(Component::day, static_cast<int>(entry.segment.trueEndIndex), baseDate_);
    QString value;
    if (first && after) {
      value = QString::fromStdString(formatter.string(*first)) + QStringLiteral(" \u2013 ") +
              QString::fromStdString(formatter.string(*after));
    }
    accessibleBars_.push_back(
        {.id = entry.segment.eventId, .label = QString::fromStdString(entry.segment.title), .value = value, .frame = entry.frame});
  }
}

// Drawing -----------------------------------------------------------------------------------------

void AllDayStripView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ZelCore::Appearance appearance = Theme::appearanceOf(this);
  const double originX = scroll_.origin().x();
  const QRectF visible(originX, 0, width(), height());
  // Moved into document coordinates so that it can be compared with cells and frames, which are
  // stored that way.
  const QRectF dirty = QRectF(event->rect()).translated(originX, 0);
  // From here on x is a document coordinate, while y is still the widget's own.
  painter.translate(-originX, 0);

  // The background follows the current scroll position, not the laid-out range, so it covers the
  // visible columns even before a new layout.
  DayRange days = CalendarGeometry::visibleDayRange(visible, constants_.dayWidth);
  if (days.clamp(totalDays_)) {
    const QColor background = WeekViewStyle::allDayBackground(appearance);
    for (std::int64_t d = days.first; d <= days.last; ++d) {
      const QRectF cell(static_cast<double>(d) * constants_.dayWidth, visible.top(), constants_.dayWidth, visible.height());
      if (cell.intersects(dirty)) painter.fillRect(cell, background);
    }
  }
  painter.setPen(QPen(WeekViewStyle::dayDivider(appearance), 1));
  for (std::int64_t j = cachedVisibleRange_.first; j <= cachedVisibleRange_.last; ++j) {
    // The line runs in the middle of the gutter before the column: with a day width of 100 and a
    // gutter of 8, column 3 has its line at 296.
    const double x = static_cast<double>(j) * constants_.dayWidth - constants_.dayGutter * 0.5;
    painter.drawLine(QPointF(x, visible.top()), QPointF(x, visible.bottom()));
  }
  for (const SegmentFrameCache& entry : visibleFrames_) {
    if (entry.frame.intersects(dirty)) drawBar(painter, entry, dirty);
  }
  const QColor accent = DesignNSColor::accent(appearance);
  if (dragState_) {
    // The preview borrows its row from the dragged item's bar. If a new layout no longer holds
    // that item, no preview is drawn, though the drag goes on.
    const auto entry = std::ranges::find_if(visibleFrames_, [&](const SegmentFrameCache& e) {
      return e.segment.eventId == dragState_->eventId;
    });
    if (entry != visibleFrames_.end()) {
      const double span = static_cast<double>(std::max<std::int64_t>(dragState_->proposedEndIndex - dragState_->proposedStartIndex, 1));
      const QRectF preview(static_cast<double>(dragState_->proposedStartIndex) * constants_.dayWidth + barInset,
                           entry->frame.top(), span * constants_.dayWidth - 2 * barInset, entry->frame.height());
      painter.fillRect(preview, withOpacity(accent, previewOpacity));
      painter.setPen(QPen(accent, outlineWidth));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(preview, ZelCore::Radius::control, ZelCore::Radius::control);
    }
  }
  if (dropTargetDay_) {
    const QRectF column(static_cast<double>(*dropTargetDay_) * constants_.dayWidth, 0, constants_.dayWidth, height());
    painter.setPen(QPen(accent, outlineWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's edge, so a 2-point line inset by 2 covers points 1 to
    // 3 and stays inside the column.
    painter.drawRoundedRect(column.adjusted(outlineInset, outlineInset, -outlineInset, -outlineInset), ZelCore::Radius::compact,
                            ZelCore::Radius::compact);
  }
  const QColor divider = WeekViewStyle::allDayDivider(appearance);
  // Drawn last so that the top and bottom edges lie over bars, preview and drop outline.
  painter.fillRect(QRectF(dirty.left(), 0, dirty.width(), 1), divider);
  painter.fillRect(QRectF(dirty.left(), height() - 2, dirty.width(), 2), divider);
}

void AllDayStripView::drawBar(QPainter& painter, const SegmentFrameCache& entry, const QRectF&) const {
  const ZelCore::Appearance appearance = Theme::appearanceOf(this);
  const AllDaySegment& s = entry.segment;
  const QRectF& f = entry.frame;
  // The cached range is inclusive, so + 1 turns it into the exclusive end that segments use. It is
  // the range the segments were clipped to, not the current scroll position.
  const AllDayCaps caps = AllDayLayout::capStyles(s, cachedVisibleRange_.first, cachedVisibleRange_.last + 1);
  const QColor color = Theme::qColor(s.color);
  const bool selected = selectedEventIds_.contains(s.eventId);
  const bool highlighted = highlightedEventIds_.contains(s.eventId);
  // Selection wins when an item is both selected and highlighted.
  const double opacity = selected ? selectedOpacity : highlighted ? highlightedOpacity : restingOpacity;
  painter.fillPath(barPath(f, caps), withOpacity(color, opacity));
  // The stripe marks the item's real first day, so a bar cut off at the left has none, and neither
  // has a birthday.
  if (!s.isBirthday && s.trueStartIndex >= s.visibleStartIndex) {
    // A default bar of 20 gives a stripe of 12; very low bars still get 4.
    const double h = std::max(f.height() - 8, 4.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(f.left() + stripeInset, f.center().y() - h / 2, stripeWidth, h), ZelCore::Radius::mark, ZelCore::Radius::mark);
  }
  // Selected and highlighted bars are filled strongly enough for white; resting ones use a shade
  // taken from the item's colour.
  const QColor text = selected || highlighted ? Theme::white() : WeekViewStyle::textShade(s.color, appearance);
  if (caps.showsTitle) {
    // The gift sits at the left of the unshifted rectangle; the text then takes the shifted one,
    // the same that elidedTitle was fitted to.
    QRectF textRect = titleRect(f, s.isBirthday, false);
    if (entry.showsGift) {
      Platform::UI::Symbols::draw(painter, giftSymbol,
                                  QRectF(textRect.left(), textRect.center().y() - giftSize / 2, giftSize, giftSize),
                                  {.size = giftSize, .weight = QFont::Medium, .color = text});
      textRect = titleRect(f, s.isBirthday, true);
    }
    painter.setFont(titleFont());
    painter.setPen(text);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, entry.elidedTitle);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(text);
  const double midY = f.center().y();
  // Days hidden before the visible part are shown by a triangle pointing left, and days after it
  // by one pointing right. An item cut at both ends gets both.
  if (s.trueStartIndex < s.visibleStartIndex) {
    const QPointF left[] = {{f.left() + markerTip, midY}, {f.left() + markerBase, midY - markerHalfHeight},
                            {f.left() + markerBase, midY + markerHalfHeight}};
    painter.drawPolygon(left, 3);
  }
  if (s.visibleEndIndex < s.trueEndIndex) {
    const QPointF right[] = {{f.right() - markerTip, midY}, {f.right() - markerBase, midY - markerHalfHeight},
                             {f.right() - markerBase, midY + markerHalfHeight}};
    painter.drawPolygon(right, 3);
  }
}

// Input -------------------------------------------------------------------------------------------

QPointF AllDayStripView::documentPoint(QPointF local) const { return local + QPointF(scroll_.origin().x(), 0); }

std::int64_t AllDayStripView::dayIndexAt(double documentX) const {
  // The lower bound of 1 keeps a zero day width from dividing by zero. At width 100, x 250 is
  // column 2.
  auto day = static_cast<std::int64_t>(std::floor(documentX / std::max(constants_.dayWidth, 1.0)));
  day = std::min(day, totalDays_ - 1);
  // Applied after the upper limit, so the result is 0 even when there are no days and that limit
  // is -1.
  return std::max<std::int64_t>(day, 0);
}

// The pointer refers into visibleFrames_ and is valid until the frames are next computed.
// Interactivity is looked up in the current event list, so a bar whose event has gone is passed
// over.
const AllDayStripView::SegmentFrameCache* AllDayStripView::hitSegment(QPointF documentPoint) const {
  for (auto it = visibleFrames_.rbegin(); it != visibleFrames_.rend(); ++it) {
    if (!it->frame.contains(documentPoint)) continue;
    const auto event = std::ranges::find_if(allDayEvents_, [&](const AllDayEvent& e) { return e.id == it->segment.eventId; });
    if (event != allDayEvents_.end() && event->isInteractive) return &*it;
  }
  return nullptr;
}

// Without a delegate, bars count as modifiable.
bool AllDayStripView::canModify(const Platform::UUID& id) const { return delegate_ == nullptr || delegate_->canModifyEvent(id); }

namespace {
// The cursor and the press both use these zones, so the resize cursor appears exactly where a
// press would start a resize.
bool inLeftZone(const QRectF& f, QPointF p) {
  return QRectF(f.left(), f.top(), AllDayStripView::edgeZoneWidth, f.height()).contains(p);
}
bool inRightZone(const QRectF& f, QPointF p) {
  return QRectF(f.right() - AllDayStripView::edgeZoneWidth, f.top(), AllDayStripView::edgeZoneWidth, f.height()).contains(p);
}
bool additiveModifiers(Qt::KeyboardModifiers m) { return m.testFlag(Qt::ShiftModifier) || m.testFlag(Qt::ControlModifier); }
}  // namespace

void AllDayStripView::updateCursor(QPointF local) {
  const QPointF p = documentPoint(local);
  const SegmentFrameCache* hit = hitSegment(p);
  if (hit == nullptr) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  const bool resizable = canModify(hit->segment.eventId) && (inLeftZone(hit->frame, p) || inRightZone(hit->frame, p));
  setCursor(resizable ? Qt::SizeHorCursor : Qt::PointingHandCursor);
}

void AllDayStripView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Keys reach the strip only while it has focus, so a press takes it before anything is reported.
  setFocus(Qt::MouseFocusReason);
  const QPointF p = documentPoint(event->position());
  const SegmentFrameCache* hit = hitSegment(p);
  const bool additive = additiveModifiers(event->modifiers());
  if (hit == nullptr) {
    // Empty space reports its day before inspection mode is checked, so this also happens while
    // that mode is on.
    if (delegate_ != nullptr) delegate_->allDayStripDidSelectDay(dayIndexAt(p.x()), additive);
    dragState_.reset();
    pendingDragState_.reset();
    return;
  }
  if (inspectionModeActive_) {
    dragState_.reset();
    pendingDragState_.reset();
    return;
  }
  // Copied because the delegate calls below could lead to a new layout, which would leave hit
  // dangling.
  const AllDaySegment segment = hit->segment;
  const QRectF frame = hit->frame;
  const bool modifiable = canModify(segment.eventId);
  if (additive) {
    // A press with Shift or Control changes the highlight and never starts a drag.
    if (delegate_ != nullptr) delegate_->allDayStripDidHighlight(segment.eventId, true);
    pendingDragState_.reset();
    dragState_.reset();
    return;
  }
  if (delegate_ != nullptr) delegate_->allDayStripDidSelect(segment.eventId, false);
  DragKind kind = DragKind::move;
  // The left edge is tested first, so it wins where the zones overlap: on a bar 12 wide, a press
  // at 6 resizes the left end.
  if (modifiable && inLeftZone(frame, p)) {
    kind = DragKind::resizeLeft;
  } else if (modifiable && inRightZone(frame, p)) {
    kind = DragKind::resizeRight;
  }
  // Held back until the pointer has moved far enough, so a plain click selects without moving. The
  // proposed range starts equal to the original one.
  pendingDragState_ = DragState{.eventId = segment.eventId,
                                .kind = kind,
                                .initialPoint = p,
                                .originalStartIndex = segment.visibleStartIndex,
                                .originalEndIndex = segment.visibleEndIndex,
                                .proposedStartIndex = segment.visibleStartIndex,
                                .proposedEndIndex = segment.visibleEndIndex};
  dragState_.reset();
}

void AllDayStripView::mouseMoveEvent(QMouseEvent* event) {
  // In a move event button() is always NoButton, so the held buttons are read instead.
  if (!event->buttons().testFlag(Qt::LeftButton)) {
    updateCursor(event->position());
    return;
  }
  // Setting inspection mode does not end a drag in progress, so the drag is dropped here or on
  // release.
  if (inspectionModeActive_) {
    dragState_.reset();
    pendingDragState_.reset();
    return;
  }
  dragTo(documentPoint(event->position()));
}

// Starts the drag once the pointer is far enough from the press, then works out the proposed range
// afresh from the press point, so rounding does not add up over many moves.
void AllDayStripView::dragTo(QPointF p) {
  if (!dragState_ && pendingDragState_) {
    // Only horizontal distance counts: 7 points leave the drag pending, 8 start it.
    if (std::abs(p.x() - pendingDragState_->initialPoint.x()) < dragStartThreshold) return;
    dragState_ = std::exchange(pendingDragState_, std::nullopt);
  }
  if (!dragState_) return;
  DragState& d = *dragState_;
  // Rounds to the nearest whole day: at width 100, 49 points give 0, 50 give 1 and -50 give -1.
  // Both points are document coordinates, so scrolling during a drag counts as movement.
  const auto offset = static_cast<std::int64_t>(std::round((p.x() - d.initialPoint.x()) / std::max(constants_.dayWidth, 1.0)));
  switch (d.kind) {
    case DragKind::move:
      d.proposedStartIndex = d.originalStartIndex + offset;
      d.proposedEndIndex = d.originalEndIndex + offset;
      break;
    case DragKind::resizeLeft:
      // Keeps at least one day: for days 3 to 5, an offset of 4 proposes min(7, 4) = 4.
      d.proposedStartIndex = std::min(d.originalStartIndex + offset, d.originalEndIndex - 1);
      break;
    case DragKind::resizeRight:
      // The same limit at the other end: for days 3 to 5, an offset of -4 proposes max(1, 4) = 4.
      d.proposedEndIndex = std::max(d.originalEndIndex + offset, d.originalStartIndex + 1);
      break;
  }
  update();
}

void AllDayStripView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  if (inspectionModeActive_) {
    dragState_.reset();
    pendingDragState_.reset();
    update();
    return;
  }
  // The drag never passed the threshold, so this was a click, already reported on the press.
  if (!dragState_) {
    pendingDragState_.reset();
    return;
  }
  // Taken out before the delegate is called, so the strip is no longer dragging if that call comes
  // back into it.
  const DragState d = *std::exchange(dragState_, std::nullopt);
  pendingDragState_.reset();
  if (delegate_ != nullptr) {
    switch (d.kind) {
      case DragKind::move:
        // Reports a difference, not a position, so days hidden outside the visible part do not
        // matter. A drag brought back to its first column reports 0.
        delegate_->allDayStripDidMove(d.eventId, d.proposedStartIndex - d.originalStartIndex);
        break;
      case DragKind::resizeLeft:
        delegate_->allDayStripDidResizeLeft(d.eventId, d.proposedStartIndex - d.originalStartIndex);
        break;
      case DragKind::resizeRight:
        delegate_->allDayStripDidResizeRight(d.eventId, d.proposedEndIndex - d.originalEndIndex);
        break;
    }
  }
  update();
}

void AllDayStripView::keyPressEvent(QKeyEvent* event) {
  if (inspectionModeActive_) {
    QWidget::keyPressEvent(event);
    return;
  }
  // On macOS, Qt by default reports the Command key as ControlModifier.
  const bool command = event->modifiers().testFlag(Qt::ControlModifier);
  // The keys are the strip's even without a delegate.
  if (command && event->key() == Qt::Key_C) {
    if (delegate_ != nullptr) delegate_->allDayStripDidRequestCopy();
    event->accept();
    return;
  }
  if (command && event->key() == Qt::Key_V) {
    if (delegate_ != nullptr) delegate_->allDayStripDidRequestPaste();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
    if (delegate_ != nullptr) delegate_->allDayStripDidRequestDeleteSelection();
    event->accept();
    return;
  }
  // Without a drag, Escape goes on to the base class, so a parent can still use it.
  if (event->key() == Qt::Key_Escape && (dragState_ || pendingDragState_)) {
    // A drag given up: nothing is reported and the preview goes.
    dragState_.reset();
    pendingDragState_.reset();
    update();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// When the scroll model does not take the wheel, the event stays unaccepted and Qt offers it to
// the parent.
void AllDayStripView::wheelEvent(QWheelEvent* event) { event->setAccepted(scroll_.wheel(*event, Qt::Horizontal)); }

// Records what lies under the pointer in menuHit_ and builds the menu for it. The actions read
// menuHit_ when chosen and then clear it; a new request replaces it.
std::vector<Platform::UI::MenuItem> AllDayStripView::menuItems(QPoint local) {
  if (inspectionModeActive_) {
    menuHit_.reset();
    return {};
  }
  const QPointF p = documentPoint(local);
  auto finish = [this] { menuHit_.reset(); };
  if (const SegmentFrameCache* hit = hitSegment(p)) {
    // Stores the id rather than the pointer, since the frames may be rebuilt while the menu is
    // open.
    menuHit_ = SegmentHit{hit->segment.eventId};
    return {{stripLocalized("Edit"),
             [this, finish] {
               if (const auto* s = menuHit_ ? std::get_if<SegmentHit>(&*menuHit_) : nullptr; s && delegate_ != nullptr) {
                 delegate_->allDayStripDidRequestEdit(s->eventId);
               }
               finish();
             }},
            {stripLocalized("Delete"), [this, finish] {
               if (const auto* s = menuHit_ ? std::get_if<SegmentHit>(&*menuHit_) : nullptr; s && delegate_ != nullptr) {
                 delegate_->allDayStripDidRequestDelete(s->eventId);
               }
               finish();
             }}};
  }
  // Resolved to a column now, so scrolling while the menu is open does not change the day of the
  // new event.
  menuHit_ = EmptyHit{dayIndexAt(p.x())};
  return {{stripLocalized("New all-day event here"), [this, finish] {
             if (const auto* e = menuHit_ ? std::get_if<EmptyHit>(&*menuHit_) : nullptr; e && delegate_ != nullptr) {
               delegate_->allDayStripDidRequestNewEvent(e->dayIndex);
             }
             finish();
           }}};
}

}  // namespace Vorna
