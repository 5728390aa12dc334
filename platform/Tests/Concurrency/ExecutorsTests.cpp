#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"

#include <gmock/gmock.h>

#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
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

}  // namespace
