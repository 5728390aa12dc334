/*
 * Lays out and paints one weekday and day number per column, with nothing cached between paints.
 * The layout is made in document coordinates by one method that both painting and the
 * accessibility provider call, each shifting by the scroll origin to reach widget coordinates, so
 * the two agree. Scrolling, the font factor, the setters and the midnight timer change their piece
 * of state and ask for a repaint; the next paint works out the columns, and which of them is
 * today, afresh.
 */
#include "app/Sources/Planner/MacPlanner/WeekHeaderView.hpp"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna {

namespace {

using Component = Platform::Calendar::Component;

// Without a localized text the English form is built by hand, such as "Wednesday, 11 June 2025,
// today".
QString todayLabel(const std::string& date) {
  const LocalizedStringKey key("%@, today", {Platform::FormatArg(date)});
  return QString::fromStdString(key.localizedText().value_or(date + ", today"));
}

}  // namespace

WeekHeaderView::WeekHeaderView(Platform::Calendar calendar, Platform::TimeZone timeZone, Platform::Locale locale,
                               Platform::Date baseDate, CalendarGeometryConstants constants, std::int64_t totalDays,
                               Platform::UI::ScrollModel& scroll, QWidget* parent)
    : QWidget(parent),
      calendar_(std::move(calendar)),
      timeZone_(std::move(timeZone)),
      locale_(std::move(locale)),
      baseDate_(baseDate),
      constants_(constants),
      totalDays_(totalDays),
      scroll_(scroll),
      dependencies_(Platform::DependencyValues::current()),
      fontFactor_(ZelCore::fontFactor) {
  // The header has no vertical extent to scroll, so a purely vertical move of the shared grid
  // needs no repaint.
  connect(&scroll_, &Platform::UI::ScrollModel::moved, this, [this](QPointF from, QPointF to) {
    if (from.x() != to.x()) update();
  });
  // The guarded pointer makes a late notification harmless once the view is gone.
  fontFactorChanged_ = fontFactor_.observe([self = QPointer(this)](double) {
    if (self) self->update();
  });
  // Runs on each request, so the elements follow the current scroll position. The widget rectangle
  // is moved into the document to pick columns and each frame is moved back: with dayWidth 100 and
  // origin 250, day 3 stands at x = 50.
  Platform::UI::Accessibility::setElementProvider(*this, [this] {
    std::vector<Platform::UI::PaintedElement> out;
    const double originX = scroll_.origin().x();
    for (const Column& c : columns(QRectF(rect()).translated(originX, 0))) {
      const QRectF frame(c.day * constants_.dayWidth - originX, 0, constants_.dayWidth, height());
      out.push_back({.label = c.fullDate, .role = QAccessible::ColumnHeader, .value = {}, .rect = frame, .actions = {}});
    }
    return out;
  });
  // The formatters have no locale, zone or format until this first call.
  updateFormatters();
  scheduleMidnight();
}

// The waiting callback captures this view, so the wait ends with it.
WeekHeaderView::~WeekHeaderView() { midnight_.cancel(); }

void WeekHeaderView::updateFormatters() {
  // Locale and zone go in before the formats, and the formats are set again on every call, so that
  // the localized patterns are made for the present locale and not an earlier one.
  for (auto* f : {&titleFormatter_, &dayFormatter_, &fullFormatter_}) {
    f->setLocale(locale_);
    f->setTimeZone(timeZone_);
  }
  titleFormatter_.setLocalizedDateFormatFromTemplate("EEE");
  dayFormatter_.setLocalizedDateFormatFromTemplate("d");
  fullFormatter_.setDateStyle(Platform::DateFormatter::Style::fullStyle);
  fullFormatter_.setTimeStyle(Platform::DateFormatter::Style::noStyle);
  update();
}

void WeekHeaderView::setCalendar(Platform::Calendar calendar) {
  calendar_ = std::move(calendar);
  update();
}

// The zone decides both the texts and when the day ends, so the midnight wait is started again as
// well.
void WeekHeaderView::setTimeZone(Platform::TimeZone timeZone) {
  timeZone_ = std::move(timeZone);
  updateFormatters();
  scheduleMidnight();
}

void WeekHeaderView::setLocale(Platform::Locale locale) {
  locale_ = std::move(locale);
  updateFormatters();
}

void WeekHeaderView::setConstants(const CalendarGeometryConstants& constants) {
  constants_ = constants;
  update();
}

double WeekHeaderView::scale() const { return fontFactor_.value(); }

// The day's start is taken in the header's zone before counting from the base date; an index
// outside the shown days just matches no column.
std::int64_t WeekHeaderView::todayIndex() const {
  const Platform::Date now = dependencies_.get<Platform::DateKey>()();
  const Platform::Date todayStart = CalendarGeometry::startOfDay(now, calendar_, timeZone_);
  return CalendarGeometry::dayIndex(todayStart, baseDate_, calendar_);
}

// Redraws when the day changes in the header's zone, and waits for the next one.
void WeekHeaderView::scheduleMidnight() {
  // Dropping the earlier wait first keeps a single timer when a zone change calls this while one
  // is pending.
  midnight_.cancel();
  Platform::Calendar zoned = calendar_;
  zoned.setTimeZone(timeZone_);
  const Platform::Date now = dependencies_.get<Platform::DateKey>()();
  // Taking the start of the day again after adding a day matters where a clock change skips
  // midnight and the day begins later. If the calendar gives no date, the wait is 24 hours.
  const Platform::Date next = zoned.dateByAdding(Component::day, 1, zoned.startOfDay(now))
                                  .transform([&](Platform::Date d) { return zoned.startOfDay(d); })
                                  .value_or(now.addingTimeInterval(86400));
  // At least one second, so that a next midnight at or before now cannot make the callback re-arm
  // itself in a tight loop.
  const auto wait = std::chrono::duration_cast<Platform::Duration>(
      std::chrono::duration<double>(std::max(next.timeIntervalSince(now), 1.0)));
  midnight_ = Platform::UI::after(wait, *this, [this] {
    update();
    scheduleMidnight();
  }, dependencies_.get<Platform::ContinuousClockKey>());
}

std::vector<WeekHeaderView::Column> WeekHeaderView::columns(const QRectF& documentRect) const {
  std::vector<Column> out;
  DayRange range = CalendarGeometry::visibleDayRange(documentRect, constants_.dayWidth);
  // No column is left when the rectangle lies wholly outside the days there are, and the result is
  // empty.
  if (!range.clamp(totalDays_)) return out;
  const std::int64_t today = todayIndex();
  const double s = scale();
  const QFontMetricsF titleMetrics(Platform::UI::Fonts::make(baseFontSize * s, QFont::Medium));
  const QFontMetricsF numberMetrics(Platform::UI::Fonts::make(baseFontSize * s, QFont::Medium));
  const QFontMetricsF todayMetrics(Platform::UI::Fonts::make(baseFontSize * s, QFont::Bold));
  const double midY = height() / 2.0;
  for (std::int64_t d = range.first; d <= range.last; ++d) {
    Column c;
    c.day = d;
    c.isToday = d == today;
    const Platform::Date date =
        calendar_.dateByAdding(Component::day, static_cast<int>(d), baseDate_).value_or(baseDate_);
    c.title = QString::fromStdString(titleFormatter_.string(date));
    c.number = QString::fromStdString(dayFormatter_.string(date));
    const std::string full = fullFormatter_.string(date);
    c.fullDate = c.isToday ? todayLabel(full) : QString::fromStdString(full);
    // Today's number is measured in the bold font it is painted with; the regular metrics would
    // put the pair off centre and could clip the digits' box.
    const QFontMetricsF& nm = c.isToday ? todayMetrics : numberMetrics;
    const double tw = titleMetrics.horizontalAdvance(c.title);
    const double th = titleMetrics.height();
    const double nw = nm.horizontalAdvance(c.number);
    const double nh = nm.height();
    // Weekday, gap and number are centred as one group. With dayWidth 100, day 2, widths 24 and 12
    // and a gap of 4, midX is 250, the title starts at 230 and the number at 258, ending at 270.
    const double midX = (d + 0.5) * constants_.dayWidth;
    const double titleX = midX - (tw + titleGap + nw) * 0.5;
    const double numberX = titleX + tw + titleGap;
    c.titleRect = QRectF(titleX, midY - th * 0.5, tw, th);
    c.numberRect = QRectF(numberX, midY - nh * 0.5, nw, nh);
    if (c.isToday) {
      // The larger side sets the diameter, so one and two digits both get a true circle: a number
      // 14 wide and 15 high gives 21, centred on the number.
      const double diameter = std::max(nw, nh) + circlePadding;
      c.circle = QRectF(numberX + nw * 0.5 - diameter / 2, midY - diameter / 2, diameter, diameter);
    }
    out.push_back(std::move(c));
  }
  return out;
}

void WeekHeaderView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ZelCore::Appearance appearance = Theme::appearanceOf(this);
  const double originX = scroll_.origin().x();
  // From here drawing uses document coordinates, as the column rectangles do.
  painter.translate(-originX, 0);
  const double s = scale();
  const QFont titleFont = Platform::UI::Fonts::make(baseFontSize * s, QFont::Medium);
  const QFont todayFont = Platform::UI::Fonts::make(baseFontSize * s, QFont::Bold);
  const QColor secondary = DesignNSColor::secondaryLabel(appearance);
  const QColor red = Theme::resolve(ZelCore::DesignColor::red(), appearance);
  // The exposed area is in widget coordinates and must be shifted before the lookup; only columns
  // in that area are laid out.
  for (const Column& c : columns(QRectF(event->rect()).translated(originX, 0))) {
    if (c.isToday) {
      // The circle is drawn before the number, which would otherwise be covered. The pen is
      // cleared for each circle because the column before it left one set, which would outline the
      // disc.
      painter.setPen(Qt::NoPen);
      painter.setBrush(red);
      painter.drawEllipse(c.circle);
    }
    painter.setFont(titleFont);
    painter.setPen(secondary);
    painter.drawText(c.titleRect, Qt::AlignCenter, c.title);
    painter.setFont(c.isToday ? todayFont : titleFont);
    painter.setPen(c.isToday ? Theme::white() : secondary);
    painter.drawText(c.numberRect, Qt::AlignCenter, c.number);
  }
}

// An event the scroll model does not take is left unaccepted, so Qt passes it on to the parent
// widget.
void WeekHeaderView::wheelEvent(QWheelEvent* event) { event->setAccepted(scroll_.wheel(*event, Qt::Horizontal)); }

}  // namespace Vorna
