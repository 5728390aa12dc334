#include "app/Sources/Components/TaskCheckboxButtonView.hpp"

#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace Shapes = Platform::UI::Shapes;

TaskCheckboxButtonView::TaskCheckboxButtonView(Props props, QWidget* parent)
    : PaintedButton({.pressedScale = 0.75, .animation = Platform::Animation::easeOut(0.2)}, parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setProps(std::move(props));
}

void TaskCheckboxButtonView::setProps(Props props, const Platform::UI::Transaction&) {
  // A change of done would also give a haptic tick on a trackpad where the platform has one; a
  // Linux desktop has no such feedback, so there is none here.
  props_ = std::move(props);
  setAccessibleName(QString::fromStdString(
      Platform::localized(props_.done ? "Mark as incomplete" : "Mark as completed")));
  setAccessibleDescription(QString::fromStdString(Platform::localized(props_.done ? "Completed" : "Not completed")));
  update();
}

void TaskCheckboxButtonView::activated() {
  if (auto action = props_.action) action();
}

void TaskCheckboxButtonView::paintContent(QPainter& painter) {
  const QRectF box(0, 2, 14, 14);  // 2 of top padding
  const auto radii = Shapes::CornerRadii::all(5);
  painter.fillPath(Shapes::roundedRect(box, radii), QColor::fromRgbF(1, 1, 1, 0.00001F));
  const QColor accent = color(ZelCore::DesignColor::customAccent());
  if (props_.done) {
    painter.fillPath(Shapes::roundedRect(box, radii), accent);
    Platform::UI::Symbols::draw(painter, "checkmark", QRectF(box.center() - QPointF(4, 4), QSizeF(8, 8)),
                                {.size = 8, .weight = QFont::Bold, .color = color(ZelCore::DesignColor::background())});
  }
  Shapes::strokeBorder(painter, box.adjusted(0.75, 0.75, -0.75, -0.75).adjusted(-0.625, -0.625, 0.625, 0.625),
                       Shapes::CornerRadii::all(5 - 0.75), {.width = 1.25},
                       props_.done ? accent : color(props_.color.opacity(0.5)));
}

}  // namespace Vorna
