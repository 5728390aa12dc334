/*
 * Draws one day from its props and reports a tap; the hover flag is the only state that does not
 * come from the owner. Small predicates compare the day with the selected date, the clock and the
 * displayed range, and the colours, corners and accessibility text are derived from them.
 * describe() has to run after each change of props, as it stores its results in the widget, while
 * painting reads the props afresh.
 */
#include "app/Sources/Components/DaySelectionView.hpp"

#include <QKeyEvent>
#include <QPainterPath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Geometry.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double selectedInset = 2;
constexpr double hoverInset = 1;
constexpr double monthLabelSize = 9;
constexpr double defaultSide = 32;
}  // namespace

DaySelectionView::DaySelectionView(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)) {
  setFocusPolicy(Qt::StrongFocus);
  hover_ = std::make_unique<UI::HoverTracker>(*this, [this](bool inside) {
    hovering_ = inside;
    update();
  });
  describe();
}

DaySelectionView::~DaySelectionView() = default;

// The transaction is unused: a cell changes at once with the next repaint.
void DaySelectionView::setProps(Props props, const UI::Transaction&) {
  props_ = std::move(props);
  describe();
  update();
}

bool DaySelectionView::isSelected() const {
  return props_.calendar.isDateInSameDayAs(props_.daySelection.date, props_.selectedDate);
}
bool DaySelectionView::isToday() const { return props_.calendar.isDateInSameDayAs(props_.daySelection.date, props_.now); }
// A day's date is its start, so today's day counts as past.
bool DaySelectionView::isPast() const { return props_.daySelection.date < props_.now; }
bool DaySelectionView::isStartDay() const {
  return props_.calendar.isDateInSameDayAs(props_.displayStartDate, props_.daySelection.date);
}
bool DaySelectionView::isEndDay() const {
  return props_.calendar.isDateInSameDayAs(props_.displayEndDate, props_.daySelection.date);
}
// Compares moments, with both ends included. If the range starts on 10 March at 15:00, the cell of
// 10 March lies before it at 00:00 and is not inside, which is why isHighlighted() also asks for
// the start and end days.
bool DaySelectionView::isInsideRange() const {
  return props_.displayStartDate <= props_.daySelection.date && props_.daySelection.date <= props_.displayEndDate;
}

bool DaySelectionView::isHighlighted() const {
  return props_.showDisplayHighlight && (isStartDay() || isEndDay() || isInsideRange());
}

// For a range from 10 to 12 March, the 10th is rounded on its leading side only, the 11th on
// neither and the 12th on its trailing side only, so the cells join into one band. A one-day range
// is rounded on both sides.
double DaySelectionView::leadingCornerRadius() const {
  if (isStartDay() || isEndDay()) return isStartDay() ? ZelCore::Radius::compact : 0;
  if (!props_.showDisplayHighlight) return ZelCore::Radius::compact;
  return isInsideRange() ? 0 : ZelCore::Radius::compact;
}

double DaySelectionView::trailingCornerRadius() const {
  if (isStartDay() || isEndDay()) return isEndDay() ? ZelCore::Radius::compact : 0;
  if (!props_.showDisplayHighlight) return ZelCore::Radius::compact;
  return isInsideRange() ? 0 : ZelCore::Radius::compact;
}

// The order matters: a selected day in the past is white, not gray. Today does not get here,
// because it is painted as a star.
QColor DaySelectionView::dayNumberColor() const {
  if (isSelected()) return Theme::white();
  if (isPast()) return color(DC::gray());
  if (props_.isInsideOverlay) return Theme::white();
  return color(DC::neutral());
}

// Unlike the day number, the label is also white on the first day of the range, even if that day
// is past.
QColor DaySelectionView::monthLabelColor() const {
  if (isSelected() || isStartDay()) return Theme::white();
  if (isPast()) return color(DC::gray());
  if (props_.isInsideOverlay) return Theme::white();
  return color(DC::neutral());
}

QColor DaySelectionView::starColor() const { return isSelected() ? Theme::white() : color(DC::neutral()); }

QString DaySelectionView::accessibleDate() const {
  Platform::DateFormatter formatter;
  formatter.setLocale(props_.calendar.locale());
  formatter.setTimeZone(props_.calendar.timeZone());
  formatter.setLocalizedDateFormatFromTemplate("EEEEdMMMMy");
  return QString::fromStdString(formatter.string(props_.daySelection.date));
}

// Puts into words what the cell shows by colour and symbol, for example "Today, Selected", and the
// full date in place of a bare number.
void DaySelectionView::describe() {
  QStringList states;
  if (isToday()) states << QString::fromStdString(Platform::localized("Today"));
  if (isSelected()) states << QString::fromStdString(Platform::localized("Selected"));
  if (props_.disabled) states << QString::fromStdString(Platform::localized("Unavailable"));
  UI::Accessibility::set(*this, {.label = accessibleDate(),
                                 .role = QAccessible::Button,
                                 .description = states.join(QStringLiteral(", ")),
                                 .selected = isSelected()});
  setCursor(props_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QSize DaySelectionView::sizeHint() const { return {static_cast<int>(defaultSide), static_cast<int>(defaultSide)}; }

void DaySelectionView::activated() {
  // `disabled` is a flag in the props, not Qt's enabled state, so clicks and keys still arrive and
  // must be stopped here.
  if (props_.disabled) return;
  // The copy keeps the handler alive: a tap makes the date picker render again, which calls
  // setProps() on its cells and replaces props_.onTap while it is running.
  if (auto tap = props_.onTap) tap();
}

void DaySelectionView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void DaySelectionView::paintContent(QPainter& painter) {
  const QRectF frame(rect());
  // Multiplies rather than sets, so an opacity already on the painter is kept. It applies to
  // everything drawn below.
  if (props_.disabled) painter.setOpacity(painter.opacity() * 0.5);
  // The band: rounded only where the range begins and ends, mirrored right to left.
  if (isHighlighted()) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double left = rtl ? trailingCornerRadius() : leadingCornerRadius();
    const double right = rtl ? leadingCornerRadius() : trailingCornerRadius();
    QPainterPath band;
    // Runs clockwise from the top left, each curve bending around the frame's own corner point.
    // With radius 0 the curve shrinks to that point and leaves a square corner.
    band.moveTo(frame.left() + left, frame.top());
    band.lineTo(frame.right() - right, frame.top());
    band.quadTo(frame.topRight(), QPointF(frame.right(), frame.top() + right));
    band.lineTo(frame.right(), frame.bottom() - right);
    band.quadTo(frame.bottomRight(), QPointF(frame.right() - right, frame.bottom()));
    band.lineTo(frame.left() + left, frame.bottom());
    band.quadTo(frame.bottomLeft(), QPointF(frame.left(), frame.bottom() - left));
    band.lineTo(frame.left(), frame.top() + left);
    band.quadTo(frame.topLeft(), QPointF(frame.left() + left, frame.top()));
    painter.fillPath(band, color(DC::lightGray().opacity(0.25)));
  }
  painter.setPen(Qt::NoPen);
  // Selection wins over hover, and both squares are inset so that a band behind them still shows
  // at the edges.
  if (isSelected()) {
    painter.setBrush(color(DC::customAccent()));
    painter.drawRoundedRect(frame.adjusted(selectedInset, selectedInset, -selectedInset, -selectedInset), ZelCore::Radius::compact,
                            ZelCore::Radius::compact);
  } else if (hovering_ && !props_.disabled) {
    painter.setBrush(color(DC::lightGray().opacity(0.25)));
    painter.drawRoundedRect(frame.adjusted(hoverInset, hoverInset, -hoverInset, -hoverInset), ZelCore::Radius::compact, ZelCore::Radius::compact);
  }
  if (hasFocus()) FocusBorder::paint(painter, frame.adjusted(1, 1, -1, -1));

  const QFont numberFont = font(TextStyle::subheadline, FontWeight::medium);
  QFont monthFont = QWidget::font();
  monthFont.setPointSizeF(monthLabelSize);
  const double numberHeight = lineHeight(numberFont);
  // Without a label the height is 0 and the number is centred alone. With a number height of 16
  // and a label height of 11, the block is 27 high and starts 13.5 above the centre.
  const double monthHeight = props_.daySelection.monthAbbreviation ? lineHeight(monthFont) : 0;
  const double top = frame.center().y() - (numberHeight + monthHeight) / 2;
  if (const auto& month = props_.daySelection.monthAbbreviation) {
    painter.setFont(monthFont);
    painter.setPen(monthLabelColor());
    painter.drawText(QRectF(frame.left(), top, frame.width(), monthHeight), Qt::AlignCenter,
                     QString::fromStdString(*month));
  }
  const QRectF numberRect(frame.left(), top + monthHeight, frame.width(), numberHeight);
  // Today's star replaces the number and takes 0.8 of its height, so a height of 16 gives a side
  // of 12.8.
  if (isToday()) {
    const double side = numberHeight * 0.8;
    UI::Symbols::draw(painter, "star.fill", Platform::UI::centred(numberRect, QSizeF(side, side)),
                      {.size = side, .weight = QFont::Medium, .color = starColor()});
  } else {
    painter.setFont(numberFont);
    painter.setPen(dayNumberColor());
    // Read through the picker's calendar, since the same moment can be the day before in UTC.
    const int day = props_.calendar.component(Platform::CalendarComponent::day, props_.daySelection.date);
    painter.drawText(numberRect, Qt::AlignCenter, QString::number(day));
  }
}

}  // namespace Vorna
