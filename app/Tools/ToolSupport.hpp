#pragma once

// What the developer tools that serve until stopped share: their numeric arguments and the wait
// for Ctrl+C or SIGTERM.

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace Vorna::Tools {

// A whole number within [low, high], or nothing for any other text.
inline std::optional<long> number(const char* text, long low, long high) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

// Ctrl+C and SIGTERM, taken by wait() and never by a handler on a server thread. Make it before
// any thread starts, so that every thread inherits the blocked signals; a shell that starts the
// tool in the background may have set SIGINT to be ignored, which the wait would never see.
class StopSignals {
 public:
  StopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  }
  void wait() const {
    int received = 0;
    sigwait(&signals_, &received);
  }

 private:
  sigset_t signals_{};
};

}  // namespace Vorna::Tools
