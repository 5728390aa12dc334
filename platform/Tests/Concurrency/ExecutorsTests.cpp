#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"

#include <gmock/gmock.h>

#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <system_error>

namespace {

// Work still queued on the pools when the program stops them is dropped, and stays dropped: it is
// not destroyed at the process's end. Its destructor would run then, over what the end has already
// destroyed: here a handler whose end posts to a strand of the other pool, as a coroutine frame
// posts its unwinding to its executor (which hung the program at quit, or crashed it).
TEST(ExecutorsShutdown, workLeftOnThePoolsWhenTheyStopIsNotDestroyedAtTheProcessEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct PostsAtItsEnd {
          Platform::Executor strand;
          ~PostsAtItsEnd() {
            if (strand) asio::post(strand, [] {});
          }
        };
        auto left = std::make_shared<PostsAtItsEnd>();
        left->strand = Platform::Executors::makeSerial(Platform::TaskPriority::background);
        // A wait that never ends on the foreground pool, holding that handler.
        auto timer = std::make_shared<asio::steady_timer>(Platform::Executors::pool(), std::chrono::hours(1));
        timer->async_wait([left](std::error_code) {});
        left.reset();
        Platform::Executors::shutdown();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A task still running on the pools while the program stops them (the start's passes at an early
// quit) and asking for a pool then gets the pools being stopped, whose work is dropped: it made a
// new set of pools, whose threads nobody joined, and ran its work on them while the program went
// on to destroy the store, the services and the log.
TEST(ExecutorsShutdown, workAskedForWhileThePoolsStopIsDroppedNotRunOnNewPools) {
  std::promise<void> stopping;
  auto stoppingSeen = stopping.get_future().share();
  auto ranAfterTheStop = std::make_shared<std::promise<void>>();
  auto ran = ranAfterTheStop->get_future();
  asio::post(Platform::Executors::pool(), [stoppingSeen, ranAfterTheStop] {
    stoppingSeen.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // shutdown() now waits for this handler
    asio::post(Platform::Executors::pool(Platform::TaskPriority::background),
               [ranAfterTheStop] { ranAfterTheStop->set_value(); });
    asio::post(Platform::MainActor::executor(), [] {});
  });
  stopping.set_value();
  Platform::Executors::shutdown();
  EXPECT_EQ(ran.wait_for(std::chrono::seconds(1)), std::future_status::timeout);
  Platform::Executors::shutdown();
}

}  // namespace
