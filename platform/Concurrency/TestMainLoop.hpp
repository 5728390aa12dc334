#pragma once

#include "platform/Concurrency/AsyncFwd.hpp"

#include <cstddef>
#include <memory>

namespace Platform {

class TestClock;

// A deterministic runtime for tests: one io_context run by hand on the test's thread. While it
// lives it is installed as the main actor and as both pools, so effect bodies, actors (their
// strands are made over it), spawned tasks and the main actor all run on the test thread, only
// inside runUntilIdle/advance. Nothing waits on a real clock.
//   Platform::TestMainLoop loop;
//   auto clock = std::make_shared<Platform::TestClock>();
//   auto task = Platform::spawn(work(clock));
//   loop.runUntilIdle();            // runs everything that is ready
//   loop.advance(*clock, 1s);       // fires due sleeps in order, draining after each
// Destroying the loop releases every task still parked on it and restores what it replaced.
class TestMainLoop {
 public:
  TestMainLoop();
  ~TestMainLoop();
  TestMainLoop(const TestMainLoop&) = delete;
  TestMainLoop& operator=(const TestMainLoop&) = delete;

  // Runs handlers until none is ready. Returns how many ran.
  std::size_t runUntilIdle();
  // Advances the clock by `by`: drains, then wakes each sleep due by then in deadline order and
  // drains after each, then sets the clock to the target and drains once more.
  void advance(TestClock& clock, Duration by);

  Executor executor() const;

  // Runs `op` to completion on the loop (draining, never advancing a clock) and returns its
  // value; throws its error, or std::logic_error when it is still suspended once idle.
  template <class T>
  T runToCompletion(Async<T> op);  // defined in Asio.hpp

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
