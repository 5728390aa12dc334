#include "app/Sources/Settings/SettingsText.hpp"

#include <QLabel>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

namespace Vorna {

QString settingsText(const std::string& key) {
  const LocalizedStringKey localized(key);
  return QString::fromStdString(localized.localizedText().value_or(key));
}

std::unique_ptr<QLabel> settingsLabel(const QString& text, bool wraps) {
  auto made = std::make_unique<QLabel>(text);
  made->setWordWrap(wraps);
  made->setAccessibleName(text);
  made->setTextInteractionFlags(Qt::NoTextInteraction);
  return made;
}

}  // namespace Vorna
