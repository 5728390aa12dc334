#pragma once

#include <QObject>

#include <chrono>
#include <optional>

#include "platform/Shared/Shared.hpp"

class QWidget;

namespace Vorna {

// For the start-up benchmark (VORNA_STARTUP_PROBE=1): prints the milliseconds from the program's
// start to the main window's first painted frame and to the end of the first local load
// ("finishedSwiftDataSync"), then quits.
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
  void finishIfDone();
  double elapsed() const;

  Clock::time_point started_;
  std::optional<double> firstFrame_;
  std::optional<double> localLoad_;
  Platform::Shared<bool> loaded_;
  Platform::SharedSubscription watch_;
};

}  // namespace Vorna
