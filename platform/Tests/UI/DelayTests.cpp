/*
 * Tests one-second `after` callbacks by moving a `TestClock` by hand, so no real second has to
 * pass. Each step is flushed through the harness before the counters are read.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/Concurrency/TestClock.hpp"
#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/Delay.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

TEST(Delay, RunsAfterItsDelayOnTheInjectedClockUnlessCancelledOrItsContextIsGone) {
  auto clock = std::make_shared<Platform::TestClock>();
  QWidget button;
  auto gone = std::make_unique<QWidget>();
  int ran = 0;
  int cancelled = 0;
  int orphaned = 0;
  auto handle = after(std::chrono::seconds(1), button, [&] { ++ran; }, clock);
  auto other = after(std::chrono::seconds(1), button, [&] { ++cancelled; }, clock);
  auto third = after(std::chrono::seconds(1), *gone, [&] { ++orphaned; }, clock);
  harness().flush();
  // One millisecond short of the due time; the later step of 1 ms makes exactly 1000, so `ran`
  // changes at the boundary.
  clock->advance(std::chrono::milliseconds(999));
  harness().flush();
  EXPECT_EQ(ran, 0);
  other.cancel();
  gone.reset();
  harness().flush();
  clock->advance(std::chrono::milliseconds(1));
  for (int i = 0; i < 3; ++i) harness().flush();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(orphaned, 0);
}
