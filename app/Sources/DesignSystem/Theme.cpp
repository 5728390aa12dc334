#include "app/Sources/DesignSystem/Theme.hpp"

#include <QVariant>

#include "platform/UI/DesktopSettings.hpp"

namespace Vorna::Theme {

namespace {
constexpr const char* property = "vornaAppearance";
}

ZelCore::Appearance appearanceOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const QVariant v = w->property(property);
    if (v.isValid()) return v.toInt() == 1 ? ZelCore::Appearance::dark : ZelCore::Appearance::light;
  }
  return Platform::UI::DesktopSettings::shared().colorScheme() == Platform::UI::ColorScheme::dark
             ? ZelCore::Appearance::dark
             : ZelCore::Appearance::light;
}

void setAppearance(QWidget& widget, std::optional<ZelCore::Appearance> appearance) {
  widget.setProperty(property, appearance ? QVariant(*appearance == ZelCore::Appearance::dark ? 1 : 0) : QVariant());
  widget.update();
  for (auto* child : widget.findChildren<QWidget*>()) child->update();
}

QColor qColor(const ZelCore::Color& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                          static_cast<float>(c.opacity));
}

}  // namespace Vorna::Theme
