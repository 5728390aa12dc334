/*
 * Draws a sliding switch and a small text badge. The switch keeps two values: isOn_, the one on
 * show, and externalIsOn_, the last one its owner sent. Clicks and Space go through toggle(),
 * which moves the switch and then reports; setProps moves it only when the owner's value has
 * changed. Both use moveTo(), which starts separate animations for the knob and the track colour,
 * and paintEvent draws their current values.
 */
#include "app/Sources/Components/AnimatedSwitch.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using Platform::UI::Transaction;

namespace {
constexpr double focusInset = 0.5;  // the focus border hugs the track's edge, inside the switch
constexpr double draftBadgeRadius = 24;
Transaction knobSpring() { return Transaction{Platform::Animation::spring(AnimatedSwitch::animationDuration, 0.8, 0)}; }
}  // namespace

// props_ is declared before the other members, so their initialisers can read the value moved into
// it; the parameter has been moved from by then.
AnimatedSwitch::AnimatedSwitch(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      isOn_(props_.isOn),
      externalIsOn_(props_.isOn),
      knob_(this, offset(props_.isOn)),
      track_(this, Qt::transparent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setEnabled(!props_.isDisabled);
  setAccessibleName(QStringLiteral("switch"));
  setAccessibleDescription(isOn_ ? QStringLiteral("on") : QStringLiteral("off"));
  // Set without animation, so a new switch starts in its colour rather than fading in from
  // transparent.
  track_.set(trackColor(), Transaction::none());
  new Platform::UI::HoverTracker(*this, [this](bool inside) {
    hovering_ = inside;
    track_.set(trackColor(), Transaction{DesignAnimation::hoverSpring});
  });
}

void AnimatedSwitch::setProps(Props props, const Transaction&) {
  const bool external = props.isOn;
  const bool restyled = props.isDisabled != props_.isDisabled;
  props_ = std::move(props);
  setEnabled(!props_.isDisabled);
  // Compares with the owner's last value, not the shown one. If the owner sent off and a click
  // turned the switch on, another setProps with off changes nothing, and a later on is recorded
  // without moving the knob again.
  if (external != externalIsOn_) {
    externalIsOn_ = external;
    if (external != isOn_) moveTo(external, knobSpring());
  }
  if (restyled) update();
}

QColor AnimatedSwitch::trackColor() const {
  const auto base = isOn_ ? DC::customAccent() : DC::lightGray();
  return color(hovering_ ? base.opacity(0.75) : base);
}

void AnimatedSwitch::moveTo(bool on, const Transaction& knobTx) {
  // Has to come first, as trackColor() below reads isOn_.
  isOn_ = on;
  setAccessibleDescription(isOn_ ? QStringLiteral("on") : QStringLiteral("off"));
  knob_.set(offset(on), knobTx);
  track_.set(trackColor(), Transaction{Platform::Animation::easeInOut(animationDuration)});
}

void AnimatedSwitch::toggle() {
  if (props_.isDisabled) return;
  // The move comes before the report, so an owner that answers with setProps from inside onSwitch
  // finds isOn_ already at the new value.
  moveTo(!isOn_, knobSpring());
  if (auto onSwitch = props_.onSwitch) onSwitch(isOn_);
}

void AnimatedSwitch::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press even when the pointer has left it, so
  // dragging off before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
}

void AnimatedSwitch::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    toggle();
    event->accept();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

void AnimatedSwitch::focusInEvent(QFocusEvent* event) {
  ControlWidget::focusInEvent(event);
  update();
}

void AnimatedSwitch::focusOutEvent(QFocusEvent* event) {
  ControlWidget::focusOutEvent(event);
  update();
}

void AnimatedSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track((width() - switchWidth) / 2, (height() - switchHeight) / 2, switchWidth, switchHeight);
  painter.save();
  painter.setOpacity(props_.isDisabled ? 0.5 : 1);
  painter.fillPath(Platform::UI::Shapes::roundedRect(track, Platform::UI::Shapes::CornerRadii::all(switchHeight / 2)),
                   track_.value());
  painter.restore();
  if (hasFocus()) FocusBorder::paint(painter, track.adjusted(focusInset, focusInset, -focusInset, -focusInset));
  painter.setPen(Qt::NoPen);
  painter.setBrush(props_.isDisabled ? color(DC::lightGray()) : QColor(Qt::white));
  // In a widget 18 wide, on puts the centre at 9 + 3.5 = 12.5, so the knob spans 8 to 17, one
  // short of the track's end. Off mirrors this, from 1 to 10.
  const QPointF c = track.center() + QPointF(knob_.value(), 0);
  painter.drawEllipse(c, knobSize / 2, knobSize / 2);
}

DraftBadge::DraftBadge(Props, QWidget* parent) : ControlWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QString::fromStdString(Platform::localized("Draft")));
}

QSize DraftBadge::sizeHint() const {
  const QFont f = font(ZelCore::TextStyle::footnote, ZelCore::FontWeight::medium);
  // Leaves 10 on each side of the text and 4 above and below, rounded up so the text isn't cut.
  // The font has to match the one set in paintEvent.
  return {static_cast<int>(std::ceil(textWidth(f, accessibleName()) + 20)), static_cast<int>(std::ceil(lineHeight(f) + 8))};
}

void DraftBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  RoundedBackground{.borderColor = DC::border(), .cornerRadius = draftBadgeRadius}.paint(painter, rect(), Theme::appearanceOf(this));
  painter.setFont(font(ZelCore::TextStyle::footnote, ZelCore::FontWeight::medium));
  painter.setPen(color(DC::gray()));
  painter.drawText(rect(), Qt::AlignCenter, accessibleName());
}

}  // namespace Vorna
