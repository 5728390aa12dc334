#include "app/Sources/DesignSystem/ControlWidget.hpp"

#include <QFontMetricsF>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

ControlWidget::ControlWidget(QWidget* parent) : QWidget(parent) {
  const auto changed = [this](const auto&) {
    textScaleChanged();
    updateGeometry();
    update();
  };
  factor_ = Platform::Shared<double>(ZelCore::fontFactor).observe(changed);
  design_ = Platform::Shared<std::string>(DesignKeys::fontDesign).observe(changed);
}

QFont ControlWidget::font(ZelCore::TextStyle style, std::optional<ZelCore::FontWeight> weight, bool italic) {
  return customFont(style, weight, italic);
}

double textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }
double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

}  // namespace Vorna
