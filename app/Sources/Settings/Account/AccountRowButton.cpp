/*
 * Draws one line of localized text on a bordered background and runs a callback when activated.
 * setProps is the one way in for text, colour and action, for the constructor too; the size hints
 * and paintContent read props_ afresh each time, so it has to request a new layout or a repaint.
 */
#include "app/Sources/Settings/Account/AccountRowButton.hpp"

#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::TextStyle;

AccountRowButton::AccountRowButton(Props props, QWidget* parent) : PaintedButton(ResizableButtonStyle::press(), parent, Keys::spaceAndReturn) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setProps(std::move(props));
}

// The transaction is ignored: changes appear with the next paint, without animation.
void AccountRowButton::setProps(Props props, const Platform::UI::Transaction&) {
  // Compared before the move overwrites the old text. Text is the one prop that affects the size,
  // so a new colour or action leads to a repaint alone.
  const bool resized = props.text != props_.text;
  props_ = std::move(props);
  setAccessibleName(text());
  if (resized) updateGeometry();
  update();
}

QString AccountRowButton::text() const {
  const LocalizedStringKey key(props_.text);
  return QString::fromStdString(key.localizedText().value_or(key.key));
}

QSize AccountRowButton::sizeHint() const {
  const QFont f = customFont(TextStyle::body);
  const double padding = ZelCore::SpacingManager::defaultPadding;
  // The height is one text line plus the padding: a line of 20 gives 20 + 2 × 14 = 48.
  return {static_cast<int>(2 * padding + textWidth(f, text())), static_cast<int>(lineHeight(f) + 2 * verticalPadding)};
}

// A minimum width of 0 lets a layout squeeze the row below its text, which paintContent then
// shortens.
QSize AccountRowButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void AccountRowButton::activated() {
  // The copy keeps the function alive if it calls setProps on this row.
  if (auto action = props_.action) action();
}

void AccountRowButton::focusInEvent(QFocusEvent* event) {
  PaintedButton::focusInEvent(event);
  // paintContent draws the focus border from hasFocus(), so gaining or losing focus needs a
  // repaint.
  update();
}

void AccountRowButton::focusOutEvent(QFocusEvent* event) {
  PaintedButton::focusOutEvent(event);
  update();
}

void AccountRowButton::paintContent(QPainter& painter) {
  const QRectF bounds(rect());
  RoundedBackground{.borderColor = DC::border()}.paint(painter, bounds, Theme::appearanceOf(this));
  // Inset by 1 on each side: a 300 × 48 row gets its focus border in 298 × 46.
  if (hasFocus()) FocusBorder::paint(painter, bounds.adjusted(1, 1, -1, -1));
  const double padding = ZelCore::SpacingManager::defaultPadding;
  const QRectF content = bounds.adjusted(padding, 0, -padding, 0);
  painter.setFont(customFont(TextStyle::body));
  painter.setPen(color(props_.textColor));
  painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(content.width())));
}

}  // namespace Vorna
