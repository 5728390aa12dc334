/*
 * Feeds window resizes to a WindowLiveResizeTracker and logs its began and ended signals in order.
 * The quiet time runs on a test clock, so its end can be hit to the millisecond. The tracker is
 * started on a child widget, yet it is the window around it that is resized.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Concurrency/TestClock.hpp"
#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/WindowLiveResizeTracker.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;
using namespace std::chrono_literals;

TEST(WindowLiveResizeTracker, ABurstOfSizeChangesIsOneResizeEndingAQuietTimeAfterTheLast) {
  auto clock = std::make_shared<Platform::TestClock>();
  // Flushing first lets pending work start its wait before the clock moves; the flushes afterwards
  // let whatever the clock woke run.
  auto advance = [&](Platform::Duration d) {
    harness().flush();
    clock->advance(d);
    for (int i = 0; i < 3; ++i) harness().flush();
  };
  QWidget window;
  auto* inside = new QWidget(&window);
  harness().show(window, QSize(400, 300));
  WindowLiveResizeTracker tracker(nullptr, clock);
  std::vector<std::string> log;
  QObject::connect(&tracker, &WindowLiveResizeTracker::began, [&] { log.push_back("began"); });
  QObject::connect(&tracker, &WindowLiveResizeTracker::ended, [&] { log.push_back("ended"); });
  tracker.start(*inside);
  EXPECT_TRUE(tracker.isWatching());
  window.resize(420, 300);
  advance(150ms);
  window.resize(440, 310);
  // The second resize came 150 ms after the first and restarted the wait. At 199 ms after it the
  // resize is still on, and one more millisecond completes the 200.
  advance(199ms);
  EXPECT_TRUE(tracker.isResizing());
  advance(1ms);
  EXPECT_FALSE(tracker.isResizing());
  EXPECT_EQ(log, (std::vector<std::string>{"began", "ended"}));
  // Not watched: nothing; watched again: a new resize.
  tracker.stop();
  window.resize(460, 310);
  advance(1s);
  EXPECT_EQ(log.size(), 2U);
  tracker.start(*inside);
  window.resize(480, 310);
  tracker.stop();  // ends it silently, as the view went away
  advance(1s);
  EXPECT_EQ(log, (std::vector<std::string>{"began", "ended", "began"}));
  EXPECT_FALSE(tracker.isResizing());
}
