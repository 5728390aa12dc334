#include "app/Sources/Components/DragDestinationIndicator.hpp"

#include <QPainter>

#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

DragDestinationIndicator::DragDestinationIndicator(Props, QWidget* parent) : ControlWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(2);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DragDestinationIndicator::paintEvent(QPaintEvent*) {
  // The ring overhangs the 2-point bar; a parent that wants it whole leaves 3 points free above
  // and below, as the row spacing of the lists does.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = color(ZelCore::DesignColor::customAccent());
  painter.fillPath(Platform::UI::Shapes::roundedRect(QRectF(0, 0, width(), 2), Platform::UI::Shapes::CornerRadii::all(ZelCore::Radius::compact)),
                   accent);
  painter.setPen(Qt::NoPen);
  painter.setBrush(accent);
  painter.drawEllipse(QRectF(0, -3, 8, 8));
  painter.setBrush(color(ZelCore::DesignColor::sidebarBackground()));
  painter.drawEllipse(QRectF(2, -1, 4, 4));
}

}  // namespace Vorna
