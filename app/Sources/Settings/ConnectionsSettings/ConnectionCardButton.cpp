/*
 * Paints the connect card by hand and works out its size from the title's font. setProps()
 * compares new props with the old ones to ask only for the layout or painting they need, and a
 * press runs the action held in the props.
 */
#include "app/Sources/Settings/ConnectionsSettings/ConnectionCardButton.hpp"

#include <QPainter>

#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::TextStyle;

// The first props go through setProps() as well, compared with the empty ones, so name, enabled
// state and size have a single path.
ConnectionCardButton::ConnectionCardButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent, Keys::spaceAndReturn) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setProps(std::move(props));
}

void ConnectionCardButton::setProps(Props props, const Platform::UI::Transaction&) {
  // The comparisons have to come before the move, which overwrites the old props. Only a new title
  // changes the size; a new action alone needs neither layout nor painting.
  const bool resized = props.title != props_.title;
  const bool restyled = resized || props.image != props_.image || props.imageColor != props_.imageColor ||
                        props.disabled != props_.disabled;
  props_ = std::move(props);
  setAccessibleName(QString::fromStdString(props_.title));
  setEnabled(!props_.disabled);
  if (resized) updateGeometry();
  if (restyled) update();
}

QSize ConnectionCardButton::sizeHint() const {
  const QFont f = font(TextStyle::body);
  const double padding = ZelCore::SpacingManager::defaultPadding;
  // The height is the taller of text line and icon plus 14 above and below: a line of 20 gives 48,
  // a line of 12 gives 16 + 28 = 44.
  return {static_cast<int>(2 * padding + iconSize + iconSpacing + textWidth(f, QString::fromStdString(props_.title))),
          static_cast<int>(std::max(lineHeight(f), iconSize) + 2 * verticalPadding)};
}

// With no minimum width the card can become narrower than its title, which paintContent() then
// cuts with an ellipsis.
QSize ConnectionCardButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ConnectionCardButton::activated() {
  // Runs a copy, as the action may lead to setProps() and replace the stored one while it is still
  // running.
  if (auto action = props_.action) action();
}

void ConnectionCardButton::focusInEvent(QFocusEvent* event) {
  PaintedButton::focusInEvent(event);
  update();
}

void ConnectionCardButton::focusOutEvent(QFocusEvent* event) {
  PaintedButton::focusOutEvent(event);
  update();
}

void ConnectionCardButton::paintContent(QPainter& painter) {
  const QRectF bounds(rect());
  RoundedBackground{.borderColor = DC::border()}.paint(painter, bounds, Theme::appearanceOf(this));
  // Drawn one pixel inside the card, so the ring is not clipped at the widget's edge.
  if (hasFocus()) FocusBorder::paint(painter, bounds.adjusted(1, 1, -1, -1));
  const double padding = ZelCore::SpacingManager::defaultPadding;
  const QRectF content = bounds.adjusted(padding, verticalPadding, -padding, -verticalPadding);
  // Centred on the card's height: in a card 48 high the icon runs from 16 to 32.
  const QRectF icon(content.left(), content.center().y() - iconSize / 2, iconSize, iconSize);
  ZelIcon::paint(painter, props_.image, icon, color(props_.imageColor.value_or(DC::customAccent())), ZelCore::FontWeight::medium);
  painter.setFont(font(TextStyle::body));
  painter.setPen(color(DC::neutral()));
  const QRectF title = content.adjusted(iconSize + iconSpacing, 0, 0, 0);
  painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(QString::fromStdString(props_.title), Qt::ElideRight,
                                                    static_cast<int>(title.width())));
}

}  // namespace Vorna
