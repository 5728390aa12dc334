/*
 * Draws a round colour swatch whose ring shows hover and selection. Hover changes and new props
 * both go through `restyle`, which sends `ring_` towards `ringOpacity()` and refreshes the
 * accessibility state, while painting reads the ring's present value. Taps are passed to `onTap`;
 * the button never changes the selection itself.
 */
#include "app/Sources/Components/ListColorButton.hpp"

#include <QKeyEvent>

#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/HoverTracker.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
constexpr double swatchSide = 24;
constexpr double ringInset = 4;
constexpr double ringWidth = 2;
}  // namespace

ListColorButton::ListColorButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  hover_ = std::make_unique<UI::HoverTracker>(
      *this,
      [this](bool inside) {
        hovering_ = inside;
        // The current transaction is used so that the ring follows the animation given to the
        // tracker below.
        restyle(UI::Transaction::current());
      },
      DesignAnimation::hoverSpring);
  restyle(UI::Transaction::none());
}

ListColorButton::~ListColorButton() = default;

void ListColorButton::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  restyle(tx);
}

double ListColorButton::ringOpacity() const {
  // Hover outranks selection: the ring of a selected swatch drops from 1 to 0.5 under the pointer
  // and returns when it leaves.
  if (hovering_) return 0.5;
  return isSelected() ? 1.0 : 0.0;
}

void ListColorButton::restyle(const UI::Transaction& tx) {
  ring_.set(ringOpacity(), tx);
  UI::Accessibility::set(*this, {.label = QString::fromStdString(props_.color),
                                 .role = QAccessible::Button,
                                 .selected = isSelected()});
  update();
}

QSize ListColorButton::sizeHint() const { return {static_cast<int>(swatchSide), static_cast<int>(swatchSide)}; }

void ListColorButton::activated() {
  // Call a copy: the handler may lead to `setProps`, which would replace `props_.onTap` while it
  // is still running.
  if (auto tap = props_.onTap) tap();
}

void ListColorButton::keyPressEvent(QKeyEvent* event) {
  // Return and the keypad's Enter are handled here; other keys go to the base class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void ListColorButton::paintContent(QPainter& painter) {
  const QRectF frame(QPointF(0, 0), QSizeF(swatchSide, swatchSide));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::qColor(ZelCore::Color::fromHex(props_.color)));
  painter.drawEllipse(frame);
  // A ring faded almost to nothing is not drawn.
  if (const double ring = ring_.value(); ring > 0.001) {
    QPen pen(Theme::white(ring), ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Insetting 24 by 4 gives a circle of radius 8, so the 2-point ring covers radii 7 to 9.
    painter.drawEllipse(frame.adjusted(ringInset, ringInset, -ringInset, -ringInset));
  }
  if (hasFocus()) {
    painter.setPen(QPen(color(ZelCore::DesignColor::customAccentHalf()), ringWidth));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen width, the focus ring covers radii 10 to 12 and ends at the swatch's
    // edge, clear of the inner ring.
    painter.drawEllipse(frame.adjusted(1, 1, -1, -1));
  }
}

}  // namespace Vorna
