#pragma once

#include <functional>
#include <memory>

namespace Platform {

// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, `kill`, Ctrl+C in a terminal, a closed
// terminal) into a call on the Qt event loop, so the program ends through its own quit path
// instead of at once. The handler only writes the signal's number into a pipe, which is all a
// handler may safely do; a notifier on the pipe's other end calls `onSignal` on the GUI thread
// when the event loop turns. While it lives, those signals no longer end the process; the
// handlers it replaced come back when it is destroyed. Make one at a time, after the
// QCoreApplication, on the GUI thread.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int signal)> onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
