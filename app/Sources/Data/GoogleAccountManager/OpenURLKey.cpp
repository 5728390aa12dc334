#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/Log/Logger.hpp"

namespace Vorna {

OpenURLKey::Value OpenURLKey::liveValue() {
  return [](const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // Only web pages go to the desktop: nothing here may start a program or open a file.
    if (!url.isValid() || url.scheme() != QStringLiteral("https")) {
      Platform::Logger{"OpenURL"}.error("Not a web address: {}", Platform::priv(address));
      return false;
    }
    return QDesktopServices::openUrl(url);
  };
}

}  // namespace Vorna
