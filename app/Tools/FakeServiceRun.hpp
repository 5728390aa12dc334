#pragma once

// What the local fakes' programs share: reading a number argument, and waiting for Ctrl+C or
// SIGTERM without a handler on a server thread.

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace Vorna::FakeServiceRun {

// The whole text as a number within [low, high], or none.
inline std::optional<long> number(const char* text, long low, long high) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

// Blocks SIGINT and SIGTERM for every thread started after it, so that only `wait` takes them. A
// shell that starts the program in the background may have set SIGINT to be ignored, which
// sigwait would never see: both go back to their default first.
class StopSignals {
 public:
  StopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigemptyset(&stopping_);
    sigaddset(&stopping_, SIGINT);
    sigaddset(&stopping_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping_, nullptr);
  }

  // Returns when Ctrl+C or SIGTERM arrives.
  void wait() const {
    int received = 0;
    sigwait(&stopping_, &received);
  }

 private:
  sigset_t stopping_{};
};

}  // namespace Vorna::FakeServiceRun
