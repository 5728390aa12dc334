/*
 * Looks up the settings pages' texts in the string catalogue and makes their labels. settingsLabel
 * shows its text as given, so a key has to go through settingsText first.
 */
#include "app/Sources/Settings/SettingsText.hpp"

#include <QLabel>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Settings/WrappingLabel.hpp"

namespace Vorna {

QString settingsText(const std::string& key) {
  const LocalizedStringKey localized(key);
  return QString::fromStdString(localized.localizedText().value_or(key));
}

std::unique_ptr<QLabel> settingsLabel(const QString& text, bool wraps) {
  std::unique_ptr<QLabel> made = wraps ? std::make_unique<WrappingLabel>(text) : std::make_unique<QLabel>(text);
  made->setAccessibleName(text);
  made->setTextInteractionFlags(Qt::NoTextInteraction);
  return made;
}

}  // namespace Vorna
