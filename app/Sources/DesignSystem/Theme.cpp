#include "app/Sources/DesignSystem/Theme.hpp"

#include <QVariant>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/DesktopSettings.hpp"

namespace Vorna::Theme {

namespace {
constexpr const char* property = "vornaAppearance";
constexpr const char* pinProperty = "vornaAppearancePin";

// How many widgets have their appearance pinned. The program's windows pin none, and then a colour
// resolves without visiting the widget's ancestors, as every paint of every control does.
int pinnedCount = 0;

// Counts one pinned widget while it lives and keeps its pin.
class Pin final : public QObject {
 public:
  explicit Pin(QWidget& widget) : QObject(&widget) { ++pinnedCount; }
  ~Pin() override { --pinnedCount; }
};
}  // namespace

ZelCore::Appearance appearanceOf(const QWidget* widget) {
  if (pinnedCount > 0) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
      const QVariant v = w->property(property);
      if (v.isValid()) return v.toInt() == 1 ? ZelCore::Appearance::dark : ZelCore::Appearance::light;
    }
  }
  return Platform::UI::DesktopSettings::shared().colorScheme() == Platform::UI::ColorScheme::dark
             ? ZelCore::Appearance::dark
             : ZelCore::Appearance::light;
}

void setAppearance(QWidget& widget, std::optional<ZelCore::Appearance> appearance) {
  widget.setProperty(property, appearance ? QVariant(*appearance == ZelCore::Appearance::dark ? 1 : 0) : QVariant());
  QObject* pin = widget.property(pinProperty).value<QObject*>();
  if (appearance && pin == nullptr) {
    widget.setProperty(pinProperty, QVariant::fromValue<QObject*>(new Pin(widget)));  // owned by the widget
  } else if (!appearance && pin != nullptr) {
    widget.setProperty(pinProperty, QVariant());
    delete pin;
  }
  // Painted colours are resolved at the next paint; tinted text keeps its colour until told.
  const auto refresh = [](QWidget& shown) {
    if (auto* control = qobject_cast<ControlWidget*>(&shown)) control->refreshTints();
    shown.update();
  };
  refresh(widget);
  for (auto* child : widget.findChildren<QWidget*>()) refresh(*child);
}

QColor qColor(const ZelCore::Color& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                          static_cast<float>(c.opacity));
}

}  // namespace Vorna::Theme
