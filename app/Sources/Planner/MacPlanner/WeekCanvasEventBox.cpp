/*
 * Lays out and paints one box of the week canvas. layout() fits the title, symbol, time and
 * location into the box and returns them with their rectangles; shapesOf() reduces the item and
 * its state to the colours and opacities of body, bar and checkbox. paintShapes() draws that
 * result and paintMarks() puts the texts on top, so the two must run in this order, as paint()
 * does. Keeping the shapes free of texts lets a cache share their pixels between boxes.
 */
#include "app/Sources/Planner/MacPlanner/WeekCanvasEventBox.hpp"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"
#include "platform/Base/Text.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace {
constexpr double titleSize = 11;
constexpr double detailSize = 10;
constexpr double checkmarkSize = 10;
// The text areas of an event and of a task (after its checkbox), inside the box.
constexpr QMarginsF eventTextInsets(12, 4, 4, 4);
// The wider left inset clears the checkbox. Top and bottom still add up to 8 as for an event, so
// the text height is the same, one point lower.
constexpr QMarginsF taskTextInsets(24, 5, 4, 3);

// The time of `date` in `zone` as "HH:mm" writes it: the zone's offset at that moment added, then
// floored to the minute. A box's time line is laid out whenever the box is, and a date formatter
// costs more than the rest of that layout.
std::string clockTime(Platform::Date date, const Platform::TimeZone& zone) {
  constexpr double minutesADay = 1440;
  const double minutes = std::floor((date.timeIntervalSince1970() + zone.secondsFromGMT(date)) / 60);
  // Flooring the day count keeps the result within 0 to 1439 before 1970 too. Minute 1561 is day 1
  // and leaves 121, "02:01"; minute -1 is day -1 and leaves 1439, "23:59".
  const auto ofDay = static_cast<int>(minutes - std::floor(minutes / minutesADay) * minutesADay);
  const int hour = ofDay / 60;
  const int minute = ofDay % 60;
  const auto digit = [](int n) { return static_cast<char>('0' + n); };
  return {digit(hour / 10), digit(hour % 10), ':', digit(minute / 10), digit(minute % 10)};
}

// Replaces the colour's own opacity; it does not multiply by it.
QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}
}  // namespace

QFont WeekCanvasEventBox::titleFont() { return Platform::UI::Fonts::make(titleSize, QFont::Medium); }
QFont WeekCanvasEventBox::detailFont() { return Platform::UI::Fonts::make(detailSize, QFont::Normal); }

namespace {
// The fonts a box's texts are laid out and painted in, made once.
struct BoxFonts {
  QFont title = WeekCanvasEventBox::titleFont();
  QFont struckTitle = [] {
    QFont font = WeekCanvasEventBox::titleFont();
    font.setStrikeOut(true);
    return font;
  }();
  QFont detail = WeekCanvasEventBox::detailFont();
};
// Built on the first call and kept until the process ends, so texts are measured and painted with
// the same fonts.
const BoxFonts& boxFonts() {
  static const BoxFonts fonts;
  return fonts;
}
}  // namespace

QRectF WeekCanvasEventBox::checkboxRect(const QRectF& frame) {
  return {frame.left() + checkboxInset, frame.top() + checkboxInset, checkboxSide, checkboxSide};
}
// Grown on all four sides, so a click just beside the drawn square still counts.
QRectF WeekCanvasEventBox::checkboxHitRect(const QRectF& frame) {
  return checkboxRect(frame).adjusted(-checkboxHitMargin, -checkboxHitMargin, checkboxHitMargin, checkboxHitMargin);
}

bool WeekCanvasEventBox::isDeclined(const CalendarEvent& e) {
  return e.selfStatus == ZelCore::ResponseStatus::declined;
}
bool WeekCanvasEventBox::isAwaiting(const CalendarEvent& e) {
  return e.selfStatus == ZelCore::ResponseStatus::needsAction;
}

// For callers without a text cache: the same layout, with nothing kept for the next call.
WeekCanvasEventBox::Texts WeekCanvasEventBox::layout(const TimedEventFrame& f, const Platform::TimeZone& zone) {
  WeekCanvasTextCache fresh;
  return layout(f, zone, fresh);
}

// The rectangles are in the coordinates of `f.frame`, so the texts must be painted with the same
// origin they were laid out for. Lines are added from the top while there is height: title, then
// time, then location.
WeekCanvasEventBox::Texts WeekCanvasEventBox::layout(const TimedEventFrame& f, const Platform::TimeZone& zone,
                                                     WeekCanvasTextCache& texts) {
  const QFont& title = boxFonts().title;
  const QFont& struckTitle = boxFonts().struckTitle;
  const QFont& detail = boxFonts().detail;
  // Metrics and placeholder are computed once, on the first layout. The struck title shares the
  // plain title's height.
  static const QFontMetricsF titleMetrics(title);
  static const QFontMetricsF detailMetrics(detail);
  static const QString placeholder =
      QString::fromStdString(LocalizedStringKey("New Event").localizedText().value_or("New Event"));

  const CalendarEvent& e = f.event;
  Texts t;
  t.textArea = f.frame.marginsRemoved(e.isTask ? taskTextInsets : eventTextInsets);
  const double th = titleMetrics.height();
  double titleX = t.textArea.left();
  double titleWidth = t.textArea.width();
  if (!e.isTask) {
    if (e.isOutOfOffice) {
      t.symbol = "xmark.octagon.fill";
    } else if (e.isFocusTime) {
      t.symbol = "target";
    }
    // A symbol that cannot be found is dropped before it takes any room, so the title keeps the
    // full width. Out of office wins when an item is also focus time.
    if (t.symbol && Platform::UI::Symbols::lookup(*t.symbol)) {
      t.symbolSize = std::clamp(th, minimumSymbol, maximumSymbol);
      titleX += t.symbolSize + lineGap;
      titleWidth -= t.symbolSize + lineGap;
    } else {
      t.symbol.reset();
    }
  }
  t.placeholder = e.title.empty();
  t.struck = isDeclined(e);
  const QString titleText = t.placeholder ? placeholder : QString::fromStdString(e.title);
  // A narrow box can leave less than nothing: an event 10 points wide minus insets of 12 and 4
  // gives -6, which becomes 0. Elision uses the font the title is painted in.
  t.title = texts.elided(titleText, t.struck ? struckTitle : title, std::max(titleWidth, 0.0));
  t.titleRect = QRectF(titleX, t.textArea.top(), std::max(titleWidth, 0.0), th);

  // An item from 22:00 to 02:00 has a first piece reading "22:00-00:00", given enough height; the
  // piece after midnight does not start at the item's start and shows its title alone.
  const bool firstPiece = f.segmentStart == e.start;
  if (firstPiece && f.segmentEnd.timeIntervalSince(f.segmentStart) >= timeLineMinimumSeconds) {
    const double tt = detailMetrics.height();
    if (t.textArea.height() >= th + lineGap + tt) {
      const QString time = QString::fromStdString(clockTime(f.segmentStart, zone) + "-" + clockTime(f.segmentEnd, zone));
      t.time = texts.elided(time, detail, t.textArea.width());
      t.timeRect = QRectF(t.textArea.left(), t.textArea.top() + th + lineGap, t.textArea.width(), tt);
      // Trimmed first, so a location of nothing but spaces or line breaks counts as none.
      const std::string place = e.location ? Platform::Text::trimmingWhitespaceAndNewlines(*e.location) : "";
      const double lt = tt;
      if (!place.empty() && t.textArea.height() >= th + lineGap + tt + lt) {
        t.location = texts.elided(QString::fromStdString(place), detail, t.textArea.width());
        t.locationRect = QRectF(t.textArea.left(), t.timeRect.bottom() + lineGap, t.textArea.width(), lt);
      }
    }
  }
  return t;
}

// The result holds nothing of the title or times, so different items with equal shapes can share
// one painted image.
WeekCanvasEventBox::Shapes WeekCanvasEventBox::shapesOf(const CalendarEvent& e, Flags flags, ZelCore::Appearance appearance) {
  Shapes s;
  s.colour = Theme::qColor(e.color);
  const bool outlined = isDeclined(e) || isAwaiting(e);
  // Selecting a declined or awaiting box fills it, but it still gets no accent bar, because the
  // bar depends on `outlined` and not on `dashed`.
  s.dashed = outlined && !flags.selected;
  if (!s.dashed) {
    // Selected or highlighted outranks hovered, and dragging then scales whichever opacity was
    // chosen.
    s.bodyAlpha = flags.selected || flags.highlighted ? selectedAlpha : flags.hovered ? hoveredAlpha : restingAlpha;
    if (flags.dragged) s.bodyAlpha *= draggedFactor;
  }
  // Accent bar, events only; none on a declined or awaiting box.
  if (!e.isTask && !outlined) s.accentAlpha = flags.dragged ? draggedAccentAlpha : 1.0;
  // A task's checkbox: the accent when done, else an outline in the item's shade.
  if (e.isTask) {
    s.checkbox = Checkbox{.line = e.isDone ? DesignNSColor::accent(appearance) : WeekViewStyle::textShade(e.color, appearance),
                          .done = e.isDone};
  }
  return s;
}

void WeekCanvasEventBox::paintShapes(QPainter& p, const QRectF& box, const Shapes& s, Beneath beneath) {
  p.setRenderHint(QPainter::Antialiasing);
  // 1. Body. One fill covers each pixel once, so over transparent pixels replacing them is blending.
  const QPainter::CompositionMode composition = p.compositionMode();
  // Valid only if the caller's pixels really are transparent; over anything already drawn, this
  // mode would replace it instead of blending.
  if (beneath == Beneath::transparent) p.setCompositionMode(QPainter::CompositionMode_Source);
  if (s.dashed) {
    QPen pen(s.colour, 1);
    // Dash lengths count in pen widths; with a pen of 1 they are plain points.
    pen.setDashPattern({dash, dash});
    pen.setDashOffset(0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, cornerRadius, cornerRadius);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(s.colour, s.bodyAlpha));
    p.drawRoundedRect(box, cornerRadius, cornerRadius);
  }
  // Restored before the bar and checkbox, which lie over the body and have to blend with it.
  p.setCompositionMode(composition);
  // 2. Accent bar.
  if (s.accentAlpha) {
    // The minimum keeps the bar visible in a low box, and centring shares any excess equally above
    // and below.
    const double h = std::max(box.height() - 2 * accentInset, minimumAccentHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(s.colour, *s.accentAlpha));
    p.drawRoundedRect(QRectF(box.left() + accentInset, box.top() + (box.height() - h) / 2, accentWidth, h),
                      accentRadius, accentRadius);
  }
  // 3. A task's checkbox.
  if (s.checkbox) {
    const QRectF check = checkboxRect(box);
    p.setPen(QPen(s.checkbox->line, checkboxLine));
    // A done task's square is filled in its line colour so that the white checkmark stands out.
    if (s.checkbox->done) {
      p.setBrush(s.checkbox->line);
    } else {
      p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(check, checkboxRadius, checkboxRadius);
    if (s.checkbox->done) {
      Platform::UI::Symbols::draw(p, "checkmark", check.adjusted(checkmarkInset, checkmarkInset, -checkmarkInset, -checkmarkInset),
                                  {.size = checkmarkSize, .weight = QFont::Black, .color = Qt::white});
    }
  }
}

void WeekCanvasEventBox::paint(QPainter& p, const TimedEventFrame& f, const Texts& t, Flags flags,
                               ZelCore::Appearance appearance, Beneath beneath) {
  paintShapes(p, f.frame, shapesOf(f.event, flags, appearance), beneath);
  paintMarks(p, f, t, flags, appearance);
}

// Every position comes from `t`; `f` supplies just the item's colour. The body must already be
// painted, since nothing here clears or fills the background.
void WeekCanvasEventBox::paintMarks(QPainter& p, const TimedEventFrame& f, const Texts& t, Flags flags,
                                    ZelCore::Appearance appearance) {
  const QFont& title = boxFonts().title;
  const QFont& struckTitle = boxFonts().struckTitle;
  const QFont& detail = boxFonts().detail;

  const CalendarEvent& e = f.event;
  p.setRenderHint(QPainter::Antialiasing);
  // 4. Texts.
  const QColor shade = WeekViewStyle::textShade(e.color, appearance);
  // White is for the stronger fill of a selected or highlighted box; otherwise the item's shade
  // for this appearance is used.
  const QColor text = flags.selected || flags.highlighted ? QColor(Qt::white) : shade;
  if (t.symbol) {
    const double s = t.symbolSize;
    // Centred on the title line, in the room layout() kept free to the left of the title.
    const QRectF frame(t.textArea.left(), t.textArea.top() + (t.titleRect.height() - s) / 2, s, s);
    Platform::UI::Symbols::draw(p, *t.symbol, frame, {.size = s, .weight = QFont::Medium, .color = text});
  }
  p.setFont(t.struck ? struckTitle : title);
  p.setPen(withAlpha(text, t.placeholder ? placeholderAlpha : 1.0));
  // Static text is placed by its top-left corner, not its baseline, so the rectangle's corner
  // serves directly.
  p.drawStaticText(t.titleRect.topLeft(), t.title);
  if (t.time) {
    p.setFont(detail);
    p.setPen(text);
    p.drawStaticText(t.timeRect.topLeft(), *t.time);
    // Nested because layout() sets a location only below a time line; the detail font is still in
    // force here.
    if (t.location) {
      p.setPen(withAlpha(text, locationAlpha));
      p.drawStaticText(t.locationRect.topLeft(), *t.location);
    }
  }
}

}  // namespace Vorna
