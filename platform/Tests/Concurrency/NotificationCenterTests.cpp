#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"

#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Platform::Async;
using Platform::Signal;

TEST(NotificationCenter, deliversThePayloadToTheObserversOfThatNameUntilTheyStop) {
  Platform::NotificationCenter center;
  std::vector<std::string> seen;
  auto tools = center.observe("ai.tool.willExecute", [&](const Signal& s) {
    seen.push_back("tool " + s.payload.at("toolName").get<std::string>() + " (" +
                   s.payload.at("arguments").get<std::string>() + ")");
  });
  auto finished = center.observe("ai.tool.didFinish", [&](const Signal& s) {
    seen.push_back("finished " + s.payload.at("toolName").get<std::string>());
  });
  center.post("ai.tool.willExecute", {{"toolName", "searchTasks"}, {"label", "Searching"}, {"arguments", "query"}});
  center.post("ai.tool.didFinish", {{"toolName", "searchTasks"}});
  tools.cancel();
  center.post("ai.tool.willExecute", {{"toolName", "again"}, {"arguments", ""}});
  center.post("unobserved");
  EXPECT_THAT(seen, testing::ElementsAre("tool searchTasks (query)", "finished searchTasks"));
}

TEST(NotificationCenter, anObserverOnTheMainActorGetsItsSignalsThereInPostingOrder) {
  Platform::TestMainLoop loop;
  Platform::NotificationCenter center;
  std::vector<int> seen;
  auto observation = center.observe("ai.items.created", Platform::MainActor::executor(), [&](const Signal& s) {
    EXPECT_TRUE(Platform::MainActor::isCurrent());
    seen.push_back(s.payload.at("n").get<int>());
  });
  center.post("ai.items.created", {{"n", 1}});
  center.post("ai.items.created", {{"n", 2}});
  EXPECT_TRUE(seen.empty());  // delivered later, on the main actor
  loop.runUntilIdle();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));

  center.post("ai.items.created", {{"n", 3}});
  observation.cancel();  // stopped before its delivery ran: not delivered
  loop.runUntilIdle();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

Async<std::vector<std::string>> takeThree(std::shared_ptr<Platform::SignalQueue> queue) {
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    auto next = queue->next();
    auto signal = co_await std::move(next);
    ids.push_back(signal.payload.at("proposalId").get<std::string>());
  }
  co_return ids;
}

TEST(SignalQueue, aTaskAwaitsSignalsInTurnIncludingThosePostedBeforeItAsked) {
  Platform::TestMainLoop loop;
  Platform::NotificationCenter center;
  auto queue = center.queue("ai.change.proposalCreated");
  center.post("ai.change.proposalCreated", {{"proposalId", "A"}});
  auto task = Platform::spawn(takeThree(queue));
  loop.runUntilIdle();
  EXPECT_FALSE(task.isFinished());
  center.post("ai.change.proposalCreated", {{"proposalId", "B"}});
  center.post("ai.change.proposalCreated", {{"proposalId", "C"}});
  loop.runUntilIdle();
  ASSERT_TRUE(task.isFinished());
  EXPECT_THAT(task.resultNow(), testing::ElementsAre("A", "B", "C"));
}

TEST(SignalQueue, cancellingTheWaitingTaskEndsItsWait) {
  Platform::TestMainLoop loop;
  Platform::NotificationCenter center;
  auto task = Platform::spawn(takeThree(center.queue("x")));
  loop.runUntilIdle();
  task.cancel();
  loop.runUntilIdle();
  EXPECT_THROW(task.resultNow(), Platform::CancellationError);
}

// Any thread may post to the process's centre until the process ends (a store's change signal from
// the pool, a client's from its own thread), also after every object made later than the centre is
// gone: the centre's own end used to race those posts.
TEST(NotificationCenter, theProcessCentreTakesPostsUntilTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Registered before the centre is made, so it runs after the centre's end would have come.
        std::atexit([] { Platform::NotificationCenter::defaultCenter().post("calendar.changed"); });
        auto observation =
            Platform::NotificationCenter::defaultCenter().observe("calendar.changed", [](const Signal&) {});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
