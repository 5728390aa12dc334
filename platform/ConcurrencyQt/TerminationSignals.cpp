/*
 * Carries a caught signal from handler context into ordinary Qt code. The handler writes one byte
 * to a pipe whose writing end sits in a process-wide atomic, and a notifier on the reading end
 * drains the bytes and passes each to the callback. The atomic doubles as the claim that keeps a
 * second instance out.
 */
#include "platform/ConcurrencyQt/TerminationSignals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Platform {

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's writing end, for the handler: a signal handler reaches nothing but such a value.
std::atomic<int> signalPipe{-1};

extern "C" void writeSignalNumber(int signal) {
  // write() may change errno while the interrupted code is about to read it, so the old value is
  // put back.
  const int saved = errno;
  const int pipe = signalPipe.load();
  if (pipe >= 0) {
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(pipe, &number, 1);
  }
  errno = saved;
}

}  // namespace

struct TerminationSignals::State {
  std::array<int, 2> pipe{-1, -1};
  std::array<struct sigaction, handledSignals.size()> previous{};
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void(int)> onSignal;
};

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal) : state_(std::make_unique<State>()) {
  state_->onSignal = std::move(onSignal);
  // Non-blocking, so a full pipe fails the handler's write instead of hanging it, and an empty one
  // ends the read loop below.
  if (::pipe2(state_->pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
  }
  int expected = -1;
  // Succeeds only while the slot holds -1, before any handler has been replaced.
  if (!signalPipe.compare_exchange_strong(expected, state_->pipe[1])) {
    ::close(state_->pipe[0]);
    ::close(state_->pipe[1]);
    throw std::logic_error("termination signals are handled already");
  }
  state_->notifier = std::make_unique<QSocketNotifier>(state_->pipe[0], QSocketNotifier::Read);
  QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, [state = state_.get()] {
    std::array<unsigned char, 16> numbers{};
    ssize_t count = 0;
    while ((count = ::read(state->pipe[0], numbers.data(), numbers.size())) > 0) {
      for (ssize_t i = 0; i < count; ++i) state->onSignal(numbers[static_cast<std::size_t>(i)]);
    }
  });
  struct sigaction action {};
  action.sa_handler = writeSignalNumber;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < handledSignals.size(); ++i) {
    ::sigaction(handledSignals[i], &action, &state_->previous[i]);
  }
}

TerminationSignals::~TerminationSignals() {
  // The old handlers return before the slot is cleared and the descriptors close, so a later
  // signal finds no closed descriptor there.
  for (std::size_t i = 0; i < handledSignals.size(); ++i) {
    ::sigaction(handledSignals[i], &state_->previous[i], nullptr);
  }
  signalPipe.store(-1);
  state_->notifier.reset();
  ::close(state_->pipe[0]);
  ::close(state_->pipe[1]);
}

}  // namespace Platform
