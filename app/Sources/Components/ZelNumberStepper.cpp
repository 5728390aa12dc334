/*
 * Shows an integer between two round buttons and moves it by a step within its range. Clicks and
 * accessibility actions meet in adjust, which reads the bound value, adds, clamps, writes the
 * result back and passes it to display; refresh takes the same path without adding. display
 * records the old and new numbers and starts the roll that paintEvent draws. A binding without a
 * getter or setter is allowed: shown_ then holds the value.
 */
#include "app/Sources/Components/ZelNumberStepper.hpp"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/StringFormat.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using Platform::UI::Transaction;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double buttonSide = 24, minValueWidth = 24, vPad = 6;
Transaction pressSpring() { return Transaction{Platform::Animation::spring(0.5, 1.0, 0)}; }

QFont valueFont() {
  QFont f = customFont(TextStyle::title3, FontWeight::medium);
  f.setStyleHint(QFont::Monospace);  // digits of one width, so the value does not wobble
  return f;
}
}  // namespace

// The first value is clamped for display but not written back; that waits for the refresh in
// showEvent. Without a getter the start is 0 moved into the range, so 1 for a range of 1 to 10.
ZelNumberStepper::ZelNumberStepper(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), roll_(this, 0.0) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::ArrowCursor);
  shown_ = previous_ = clamped(props_.value.get ? props_.value.get() : 0, props_.range);
  updateAccessibility();
}

void ZelNumberStepper::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  refresh();
}

// With reversed bounds the upper one wins: 5 in a range from 10 to 3 becomes 10, then 3.
// std::clamp would be undefined there.
std::int64_t ZelNumberStepper::clamped(std::int64_t value, Range range) {
  return std::min(std::max(value, range.lower), range.upper);
}

std::int64_t ZelNumberStepper::adding(std::int64_t value, std::int64_t amount, Range range) {
  // A sum beyond the 64-bit range saturates before the clamp, so it lands on a bound.
  std::int64_t sum = 0;
  if (__builtin_add_overflow(value, amount, &sum)) {
    sum = amount > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return clamped(sum, range);
}

// A step that only partly fits still counts: at 8 in 0 to 10 with step 5, plus is live and lands
// on 10, after which it is dead.
bool ZelNumberStepper::isLive(Side side) const {
  return side == Side::minus ? props_.range.lower < shown_ : shown_ < props_.range.upper;
}

// A bound 15 in a range of 0 to 10 is set to 10 and shown as 10. The setter must not call refresh
// directly: as the write happens each time, the two would call each other without end.
void ZelNumberStepper::refresh() {
  const std::int64_t current = props_.value.get ? props_.value.get() : shown_;
  const std::int64_t inside = clamped(current, props_.range);
  if (props_.value.set) props_.value.set(inside);  // written back even when unchanged
  display(inside, Transaction::current());
}

// The roll jumps to 1 and then heads for 0 under tx, so Transaction::none shows the new number at
// once. An equal value does not roll, but the rest is still updated because the props may have
// changed.
void ZelNumberStepper::display(std::int64_t value, const Transaction& tx) {
  if (value != shown_) {
    previous_ = shown_;
    shown_ = value;
    roll_.set(1.0, Transaction::none());
    roll_.set(0.0, tx);
  }
  updateAccessibility();
  updateGeometry();
  update();
}

// Starts from the bound value rather than shown_, so a change the owner made since the last
// refresh is counted.
void ZelNumberStepper::adjust(std::int64_t amount, const Transaction& tx) {
  const std::int64_t current = props_.value.get ? props_.value.get() : shown_;
  const std::int64_t next = adding(current, amount, props_.range);
  if (props_.value.set) props_.value.set(next);
  display(next, tx);
}

void ZelNumberStepper::press(Side side) {
  if (!isLive(side)) return;
  adjust(side == Side::minus ? -props_.step : props_.step, pressSpring());
}

QString ZelNumberStepper::valueText() const { return QString::number(static_cast<long long>(shown_)); }

QString ZelNumberStepper::buttonLabel(Side side) {
  return QString::fromStdString(Platform::localized(side == Side::minus ? "Decrease" : "Increase"));
}

QString ZelNumberStepper::buttonHint() const {
  return QString::fromStdString(
      LocalizedStringKey("Changes the value by %lld.", {props_.step}).localizedText().value_or(""));
}

// The actions skip the isLive check of press; at a bound the clamp leaves the value as it is. They
// read props_.step when run, so a new step applies.
void ZelNumberStepper::updateAccessibility() {
  Platform::UI::Accessibility::set(
      *this, {.label = QString::fromStdString(props_.accessibilityLabel.localizedText().value_or("")),
              .role = QAccessible::SpinBox,
              .value = valueText(),
              .combinesChildren = true,
              .actions = {{Platform::UI::Accessibility::increaseActionName(),
                           [this] { adjust(props_.step, Transaction::none()); }},
                          {Platform::UI::Accessibility::decreaseActionName(),
                           [this] { adjust(-props_.step, Transaction::none()); }}}});
}

QSize ZelNumberStepper::sizeHint() const {
  const QFont f = valueFont();
  const double valueWidth = std::max(minValueWidth, textWidth(f, valueText()));
  const double h = std::max(buttonSide, lineHeight(f)) + 2 * vPad;
  return {static_cast<int>(std::ceil(2 * ZelCore::SpacingManager::medium + 2 * buttonSide + 2 * ZelCore::SpacingManager::medium + valueWidth)), static_cast<int>(std::ceil(h))};
}

// Painting and hit testing share this square. The buttons keep to the outer edges, so extra width
// goes to the value.
QRectF ZelNumberStepper::buttonRect(Side side) const {
  const double y = (height() - buttonSide) / 2;
  return side == Side::minus ? QRectF(ZelCore::SpacingManager::medium, y, buttonSide, buttonSide)
                             : QRectF(width() - ZelCore::SpacingManager::medium - buttonSide, y, buttonSide, buttonSide);
}

void ZelNumberStepper::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  refresh();
}

void ZelNumberStepper::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  for (const Side side : {Side::minus, Side::plus}) {
    if (buttonRect(side).contains(event->position())) press(side);
  }
}

void ZelNumberStepper::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Side side : {Side::minus, Side::plus}) {
    const bool live = isLive(side);
    const QRectF r = buttonRect(side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(live ? DC::borderHalf() : DC::border()));
    painter.drawEllipse(r);
    const double symbol = ZelCore::FontSizeManager::scaledSize(TextStyle::callout);
    Platform::UI::Symbols::draw(painter, side == Side::minus ? "minus" : "plus",
                                QRectF(r.center().x() - symbol / 2, r.center().y() - symbol / 2, symbol, symbol),
                                {.size = symbol, .color = color(live ? DC::neutral() : DC::lightGray())});
  }
  // The digits roll upwards: the new value comes in from below while the old one leaves above.
  const QRectF textRect(buttonRect(Side::minus).right() + ZelCore::SpacingManager::medium, 0,
                        buttonRect(Side::plus).left() - ZelCore::SpacingManager::medium - buttonRect(Side::minus).right() - ZelCore::SpacingManager::medium, height());
  // Set after the buttons are drawn, to keep the rolling digits out of them.
  painter.setClipRect(textRect);
  painter.setFont(valueFont());
  // At height 36 the travel is 21.6. With t at 0.25 the new number is 5.4 below its place at
  // opacity 0.75, and the old one 16.2 above at opacity 0.25.
  const double t = roll_.value();
  const double travel = height() * 0.6;
  painter.setPen(color(DC::neutral()));
  painter.setOpacity(1 - t);
  painter.drawText(textRect.translated(0, t * travel), Qt::AlignCenter, valueText());
  if (t > 0.001) {
    painter.setOpacity(t);
    painter.drawText(textRect.translated(0, -(1 - t) * travel), Qt::AlignCenter, QString::number(static_cast<long long>(previous_)));
  }
}

}  // namespace Vorna
