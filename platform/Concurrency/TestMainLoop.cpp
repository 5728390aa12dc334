#include "platform/Concurrency/TestMainLoop.hpp"

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"

#include <asio/io_context.hpp>

#include <chrono>
#include <thread>

namespace Platform {

namespace WaiterRegistry {
void install();
void uninstall();
std::vector<std::shared_ptr<Waiter>> takeParked();
}  // namespace WaiterRegistry

struct TestMainLoop::Impl {
  asio::io_context io{1};
  std::thread::id thread = std::this_thread::get_id();
  Executors::Pools previousPools;
  MainActor::Binding previousMain;
};

TestMainLoop::TestMainLoop() : impl_(std::make_unique<Impl>()) {
  WaiterRegistry::install();
  const Executor executor = impl_->io.get_executor();
  impl_->previousPools = Executors::installPools({executor, executor});
  impl_->previousMain = MainActor::install(
      {executor, [thread = impl_->thread] { return std::this_thread::get_id() == thread; }});
}

TestMainLoop::~TestMainLoop() {
  // Release every task still parked on the loop (a sleep never advanced to, an await that never
  // came): their frames are destroyed through the loop, which must still be running for that.
  for (int round = 0; round < 100; ++round) {
    runUntilIdle();
    auto parked = WaiterRegistry::takeParked();
    if (parked.empty()) break;
    for (const auto& waiter : parked) waiter->abandon();
  }
  runUntilIdle();
  // Work still counted on the loop belongs to another thread (a transfer of an HTTP client that a
  // task frame keeps alive, a file watcher): its completion is posted here, and posting to a freed
  // loop is a use after free. Wait a bounded while for it; poll stops the loop once none is left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!impl_->io.stopped() && std::chrono::steady_clock::now() < deadline) {
    impl_->io.restart();
    impl_->io.run_one_for(std::chrono::milliseconds(10));
    runUntilIdle();
  }
  MainActor::install(std::move(impl_->previousMain));
  Executors::installPools(std::move(impl_->previousPools));
  WaiterRegistry::uninstall();
}

std::size_t TestMainLoop::runUntilIdle() {
  std::size_t total = 0;
  for (;;) {
    impl_->io.restart();
    const std::size_t ran = impl_->io.poll();
    total += ran;
    if (ran == 0) return total;
  }
}

void TestMainLoop::advance(TestClock& clock, Duration by) {
  const Instant target = clock.now() + by;
  runUntilIdle();
  while (clock.fireNext(target)) runUntilIdle();
  clock.moveTo(target);
  runUntilIdle();
}

Executor TestMainLoop::executor() const { return impl_->io.get_executor(); }

}  // namespace Platform
