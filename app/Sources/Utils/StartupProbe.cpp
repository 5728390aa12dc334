/*
 * Times a start of the program, prints the figures and quits the application. The constructor puts
 * an event filter on the window and observers on the shared load flags; each fills an optional
 * time once, counted from started_, and calls finishIfDone. When the times that the mode needs are
 * there, it prints at once, or first runs the idle and settle timers, which end in
 * printOnceSettled.
 */
#include "app/Sources/Utils/StartupProbe.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/StartupKeys.hpp"

namespace Vorna {

namespace {

// The CPU time the whole process (every thread) has used, in milliseconds.
double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The memory the process holds resident now, in megabytes (the second figure of /proc/self/statm,
// in pages).
double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

StartupProbe::StartupProbe(QWidget& window, Clock::time_point started)
    : started_(started),
      loaded_(SharedKeys::finishedSwiftDataSync),
      eventsLoaded_(SharedKeys::finishedLocalEventsLoad),
      eventsDrawn_(SharedKeys::plannerEventsDrawn) {
  const char* mode = std::getenv("VORNA_STARTUP_PROBE");
  events_ = mode != nullptr && std::strcmp(mode, "events") == 0;
  // Text that is not a number reads as 0 and a negative number is raised to 0; either way that
  // measurement is skipped.
  if (const char* idle = std::getenv("VORNA_STARTUP_PROBE_IDLE")) idleSeconds_ = std::max(0, std::atoi(idle));
  if (const char* settle = std::getenv("VORNA_STARTUP_PROBE_SETTLE")) settleSeconds_ = std::max(0, std::atoi(settle));
  window.installEventFilter(this);
  watch(loaded_, watchLoaded_, localLoad_, false);
  if (events_) {
    watch(eventsLoaded_, watchEventsLoaded_, eventsLoad_, false);
    // Set while the grid paints: the frame counts once that paint has been handled.
    watch(eventsDrawn_, watchEventsDrawn_, eventsFrame_, true);
  }
  // Setting this after the watches is soon enough: no timer can start before firstFrame_ is
  // filled, which happens from the event loop.
  idle_.setSingleShot(true);
  settle_.setSingleShot(true);
}

StartupProbe::~StartupProbe() = default;

bool StartupProbe::requested() {
  const char* value = std::getenv("VORNA_STARTUP_PROBE");
  return value != nullptr && (std::strcmp(value, "1") == 0 || std::strcmp(value, "events") == 0);
}

double StartupProbe::elapsed() const {
  return std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
}

// The callbacks keep a reference to `at` after this returns, so it must be a member of the probe
// and not a local.
void StartupProbe::watch(Platform::Shared<bool>& flag, Platform::SharedSubscription& subscription,
                         std::optional<double>& at, bool afterPaint) {
  const auto reached = [this, &at, afterPaint] {
    if (at) return;
    if (!afterPaint) {
      at = elapsed();
      finishIfDone();
      return;
    }
    QMetaObject::invokeMethod(this, [this, &at] {
      // More than one call may be queued before the first runs, so the time is checked again here.
      if (!at) {
        at = elapsed();
        finishIfDone();
      }
    }, Qt::QueuedConnection);
  };
  subscription = flag.observe([reached](const bool& set, const std::any&) {
    if (set) reached();
  });
  // The flag may have been set before the observer was attached.
  if (flag.value()) reached();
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
  if (!firstFrame_ || !localLoad_ || idling_) return;
  if (events_ && (!eventsFrame_ || !eventsLoad_)) return;
  if (idleSeconds_ > 0 || settleSeconds_ > 0) {
    // Untouched from here: whatever the process does now, it does on its own.
    idling_ = true;
    if (idleSeconds_ > 0) {
      const double cpuStarted = processCpuMs();
      const double wallStarted = elapsed();
      connect(&idle_, &QTimer::timeout, this, [this, cpuStarted, wallStarted] {
        // CPU time over wall time, both in milliseconds: 50 ms used in 10000 ms gives 0.5. Threads
        // add up, so several busy ones can exceed 100.
        idleCpuPercent_ = 100 * (processCpuMs() - cpuStarted) / (elapsed() - wallStarted);
        printOnceSettled();
      });
      idle_.start(idleSeconds_ * 1000);
    }
    if (settleSeconds_ > 0) {
      connect(&settle_, &QTimer::timeout, this, [this] {
        settledResidentMB_ = residentMB();
        printOnceSettled();
      });
      settle_.start(settleSeconds_ * 1000);
    }
    return;
  }
  print();
}

void StartupProbe::printOnceSettled() {
  // Both timers run side by side, and the one that ends first returns here. With 10 idle and 30
  // settle seconds, printing waits about 30.
  if ((idleSeconds_ > 0 && !idleCpuPercent_) || (settleSeconds_ > 0 && !settledResidentMB_)) return;
  print();
}

void StartupProbe::print() const {
  // Dereferenced without a check because finishIfDone lets nothing through until these are set.
  std::printf("first-frame-ms %.1f\nlocal-load-ms %.1f\n", *firstFrame_, *localLoad_);
  if (events_) {
    // Reports the later of the two loads: 420 ms local and 300 ms events prints 420.
    std::printf("events-frame-ms %.1f\nevents-load-ms %.1f\n", *eventsFrame_, std::max(*localLoad_, *eventsLoad_));
  }
  if (idleCpuPercent_) std::printf("idle-cpu-percent %.3f\n", *idleCpuPercent_);
  if (settledResidentMB_) std::printf("settled-resident-mb %.1f\n", *settledResidentMB_);
  std::fflush(stdout);
  // Queued, so the handler that led here returns before the application quits.
  QMetaObject::invokeMethod(qApp, [] { QApplication::quit(); }, Qt::QueuedConnection);
}

}  // namespace Vorna
