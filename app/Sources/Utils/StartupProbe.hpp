#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

#include "platform/Shared/Shared.hpp"

class QWidget;

namespace Vorna {

// For the start-up benchmark: prints the milliseconds from the program's start to its milestones,
// then quits. VORNA_STARTUP_PROBE=1 waits for the main window's first painted frame and the end of
// the first local load of tasks (the store's tasks, projects and areas read into the program);
// VORNA_STARTUP_PROBE=events waits also for the week grid's first paint that draws an event
// ("plannerEventsDrawn") and the first publish of the local calendars' events
// ("finishedLocalEventsLoad"). With VORNA_STARTUP_PROBE_IDLE=<s> it
// then stays that many seconds untouched and prints the share of one core the process used; with
// VORNA_STARTUP_PROBE_SETTLE=<s> it stays untouched that many seconds after those milestones (the
// idle window included) and prints the memory then resident.
//
//   first-frame-ms 57.0
//   local-load-ms 120.4
//   events-frame-ms 240.0        (events)
//   events-load-ms 180.2         (events: tasks and events both loaded)
//   idle-cpu-percent 0.31        (idle)
//   settled-resident-mb 96.5     (settle)
class StartupProbe final : public QObject {
  Q_OBJECT
 public:
  using Clock = std::chrono::steady_clock;
  StartupProbe(QWidget& window, Clock::time_point started);
  ~StartupProbe() override;

  static bool requested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(Platform::Shared<bool>& flag, Platform::SharedSubscription& subscription, std::optional<double>& at,
             bool afterPaint);
  void finishIfDone();
  void printOnceSettled();
  void print() const;
  double elapsed() const;

  Clock::time_point started_;
  bool events_ = false;
  int idleSeconds_ = 0;
  int settleSeconds_ = 0;
  std::optional<double> firstFrame_;
  std::optional<double> localLoad_;
  std::optional<double> eventsFrame_;
  std::optional<double> eventsLoad_;
  std::optional<double> idleCpuPercent_;
  std::optional<double> settledResidentMB_;
  bool idling_ = false;
  Platform::Shared<bool> loaded_;
  Platform::Shared<bool> eventsLoaded_;
  Platform::Shared<bool> eventsDrawn_;
  Platform::SharedSubscription watchLoaded_;
  Platform::SharedSubscription watchEventsLoaded_;
  Platform::SharedSubscription watchEventsDrawn_;
  QTimer idle_;
  QTimer settle_;
};

}  // namespace Vorna
