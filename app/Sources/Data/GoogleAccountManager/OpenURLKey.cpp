#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "app/Sources/Data/GoogleAccountManager/OpenLink.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {
// The desktop's opener starts at once and only then finds out whether a browser takes the link
// (it may find none): its exit status is the answer, which comes after the click has returned.
bool openThroughDesktop(const QUrl& url, const std::string& address) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty() || QCoreApplication::instance() == nullptr) return QDesktopServices::openUrl(url);
  auto* process = new QProcess(QCoreApplication::instance());  // deletes itself when it has ended
  process->setProgram(opener);
  process->setArguments({url.toString(QUrl::FullyEncoded)});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  const auto failed = [address] {
    Platform::Logger{"OpenURL"}.error("No browser took the link: {}", Platform::priv(address));
    sayLinkCouldNotBeOpened(address);
  };
  QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) failed();
    process->deleteLater();
  });
  process->start();
  if (!process->waitForStarted()) {
    process->deleteLater();
    return false;
  }
  return true;
}
}  // namespace

OpenURLKey::Value OpenURLKey::liveValue() {
  return [](const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // Only web pages go to the desktop: nothing here may start a program or open a file.
    if (!url.isValid() || url.scheme() != QStringLiteral("https")) {
      Platform::Logger{"OpenURL"}.error("Not a web address: {}", Platform::priv(address));
      return false;
    }
    return openThroughDesktop(url, address);
  };
}

}  // namespace Vorna
