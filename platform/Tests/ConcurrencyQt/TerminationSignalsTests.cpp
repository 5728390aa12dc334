/*
 * Raises real termination signals in the test process and checks that they reach a callback
 * through Qt's event loop, in order and outside the signal handler. A handler installed beforehand
 * shows who owns the signal: silent while the object lives, called again once it is gone.
 */
#include "platform/ConcurrencyQt/TerminationSignals.hpp"

#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gmock/gmock.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

std::atomic<int> earlierHandlerSaw{0};
extern "C" void earlierHandler(int signal) { earlierHandlerSaw = signal; }

TEST(TerminationSignals, eachSignalArrivesOnTheEventLoopAndTheEarlierHandlersComeBack) {
  int argc = 1;
  char name[] = "PlatformConcurrencyQtTests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  struct sigaction earlier {};
  earlier.sa_handler = earlierHandler;
  sigemptyset(&earlier.sa_mask);
  struct sigaction original {};
  ASSERT_EQ(::sigaction(SIGTERM, &earlier, &original), 0);

  std::vector<int> received;
  {
    Platform::TerminationSignals handling([&received](int signal) { received.push_back(signal); });
    EXPECT_THROW(Platform::TerminationSignals([](int) {}), std::logic_error);  // one at a time
    // raise() returns after the handler has run, so the empty list below shows that delivery was
    // put off, not that the signal is still pending.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ASSERT_EQ(::raise(signal), 0);
    // The process lives on, and nothing is called inside the handler.
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(earlierHandlerSaw.load(), 0);
    const QDeadlineTimer deadline(5000);
    while (received.size() < 3 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_THAT(received, testing::ElementsAre(SIGTERM, SIGINT, SIGHUP));
  }

  // Outside the block the signal goes to the earlier handler, and the list stays at three.
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(earlierHandlerSaw.load(), SIGTERM);
  QCoreApplication::processEvents();
  EXPECT_EQ(received.size(), 3u);
  ::sigaction(SIGTERM, &original, nullptr);
}

}  // namespace
