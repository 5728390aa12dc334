#pragma once

// The web engine plugin: makes Qt WebEngine page views for the web view. Built as a module that is
// loaded only when a web page is first shown.

#include <QObject>

#include "platform/WebView/WebEngineFactory.hpp"

namespace Platform::UI {

class WebEnginePlugin final : public QObject, public WebEngineFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID VORNA_WEBENGINE_FACTORY_IID)
  Q_INTERFACES(Platform::UI::WebEngineFactory)
 public:
  QWidget* makeView(QWidget& parent, const QUrl& url, std::chrono::milliseconds timeout,
                    std::function<void(LoadResult)> done) override;
};

}  // namespace Platform::UI
