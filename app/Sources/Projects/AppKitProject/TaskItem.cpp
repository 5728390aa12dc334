/*
 * Paints an accent tint over a rounded row. The selection flag flips at once while the tint's
 * opacity eases towards its target, and painting reads the tint alone.
 */
#include "app/Sources/Projects/AppKitProject/TaskItem.hpp"

#include <QPainter>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace UI = Platform::UI;

TaskItem::TaskItem() = default;

void TaskItem::setSelected(bool selected) {
  selected_ = selected;
  tint_.set(selected ? selectedTintOpacity : 0.0, UI::Transaction{Platform::Animation::easeInOut(selectionSeconds)});
  update();
}

// Clears without a fade, so the next row shown here doesn't begin with the last one's tint dying
// away.
void TaskItem::prepareForReuse() {
  selected_ = false;
  tint_.set(0.0, UI::Transaction::none());
}

void TaskItem::paintEvent(QPaintEvent*) {
  // Tests the tint, not the flag, so a deselected row still paints while fading out.
  if (tint_.value() <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor accent = DesignNSColor::accent(Theme::appearanceOf(this));
  accent.setAlphaF(tint_.value());
  painter.fillPath(UI::Shapes::roundedRect(QRectF(rect()), UI::Shapes::CornerRadii::all(cornerRadius)), accent);
}

}  // namespace Vorna
