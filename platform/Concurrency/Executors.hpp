#pragma once

#include "platform/Concurrency/Async.hpp"

#include <functional>

namespace Platform {

// How urgent spawned work is. asio schedules first-come first-served, so the hints choose between
// two pools rather than order a queue: `high`, `userInitiated` and `medium` run on the shared pool
// (one thread per core); `low`, `utility` and `background` run on a small background pool of two
// threads, so a long sync or rebuild never holds up work the user waits for. A TestMainLoop
// replaces both with its one thread.
enum class TaskPriority { high, userInitiated, medium, low, utility, background };

// The process's executors. The live ones are made on first use; TestMainLoop and the Qt adapter
// install their own for their lifetime.
class Executors {
 public:
  // The concurrent pool for the priority.
  static Executor pool(TaskPriority priority = TaskPriority::medium);
  // A new serial executor (a strand) over the pool: one handler at a time, in order.
  static Executor makeSerial(TaskPriority priority = TaskPriority::medium);

  // Replaces both pools (tests). Returns the previous ones for restoring.
  struct Pools {
    Executor foreground;
    Executor background;
  };
  static Pools installPools(Pools pools);

  // Stops the live pools and joins their threads; pending work is dropped: never run, and never
  // destroyed, since its destructors would run over what the process's end has already taken
  // down. The program calls this at exit, after cancelling its tasks; pools still live at exit
  // are stopped so too. Pools are made again on the next use.
  static void shutdown();
};

// The main actor: the GUI thread in the program, the TestMainLoop's thread in tests.
//   co_await Platform::MainActor::run([&] { label = text; });  // a synchronous closure, on main
//   co_await Platform::MainActor::run(refreshBadges(userID));  // an Async<T>, run on main
// (both defined in Asio.hpp); the caller resumes on its own executor afterwards.
class MainActor {
 public:
  struct Binding {
    Executor executor;                  // posts onto the main thread
    std::function<bool()> isCurrent;    // whether the calling thread is the main thread
  };

  // The installed executor; without one it is a serial executor over the pool, so that
  // tool programs and plain tests still have a main actor.
  static Executor executor();
  static bool isCurrent();
  // Installs a binding and returns the previous one (empty executor when there was none).
  static Binding install(Binding binding);

  // Runs `job` on the main actor later, never inline, with no task context (code observing a
  // change must not see the writer's dependency values). For fire-and-forget deliveries.
  static void post(std::function<void()> job);

  // Defined in Asio.hpp.
  template <class Fn>
  [[nodiscard]] static auto run(Fn fn);
};

}  // namespace Platform
