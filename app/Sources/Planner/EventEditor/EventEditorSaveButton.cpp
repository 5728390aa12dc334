/*
 * Paints a fixed-size button whose size comes from its title: sizeHint measures the text in the
 * same font that paintContent draws with, so the two must change together. Return and Enter run
 * the props' action through activated, and other keys are left to PaintedButton.
 */
#include "app/Sources/Planner/EventEditor/EventEditorSaveButton.hpp"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

EventEditorSaveButton::EventEditorSaveButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(title());
}

void EventEditorSaveButton::setProps(Props props, const Platform::UI::Transaction&) {
  // Compared before props_ is overwritten. With an unchanged key the new action is still stored,
  // but nothing is measured or repainted.
  const bool retitled = props.title.key != props_.title.key;
  props_ = std::move(props);
  if (retitled) {
    setAccessibleName(title());
    updateGeometry();
    update();
  }
}

QString EventEditorSaveButton::title() const {
  // A key without localized text is shown as it stands.
  return QString::fromStdString(props_.title.localizedText().value_or(props_.title.key));
}

QSize EventEditorSaveButton::sizeHint() const {
  const QFont f = font(TextStyle::callout, FontWeight::semibold);
  // Rounded up so that fractions are not cut off: text 30.2 wide plus 16 of padding gives 47.
  return {static_cast<int>(std::ceil(textWidth(f, title()) + 2 * horizontalPadding)),
          static_cast<int>(std::ceil(lineHeight(f) + 2 * verticalPadding))};
}

void EventEditorSaveButton::activated() {
  if (props_.action) props_.action();
}

void EventEditorSaveButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activated();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void EventEditorSaveButton::paintContent(QPainter& painter) {
  RoundedBackground{.backgroundColor = DC::customAccent(), .borderColor = DC::border(), .cornerRadius = cornerRadius}
      .paint(painter, rect(), Theme::appearanceOf(this));
  painter.setFont(font(TextStyle::callout, FontWeight::semibold));
  painter.setPen(Theme::white());
  painter.drawText(rect(), Qt::AlignCenter, title());
  if (hasFocus()) {
    painter.setPen(QPen(color(DC::customAccentHalf()), 2));
    painter.setBrush(Qt::NoBrush);
    // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the focus ring
    // inside the button.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
  }
}

}  // namespace Vorna
