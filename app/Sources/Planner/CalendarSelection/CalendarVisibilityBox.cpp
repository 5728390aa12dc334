#include "app/Sources/Planner/CalendarSelection/CalendarVisibilityBox.hpp"

#include <QImage>

#include <cmath>

#include "core/Sources/Utils/Color.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Symbols.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Vorna {

namespace UI = Platform::UI;
namespace Shapes = Platform::UI::Shapes;

namespace {
constexpr double boxSide = 14;
constexpr double markSide = 8;
constexpr double borderInset = 0.75;
constexpr double borderWidth = 1;
constexpr double markShadowOpacity = 0.35;
constexpr double markShadowRadius = 1;
}  // namespace

CalendarVisibilityBox::CalendarVisibilityBox(Props props, UI::PressStyle pressStyle, QWidget* parent)
    : PaintedButton(pressStyle, parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::TabFocus);
  setProps(std::move(props));
}

void CalendarVisibilityBox::setProps(Props props) {
  props_ = std::move(props);
  UI::Accessibility::set(*this, {.label = QString::fromStdString(Platform::localizedFormat("Show %@", props_.title)),
                                 .role = QAccessible::CheckBox,
                                 .checked = props_.isVisible});
  update();
}

QSize CalendarVisibilityBox::sizeHint() const { return {static_cast<int>(boxSide), static_cast<int>(boxSide)}; }

void CalendarVisibilityBox::activated() {
  if (props_.action) props_.action();
}

void CalendarVisibilityBox::paintContent(QPainter& painter) {
  const QColor tint = Theme::qColor(ZelCore::Color::fromHex(props_.color));
  const QRectF box(0, 0, boxSide, boxSide);
  // The fill shows the calendar's colour whether or not the calendar shows; only the mark tells.
  painter.fillPath(Shapes::roundedRect(box, Shapes::CornerRadii::all(ZelCore::Radius::small)), tint);
  if (props_.isVisible) {
    const QRectF mark(box.center() - QPointF(markSide / 2, markSide / 2), QSizeF(markSide, markSide));
    const double ratio = devicePixelRatioF();
    QImage shadow = UI::Symbols::pixmap("checkmark", {.size = markSide, .weight = QFont::Bold, .color = Qt::black}, ratio)
                        .toImage();
    if (!shadow.isNull()) {
      // The blur needs room around the mark, or it is cut at the image's edge.
      const int margin = static_cast<int>(std::ceil(markShadowRadius * 3 * ratio));
      QImage padded(shadow.width() + 2 * margin, shadow.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
      padded.fill(Qt::transparent);
      {
        QPainter into(&padded);
        into.drawImage(margin, margin, shadow);
      }
      const QImage blurred = UI::Effects::blurred(padded, markShadowRadius * ratio);
      painter.save();
      painter.setOpacity(painter.opacity() * markShadowOpacity);
      const QRectF target(mark.topLeft() - QPointF(margin / ratio, margin / ratio),
                          QSizeF(blurred.width() / ratio, blurred.height() / ratio));
      painter.drawImage(target, blurred);
      painter.restore();
    }
    UI::Symbols::draw(painter, "checkmark", mark, {.size = markSide, .weight = QFont::Bold, .color = Theme::white()});
  }
  const QRectF inset = box.adjusted(borderInset - borderWidth / 2, borderInset - borderWidth / 2,
                                    -(borderInset - borderWidth / 2), -(borderInset - borderWidth / 2));
  Shapes::strokeBorder(painter, inset, Shapes::CornerRadii::all(ZelCore::Radius::small - (borderInset - borderWidth / 2)),
                       {.width = borderWidth}, tint);
}

}  // namespace Vorna
