/*
 * Embeds one web page in a widget and postpones the costly part until it is needed. The
 * constructor only parses the address and prepares the timer; the first show event runs start(),
 * which checks the environment, builds the engine and begins the load. From there either
 * loadFinished stops the timer or the timer stops the load.
 */
#include "platform/UI/WebView.hpp"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdlib>

#include "platform/Log/Logger.hpp"

namespace Platform::UI {

namespace {
const Platform::Logger& log() {
  static const Platform::Logger logger("WebView");
  return logger;
}
constexpr int loadTimeoutMs = 60'000;
}  // namespace

std::optional<QUrl> WebView::parse(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty() || trimmed != address) return std::nullopt;
  QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.scheme().isEmpty()) return std::nullopt;
  if ((url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && url.host().isEmpty()) {
    return std::nullopt;
  }
  return url;
}

QString WebView::unavailableReason() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    return QStringLiteral("no display (platform \"%1\")").arg(platform);
  }
  // Chromium refuses to run as root with its sandbox on, so one of the two environment switches
  // must be set. The first counts only as exactly "1"; the second may hold other flags as well.
  if (::geteuid() == 0) {
    const char* disable = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const bool sandboxOff = (disable != nullptr && std::string_view(disable) == "1") ||
                            (flags != nullptr && std::string_view(flags).find("--no-sandbox") != std::string_view::npos);
    if (!sandboxOff) return QStringLiteral("running as root, where the web engine's sandbox cannot start");
  }
  return {};
}

WebView::WebView(const QString& address, QWidget* parent) : QWidget(parent), requested_(parse(address)) {
  auto* layout = new QVBoxLayout(this);  // owned by the view
  layout->setContentsMargins(0, 0, 0, 0);
  timeout_.setSingleShot(true);
  timeout_.setInterval(loadTimeoutMs);
  if (!requested_) {
    log().info("blank web view: the address does not parse as a URL");
  }
}

WebView::~WebView() = default;

void WebView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!tried_) start();
}

void WebView::start() {
  // Set before the checks, so a view that stayed blank is not tried again at the next show.
  tried_ = true;
  if (!requested_) return;
  if (const QString why = unavailableReason(); !why.isEmpty()) {
    log().notice("blank web view: {}", Platform::pub(why.toStdString()));
    return;
  }
  auto* engine = new QWebEngineView(this);  // owned by the view
  engine_ = engine;
  layout()->addWidget(engine);
  connect(engine, &QWebEngineView::loadFinished, this, [this](bool ok) {
    timeout_.stop();
    if (!ok) log().info("the web page did not load");
  });
  // With the engine as context object, the connection ends when the engine is destroyed, so the
  // captured pointer is not used after that.
  connect(&timeout_, &QTimer::timeout, engine, [this, engine] {
    engine->stop();
    log().info("the web page did not load within 60 s");
  });
  engine->load(*requested_);
  timeout_.start();
}

}  // namespace Platform::UI
