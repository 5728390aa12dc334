#pragma once

// The seam between the web view and the web engine plugin. The plugin's single object implements
// this; the view asks it for the engine's widget once, when it is first shown.

#include <QtPlugin>

#include <chrono>
#include <functional>

class QUrl;
class QWidget;

namespace Platform::UI {

class WebEngineFactory {
 public:
  // How a load ended, for the host's log (the page itself shows what the engine shows).
  enum class LoadResult { finished, failed, timedOut };

  virtual ~WebEngineFactory() = default;
  // A page view owned by `parent`, already loading `url` with the protocol's default cache policy;
  // a load still running after `timeout` is stopped. `done` runs once per load of the page.
  virtual QWidget* makeView(QWidget& parent, const QUrl& url, std::chrono::milliseconds timeout,
                            std::function<void(LoadResult)> done) = 0;
};

}  // namespace Platform::UI

#define VORNA_WEBENGINE_FACTORY_IID "org.vorna.Platform.UI.WebEngineFactory/1"
Q_DECLARE_INTERFACE(Platform::UI::WebEngineFactory, VORNA_WEBENGINE_FACTORY_IID)
