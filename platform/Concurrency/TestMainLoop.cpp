#include "platform/Concurrency/TestMainLoop.hpp"

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"

#include <asio/io_context.hpp>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace Platform {

namespace WaiterRegistry {
void install();
void uninstall();
std::vector<std::shared_ptr<Waiter>> takeParked();
}  // namespace WaiterRegistry

namespace {

// The thread that lets go of the last work counted on a context stops it, and asio takes the
// context's lock to do so only after the count has reached zero: the loop can see itself stopped
// while that thread has still to take and release the lock. A stopped context is therefore freed a
// few loops later rather than at once, long after any such thread has left it.
class RetiredContexts {
 public:
  void keep(std::unique_ptr<asio::io_context> context) {
    std::unique_ptr<asio::io_context> oldest;
    const std::lock_guard lock(mutex_);
    contexts_.push_back(std::move(context));
    if (contexts_.size() > kKept) {
      oldest = std::move(contexts_.front());
      contexts_.pop_front();
    }
  }

 private:
  static constexpr std::size_t kKept = 8;
  std::mutex mutex_;
  std::deque<std::unique_ptr<asio::io_context>> contexts_;
};

RetiredContexts& retiredContexts() {
  static RetiredContexts contexts;
  return contexts;
}

}  // namespace

struct TestMainLoop::Impl {
  std::unique_ptr<asio::io_context> context = std::make_unique<asio::io_context>(1);
  asio::io_context& io = *context;
  std::thread::id thread = std::this_thread::get_id();
  Executors::Pools previousPools;
  MainActor::Binding previousMain;
};

TestMainLoop::TestMainLoop() : impl_(std::make_unique<Impl>()) {
  // Made before the loop is, so that a loop living to the program's exit still finds it.
  retiredContexts();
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
  // A context still running after the bounded wait holds handlers; it goes here, so that they are
  // released while what they refer to is still alive.
  if (impl_->io.stopped()) retiredContexts().keep(std::move(impl_->context));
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
