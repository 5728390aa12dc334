#include "app/Sources/Components/TaskCheckboxButtonView.hpp"

#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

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

namespace {

struct Look {
  bool done = false;
  QColor accent, border, mark;
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

void paintBox(QPainter& painter, const Look& look) {
  const QRectF box(0, 2, 14, 14);  // 2 of top padding
  const auto radii = Shapes::CornerRadii::all(5);
  painter.fillPath(Shapes::roundedRect(box, radii), QColor::fromRgbF(1, 1, 1, 0.00001F));
  if (look.done) {
    painter.fillPath(Shapes::roundedRect(box, radii), look.accent);
    Platform::UI::Symbols::draw(painter, "checkmark", QRectF(box.center() - QPointF(4, 4), QSizeF(8, 8)),
                                {.size = 8, .weight = QFont::Bold, .color = look.mark});
  }
  Shapes::strokeBorder(painter, box.adjusted(0.75, 0.75, -0.75, -0.75).adjusted(-0.625, -0.625, 0.625, 0.625),
                       Shapes::CornerRadii::all(5 - 0.75), {.width = 1.25}, look.border);
}

// A list shows many boxes in few looks: each look is drawn once per pixel ratio and copied after.
QPixmap cachedBox(const Look& look, QSize size, double ratio) {
  const QString key = QStringLiteral("vorna-task-checkbox-%1-%2-%3-%4-%5-%6-%7x%8")
                          .arg(look.done)
                          .arg(static_cast<int>(look.direction))
                          .arg(look.accent.rgba64())
                          .arg(look.border.rgba64())
                          .arg(look.mark.rgba64())
                          .arg(ratio)
                          .arg(size.width())
                          .arg(size.height());
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  pixmap = QPixmap((QSizeF(size) * ratio).toSize());
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(look.direction);
    paintBox(painter, look);
  }
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

}  // namespace

void TaskCheckboxButtonView::paintContent(QPainter& painter) {
  const QColor accent = color(ZelCore::DesignColor::customAccent());
  const Look look{.done = props_.done,
                  .accent = accent,
                  .border = props_.done ? accent : color(props_.color.opacity(0.5)),
                  .mark = props_.done ? color(ZelCore::DesignColor::background()) : QColor(),
                  .direction = painter.layoutDirection()};
  // A copy equals the drawing only when it lands pixel on pixel: faded or scaled while pressed, or
  // on a fractional pixel ratio, the box is drawn.
  const QTransform& t = painter.worldTransform();
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 0;
  const bool onPixels = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                        t.dy() == std::floor(t.dy()) && ratio >= 1 && ratio == std::floor(ratio);
  if (painter.opacity() < 1 || !onPixels) {
    paintBox(painter, look);
    return;
  }
  painter.drawPixmap(QPointF(0, 0), cachedBox(look, size(), ratio));
}

}  // namespace Vorna
