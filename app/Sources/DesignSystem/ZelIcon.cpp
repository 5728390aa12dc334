/*
 * Draws a named icon centred in a square whose side follows the scaled text style, choosing
 * between the application's artwork and the symbol set. The widget and other painted controls
 * share the same static paint routine, so both make the same choice.
 */
#include "app/Sources/DesignSystem/ZelIcon.hpp"

#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/IconManager.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

ZelIcon::ZelIcon(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QString::fromStdString(props_.imageName));
}

void ZelIcon::setProps(Props props) {
  props_ = std::move(props);
  setAccessibleName(QString::fromStdString(props_.imageName));
  updateGeometry();
  update();
}

double ZelIcon::side() const { return ZelCore::FontSizeManager::scaledSize(props_.style); }
bool ZelIcon::drawsCustomImage() const { return ZelCore::IconManager::isCustomIcon(props_.imageName); }

QSize ZelIcon::sizeHint() const {
  // Rounded up so that a fractional side is not clipped: 16.25 asks for 17 pixels, and painting
  // centres the exact square in them.
  const int s = static_cast<int>(std::ceil(side()));
  return {s, s};
}

void ZelIcon::paint(QPainter& painter, const std::string& name, const QRectF& square, const QColor& color,
                    std::optional<ZelCore::FontWeight> weight) {
  // Custom names win even over a symbol of the same name; another catalogue image is used only
  // when no symbol has its name. The weight affects symbols alone.
  if (ZelCore::IconManager::isCustomIcon(name) || (VornaImages(name).exists() && !Platform::UI::Symbols::lookup(name))) {
    VornaImages(name).draw(painter, square, color);
    return;
  }
  Platform::UI::Symbols::draw(painter, name, square,
                              {.size = square.width(),
                               .weight = qtWeight(weight.value_or(ZelCore::FontWeight::regular)),
                               .color = color});
}

void ZelIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = side();
  const QRectF square((width() - s) / 2, (height() - s) / 2, s, s);
  paint(painter, props_.imageName, square, color(props_.color), props_.symbolWeight);
}

}  // namespace Vorna
