#include "app/Sources/Utils/StartupProbe.hpp"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Sources/Data/Models/AccountKeys.hpp"

namespace Vorna {

StartupProbe::StartupProbe(QWidget& window, Clock::time_point started)
    : started_(started), loaded_(SharedKeys::finishedSwiftDataSync) {
  window.installEventFilter(this);
  watch_ = loaded_.observe([this](const bool& loaded, const std::any&) {
    if (loaded && !localLoad_) {
      localLoad_ = elapsed();
      finishIfDone();
    }
  });
  if (loaded_.value()) localLoad_ = elapsed();
}

StartupProbe::~StartupProbe() = default;

bool StartupProbe::requested() {
  const char* value = std::getenv("VORNA_STARTUP_PROBE");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

double StartupProbe::elapsed() const {
  return std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && !firstFrame_) {
    // Measured once the paint has been handled, so the frame is complete.
    QMetaObject::invokeMethod(this, [this] {
      if (!firstFrame_) {
        firstFrame_ = elapsed();
        finishIfDone();
      }
    }, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

void StartupProbe::finishIfDone() {
  if (!firstFrame_ || !localLoad_) return;
  std::printf("first-frame-ms %.1f\nlocal-load-ms %.1f\n", *firstFrame_, *localLoad_);
  std::fflush(stdout);
  QMetaObject::invokeMethod(qApp, [] { QApplication::quit(); }, Qt::QueuedConnection);
}

}  // namespace Vorna
