/*
 * Shows one web page inside a widget, with the engine brought in through a Qt plugin at run time.
 * The constructor only parses the address; the first show event runs start(), which makes its
 * checks before it loads the plugin. A check that fails leaves its reason in blankReason_, logs it
 * and ends the attempt for that view. Views share one loaded factory, held in process-wide state
 * without a lock, so this belongs on the GUI thread. prepareApplication() has to run before the
 * application object is made, since start() goes no further without that attribute.
 */
#include "platform/WebView/WebView.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QVBoxLayout>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/Log/Logger.hpp"
#include "platform/WebView/WebEngineFactory.hpp"

#ifndef VORNA_WEBENGINE_BUILT_PATH
#define VORNA_WEBENGINE_BUILT_PATH ""
#endif

namespace Platform::UI {

namespace {
const Platform::Logger& log() {
  static const Platform::Logger logger("WebView");
  return logger;
}
// The time-out message in start() spells out 60 s, so change both together.
constexpr std::chrono::milliseconds loadTimeout{60'000};

// A loaded plugin stays loaded (Qt keeps plugin instances for the life of the process); a failed
// load is tried again by the next view, so a plugin installed meanwhile is found.
struct EngineLoader {
  QPluginLoader loader;
  WebEngineFactory* factory = nullptr;
};
EngineLoader& engineLoader() {
  static EngineLoader state;
  return state;
}

// Writes `why` only when it returns null; on success the caller's string is left as it was.
WebEngineFactory* loadEngine(QString& why) {
  auto& state = engineLoader();
  if (state.factory != nullptr) return state.factory;
  const QString path = WebView::pluginPath();
  if (path.isEmpty()) {
    why = QStringLiteral("the web engine plugin is not installed");
    return nullptr;
  }
  state.loader.setFileName(path);
  QObject* instance = state.loader.instance();
  // The cast gives null both for a null instance and for an object that does not declare this
  // interface id, so the message below looks at `instance` to tell them apart.
  state.factory = qobject_cast<WebEngineFactory*>(instance);
  if (state.factory == nullptr) {
    why = instance == nullptr ? QStringLiteral("the web engine plugin did not load: %1").arg(state.loader.errorString())
                              : QStringLiteral("the web engine plugin is not the expected one");
  }
  return state.factory;
}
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
  if (::geteuid() == 0) {
    const char* disable = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Only the exact value "1" counts in the first variable, while the flag may stand anywhere in
    // the second.
    const bool sandboxOff = (disable != nullptr && std::string_view(disable) == "1") ||
                            (flags != nullptr && std::string_view(flags).find("--no-sandbox") != std::string_view::npos);
    if (!sandboxOff) return QStringLiteral("running as root, where the web engine's sandbox cannot start");
  }
  return {};
}

QString WebView::pluginPath() {
  // A non-empty variable wins without an existence check, so a wrong path ends as a load error in
  // loadEngine() and the places below are not tried.
  if (const char* set = std::getenv("VORNA_WEBENGINE_PLUGIN"); set != nullptr && *set != '\0') {
    return QString::fromLocal8Bit(set);
  }
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/VornaWebEngine.so");
  if (QFileInfo::exists(beside)) return beside;
  const QString built = QString::fromUtf8(VORNA_WEBENGINE_BUILT_PATH);
  if (!built.isEmpty() && QFileInfo::exists(built)) return built;
  return {};
}

bool WebView::engineLoaded() { return engineLoader().factory != nullptr; }

void WebView::prepareApplication() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

WebView::WebView(const QString& address, QWidget* parent) : QWidget(parent), requested_(parse(address)) {
  auto* layout = new QVBoxLayout(this);  // owned by the view
  layout->setContentsMargins(0, 0, 0, 0);
  if (!requested_) blankReason_ = QStringLiteral("the address does not parse as a URL");
}

WebView::~WebView() = default;

void WebView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!tried_) start();
}

void WebView::start() {
  // Set before the checks, so a view left blank does not try again when it is hidden and shown
  // once more.
  tried_ = true;
  if (!requested_) {
    log().info("blank web view: {}", Platform::pub(blankReason_.toStdString()));
    return;
  }
  if (blankReason_ = unavailableReason(); !blankReason_.isEmpty()) {
    log().notice("blank web view: {}", Platform::pub(blankReason_.toStdString()));
    return;
  }
  if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
    // Without the shared context the engine fails to start and takes the program down with it.
    blankReason_ = QStringLiteral("the application was made without a shared OpenGL context (WebView::prepareApplication)");
    log().error("blank web view: {}", Platform::pub(blankReason_.toStdString()));
    return;
  }
  WebEngineFactory* factory = loadEngine(blankReason_);
  if (factory == nullptr) {
    log().error("blank web view: {}", Platform::pub(blankReason_.toStdString()));
    return;
  }
  // The callback captures nothing, so it does not depend on this view's lifetime; a finished load
  // is not logged.
  engine_ = factory->makeView(*this, *requested_, loadTimeout, [](WebEngineFactory::LoadResult result) {
    if (result == WebEngineFactory::LoadResult::failed) log().info("the web page did not load");
    if (result == WebEngineFactory::LoadResult::timedOut) log().info("the web page did not load within 60 s");
  });
  layout()->addWidget(engine_);
}

}  // namespace Platform::UI
