#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"

#include <asio/io_context.hpp>
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A transfer of an HTTP client that a task frame keeps alive holds work on the loop from its own
// thread and posts its completion when it ends, which can be after the test let go of the loop.
// The loop waits for that work instead of leaving it a freed context to post to.
TEST(TestMainLoop, waitsForWorkAnotherThreadStillHoldsBeforeItEnds) {
  std::atomic<bool> ran{false};
  std::thread worker;
  {
    Platform::TestMainLoop loop;
    Platform::Executor tracked = asio::prefer(loop.executor(), asio::execution::outstanding_work.tracked);
    worker = std::thread([tracked = std::move(tracked), &ran]() mutable {
      std::this_thread::sleep_for(50ms);
      asio::post(tracked, [&ran] { ran = true; });
      tracked = Platform::Executor{};
    });
  }
  worker.join();
  EXPECT_TRUE(ran) << "the completion ran on the loop before it ended";
}

// The thread that lets go of the last work on the loop stops it, taking the context's lock after
// the count the loop watches has reached zero: the loop may end while that thread is still to take
// it. Here the test's own thread is that late thread, and the lock it takes is still a live one.
TEST(TestMainLoop, aStoppedContextOutlivesTheLoopForAThreadStillLeavingIt) {
  Platform::Executor late;
  {
    Platform::TestMainLoop loop;
    late = loop.executor();
  }
  const auto* executor = late.target<asio::io_context::executor_type>();
  ASSERT_NE(executor, nullptr);
  EXPECT_TRUE(executor->context().stopped());
}

}  // namespace
