/*
 * Draws an icon cell in layers: background fill, focus border, then the symbol. Selection is
 * derived by comparing the two names in the props, and hover is the only state kept beside them.
 * Both change the look at once through a repaint, with no animation. Mouse and keyboard taps end
 * in `activated`, which calls `onTap`.
 */
#include "app/Sources/Components/ListIconButton.hpp"

#include <QKeyEvent>

#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/HoverTracker.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double symbolSide = 16;
}  // namespace

ListIconButton::ListIconButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  hover_ = std::make_unique<UI::HoverTracker>(*this, [this](bool inside) {
    hovering_ = inside;
    update();
  });
  // Goes through `setProps` so that the accessibility label and selected state are set from the
  // start.
  setProps(std::move(props), UI::Transaction::none());
}

ListIconButton::~ListIconButton() = default;

void ListIconButton::setProps(Props props, const UI::Transaction&) {
  props_ = std::move(props);
  // The selected state is a copy, so it has to be set again whenever the props change.
  UI::Accessibility::set(*this, {.label = QString::fromStdString(props_.iconName),
                                 .role = QAccessible::Button,
                                 .selected = isSelected()});
  update();
}

QColor ListIconButton::symbolColor() const { return isSelected() ? Theme::white() : color(DC::gray()); }

QColor ListIconButton::backgroundFill() const {
  // Selection is tested first, so hovering over the selected cell changes nothing.
  if (isSelected()) return color(DC::customAccent());
  if (hovering_) return color(DC::borderHalf());
  return Qt::transparent;
}

QSize ListIconButton::sizeHint() const {
  // With a spacing of 8 the cell is 16 + 2 * 8 = 32 points square.
  const int side = static_cast<int>(symbolSide + 2 * ZelCore::SpacingManager::defaultSpacing);
  return {side, side};
}

void ListIconButton::activated() {
  // Calls a copy, because the handler may lead to `setProps` and so replace the function while it
  // runs.
  if (auto tap = props_.onTap) tap();
}

void ListIconButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void ListIconButton::paintContent(QPainter& painter) {
  const QRectF frame(QPointF(0, 0), QSizeF(sizeHint()));
  const QColor fill = backgroundFill();
  // An idle, unselected cell has a fully transparent fill, so the rectangle is skipped.
  if (fill.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
  }
  if (hasFocus()) {
    // Drawn after the fill, which would otherwise cover it, and before the symbol.
    FocusBorder::paint(painter, frame.adjusted(1, 1, -1, -1));
  }
  // Taking the spacing off each side again leaves a square of `symbolSide` for the symbol, since
  // `frame` comes from `sizeHint()`.
  ZelIcon::paint(painter, props_.iconName, frame.adjusted(ZelCore::SpacingManager::defaultSpacing, ZelCore::SpacingManager::defaultSpacing, -ZelCore::SpacingManager::defaultSpacing, -ZelCore::SpacingManager::defaultSpacing),
                 symbolColor());
}

}  // namespace Vorna
