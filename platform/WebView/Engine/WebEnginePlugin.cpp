/*
 * Starts a page load and races it against a single-shot timer, which each loadStarted rearms.
 * Whichever ends first reports through `done`; the timer, no longer active after a time-out, keeps
 * the loadFinished handler from reporting the same load again.
 */
#include "platform/WebView/Engine/WebEnginePlugin.hpp"

#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

namespace Platform::UI {

QWidget* WebEnginePlugin::makeView(QWidget& parent, const QUrl& url, std::chrono::milliseconds timeout,
                                   std::function<void(LoadResult)> done) {
  auto* view = new QWebEngineView(&parent);  // owned by the host widget
  auto* timer = new QTimer(view);            // owned by the page view
  timer->setSingleShot(true);
  timer->setInterval(timeout);
  QObject::connect(view, &QWebEngineView::loadStarted, timer, qOverload<>(&QTimer::start));
  QObject::connect(view, &QWebEngineView::loadFinished, view, [timer, done](bool ok) {
    if (!timer->isActive()) return;  // stopped by the time-out, already reported
    timer->stop();
    if (done) done(ok ? LoadResult::finished : LoadResult::failed);
  });
  QObject::connect(timer, &QTimer::timeout, view, [view, done] {
    view->stop();
    if (done) done(LoadResult::timedOut);
  });
  view->load(url);
  // Counting starts with the request, so a load that never reaches loadStarted still times out.
  timer->start();
  return view;
}

}  // namespace Platform::UI
