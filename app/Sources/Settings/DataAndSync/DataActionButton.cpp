/*
 * Lays out and paints a one-line button card that stretches across its column and runs a callback
 * when activated. The title drives the size hint, the accessible name and the painted text, so
 * setProps refreshes all three.
 */
#include "app/Sources/Settings/DataAndSync/DataActionButton.hpp"


#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

DataActionButton::DataActionButton(Props props, QWidget* parent) : PaintedButton(ResizableButtonStyle::press(), parent, Keys::spaceAndReturn) {
  // The width grows with the layout, while the height stays at what sizeHint returns.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setProps(std::move(props));
}

void DataActionButton::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  setAccessibleName(QString::fromStdString(props_.title));
  // A new title changes the size hint, whereas a new colour needs only the repaint below.
  updateGeometry();
  update();
}

// The sum is cut to whole pixels: a line height of 17.5 gives 17.5 + 2 * 14 = 45.5, so 45.
QSize DataActionButton::sizeHint() const {
  const QFont f = font(ZelCore::TextStyle::body);
  const double padding = ZelCore::SpacingManager::defaultPadding;
  return {static_cast<int>(2 * padding + textWidth(f, QString::fromStdString(props_.title))),
          static_cast<int>(lineHeight(f) + 2 * verticalPadding)};
}

// A zero minimum width lets a narrow window squeeze the card below its title's width.
QSize DataActionButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void DataActionButton::activated() {
  // Calling an empty std::function would throw, so a button without an action does nothing.
  if (props_.action) props_.action();
}

void DataActionButton::paintContent(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  RoundedBackground{.borderColor = ZelCore::DesignColor::border()}.paint(painter, bounds, Theme::appearanceOf(this));
  // Inset by one pixel on each side to sit within the card's bounds, over the border drawn before
  // it.
  if (hasFocus()) FocusBorder::paint(painter, bounds.adjusted(1, 1, -1, -1));
  const double padding = ZelCore::SpacingManager::defaultPadding;
  painter.setFont(font(ZelCore::TextStyle::body));
  painter.setPen(color(props_.color));
  painter.drawText(bounds.adjusted(padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(props_.title));
}

}  // namespace Vorna
