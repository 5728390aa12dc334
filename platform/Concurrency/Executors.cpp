#include "platform/Concurrency/Executors.hpp"

#include "platform/Base/NeverDestroyed.hpp"
#include "platform/Concurrency/Asio.hpp"

#include <asio/thread_pool.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <mutex>
#include <utility>
#include <thread>

namespace Platform {

namespace {

// The live pools, made on first use and kept until shutdown().
struct LivePools {
  asio::thread_pool foreground{std::max(2U, std::thread::hardware_concurrency())};
  asio::thread_pool background{2};
};

struct Installed {
  std::mutex mutex;
  std::unique_ptr<LivePools> live;
  std::optional<Executors::Pools> pools;  // installed by a test loop
  MainActor::Binding main;
  Executor defaultMain;  // a strand over the pool while no main actor is installed
  // Pools stopped by shutdown() stay until the process ends: objects that outlive the event loop
  // (the dependency registry's values) may still hold a strand over them, and releasing that
  // strand needs its pool's services alive.
  std::vector<std::unique_ptr<LivePools>> retired;
  bool stopping = false;  // shutdown() is joining the live pools' threads
};

// The executors registry: process-wide by nature, and never destroyed. Destroying it at exit
// destroyed the stopped pools, and with them every handler still queued there: a coroutine frame
// posting its unwinding to a strand of a pool destroyed just before (the hang and the crashes at
// quit), or holding the last reference to a service that then ended during the process's static
// destruction, over loggers and registries already gone. shutdown() joins the pools' threads; the
// work they dropped goes with the process, never run and never destroyed.
Installed& installed() {
  static NeverDestroyed<Installed> state;
  return state.get();
}

void stopAtExit() { Executors::shutdown(); }

Executor livePool(Installed& state, TaskPriority priority) {
  if (!state.live) {
    state.live = std::make_unique<LivePools>();
    // A program that never calls shutdown() (a test program, a tool), or makes pools again after
    // it, still has their threads joined at exit, as the registry's destruction did before it was
    // kept. Once per set of pools: a later call finds none live and does nothing.
    static_cast<void>(std::atexit(stopAtExit));
  }
  const bool isBackground = priority == TaskPriority::low || priority == TaskPriority::utility ||
                            priority == TaskPriority::background;
  return isBackground ? Executor(state.live->background.get_executor())
                      : Executor(state.live->foreground.get_executor());
}

}  // namespace

Executor Executors::pool(TaskPriority priority) {
  auto& state = installed();
  std::lock_guard lock(state.mutex);
  if (state.pools) {
    const bool isBackground = priority == TaskPriority::low || priority == TaskPriority::utility ||
                              priority == TaskPriority::background;
    return isBackground ? state.pools->background : state.pools->foreground;
  }
  return livePool(state, priority);
}

Executor Executors::makeSerial(TaskPriority priority) { return detail::makeStrand(pool(priority)); }

Executors::Pools Executors::installPools(Pools pools) {
  auto& state = installed();
  std::lock_guard lock(state.mutex);
  Pools previous{};
  if (state.pools) previous = *state.pools;
  if (pools.foreground) {
    state.pools = std::move(pools);
  } else {
    state.pools.reset();
  }
  return previous;
}

void Executors::shutdown() {
  // The pools stay the live ones until their threads are joined: work still running on them that
  // asks for a pool meanwhile gets these, and what it posts is dropped with them. Taken out before
  // the join, a task still running made a new set of pools, whose threads nobody joined and which
  // ran its work while the program went on to destroy the store, the services and the log.
  LivePools* live = nullptr;
  {
    auto& state = installed();
    std::lock_guard lock(state.mutex);
    if (state.stopping) return;
    live = state.live.get();
    state.stopping = live != nullptr;
  }
  if (live) {
    live->foreground.stop();
    live->background.stop();
    live->foreground.join();
    live->background.join();
  }
  auto& state = installed();
  std::lock_guard lock(state.mutex);
  if (state.live) state.retired.push_back(std::move(state.live));
  state.stopping = false;
  state.defaultMain = Executor();
}

Executor MainActor::executor() {
  auto& state = installed();
  std::lock_guard lock(state.mutex);
  if (state.main.executor) return state.main.executor;
  if (state.pools) return state.pools->foreground;
  if (!state.defaultMain) state.defaultMain = detail::makeStrand(livePool(state, TaskPriority::userInitiated));
  return state.defaultMain;
}

bool MainActor::isCurrent() {
  std::function<bool()> isCurrent;
  Executor fallback;
  {
    auto& state = installed();
    std::lock_guard lock(state.mutex);
    if (state.main.isCurrent) {
      isCurrent = state.main.isCurrent;
    } else {
      fallback = state.defaultMain;
    }
  }
  if (isCurrent) return isCurrent();
  if (const auto* strand = executorTarget<asio::strand<Executor>>(fallback)) return strand->running_in_this_thread();
  return false;
}

void MainActor::post(std::function<void()> job) {
  asio::post(TaskExecutor{executor(), nullptr}, [job = std::move(job)] {
    try {
      job();
    } catch (...) {
      TaskErrors::report(std::current_exception());
    }
  });
}

MainActor::Binding MainActor::install(Binding binding) {
  auto& state = installed();
  std::lock_guard lock(state.mutex);
  return std::exchange(state.main, std::move(binding));
}

}  // namespace Platform
