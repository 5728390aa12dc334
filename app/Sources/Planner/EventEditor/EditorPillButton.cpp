#include "app/Sources/Planner/EventEditor/EditorPillButton.hpp"

#include <QKeyEvent>

#include <cmath>

#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;

namespace {
}  // namespace

EditorPillButton::EditorPillButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(text());
}

void EditorPillButton::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  setAccessibleName(text());
  updateGeometry();
  update();
}

QString EditorPillButton::text() const { return QString::fromStdString(props_.title.localizedText().value_or("")); }

QFont EditorPillButton::labelFont() const { return font(props_.textStyle, ZelCore::FontWeight::medium); }

QSize EditorPillButton::sizeHint() const {
  const QFont f = labelFont();
  return {static_cast<int>(std::ceil(textWidth(f, text()) + 2 * props_.horizontalPadding)),
          static_cast<int>(std::ceil(lineHeight(f) + 2 * props_.verticalPadding))};
}

void EditorPillButton::activated() {
  if (auto action = props_.action) action();
}

void EditorPillButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void EditorPillButton::focusInEvent(QFocusEvent* event) {
  PaintedButton::focusInEvent(event);
  update();
}

void EditorPillButton::focusOutEvent(QFocusEvent* event) {
  PaintedButton::focusOutEvent(event);
  update();
}

void EditorPillButton::paintContent(QPainter& painter) {
  RoundedBackground{.backgroundColor = DC::customAccent(), .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::compact}
      .paint(painter, rect(), Theme::appearanceOf(this));
  if (hasFocus()) FocusBorder::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
  painter.setFont(labelFont());
  painter.setPen(Theme::white());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace Vorna
