/*
 * Checks how LiveScrollTracker groups wheel steps into live scrolls, by recording its signals as
 * words in a log and comparing the whole sequence. Steps go in with a scroll phase and a
 * timestamp, either directly or through a watched widget's wheel events. Phased steps form a
 * gesture that closes on its end phase, while unphased ones form a burst that closes after 150 ms
 * of quiet. Time comes from a test clock, so the tests move it by hand and never sleep.
 */
#include <gtest/gtest.h>

#include <QWheelEvent>
#include <QWidget>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Concurrency/TestClock.hpp"
#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/LiveScrollTracker.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;
using namespace std::chrono_literals;

namespace {

class LiveScrollTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&tracker, &LiveScrollTracker::started, [this](bool phased) {
      log.push_back(phased ? "started phased" : "started burst");
    });
    QObject::connect(&tracker, &LiveScrollTracker::step, [this](double) { log.push_back("step"); });
    QObject::connect(&tracker, &LiveScrollTracker::ended, [this](bool phased) {
      log.push_back(phased ? "ended phased" : "ended burst");
    });
  }
  // The timestamp is read from the same test clock the tracker waits on, so event times and quiet
  // times cannot drift apart.
  void feed(Qt::ScrollPhase phase) { tracker.wheelStep(phase, seconds()); }
  double seconds() const { return std::chrono::duration<double>(clock->now().time_since_epoch()).count(); }
  void advance(Platform::Duration d) {
    // Work queued by the last step runs before the clock moves, so a wait it starts is measured
    // from the old time. The repeated flushes afterwards let work woken by the clock queue further
    // work and still finish here.
    harness().flush();
    clock->advance(d);
    for (int i = 0; i < 3; ++i) harness().flush();
  }

  // Must stay above the tracker, whose initializer uses it.
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  LiveScrollTracker tracker{nullptr, clock};
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(LiveScrollTrackerTest, APhasedGestureWithItsMomentumIsOneLiveScroll) {
  feed(Qt::ScrollBegin);
  feed(Qt::ScrollUpdate);
  EXPECT_TRUE(tracker.isPhased());
  // Pauses inside a gesture (fingers resting) do not end it.
  advance(2s);
  feed(Qt::ScrollMomentum);
  feed(Qt::ScrollEnd);
  // The begin and end phases count as steps too, which gives four steps for four events.
  EXPECT_EQ(log, (Log{"started phased", "step", "step", "step", "step", "ended phased"}));
  EXPECT_FALSE(tracker.isLive());
  // A stray end and a gesture caught mid-way (no begin seen) are handled without a double start.
  log.clear();
  feed(Qt::ScrollEnd);
  feed(Qt::ScrollUpdate);
  feed(Qt::ScrollEnd);
  // The stray end logs nothing. The update opens a gesture by itself, so the log holds a start,
  // two steps and one end.
  EXPECT_EQ(log, (Log{"started phased", "step", "step", "ended phased"}));
}

TEST_F(LiveScrollTrackerTest, UnphasedEventsMakeABurstEndingAQuietTimeAfterTheLast) {
  feed(Qt::NoScrollPhase);
  advance(100ms);
  feed(Qt::NoScrollPhase);
  advance(100ms);
  feed(Qt::NoScrollPhase);
  EXPECT_TRUE(tracker.isLive());
  EXPECT_FALSE(tracker.isPhased());
  // The last step came at 200 ms, so the burst must last until 350 ms. This stops at 349, and the
  // next millisecond ends it.
  advance(149ms);
  EXPECT_TRUE(tracker.isLive()) << "the burst outlived its first event's quiet time";
  advance(1ms);
  EXPECT_FALSE(tracker.isLive());
  EXPECT_EQ(log, (Log{"started burst", "step", "step", "step", "ended burst"}));
  // Nothing more happens later, and a new notch starts a new burst.
  advance(1s);
  feed(Qt::NoScrollPhase);
  // Five entries from the first burst plus a start and a step from the new one.
  EXPECT_EQ(log.size(), 7U);
  EXPECT_EQ(log[5], "started burst");
}

TEST_F(LiveScrollTrackerTest, KindsDoNotMix) {
  // A gesture ends a burst still waiting out its quiet time; its timer then does nothing.
  feed(Qt::NoScrollPhase);
  feed(Qt::ScrollBegin);
  // A wheel notch during the gesture is one of its steps.
  feed(Qt::NoScrollPhase);
  advance(1s);
  EXPECT_TRUE(tracker.isPhased());
  feed(Qt::ScrollEnd);
  advance(1s);
  EXPECT_EQ(log, (Log{"started burst", "step", "ended burst", "started phased", "step", "step", "step",
                      "ended phased"}));
}

TEST_F(LiveScrollTrackerTest, AWatchedWidgetsWheelEventsFeedItAndStillArrive) {
  class Sink final : public QWidget {
   public:
    int wheels = 0;

   protected:
    void wheelEvent(QWheelEvent* event) override {
      ++wheels;
      event->accept();
    }
  } sink;
  sink.resize(100, 100);
  tracker.watch(sink);
  EXPECT_TRUE(Testing::wheel(sink, {.pixelDelta = {0, -10}, .phase = Qt::ScrollBegin}));
  EXPECT_TRUE(Testing::wheel(sink, {.pixelDelta = {0, -10}, .phase = Qt::ScrollEnd}));
  EXPECT_TRUE(Testing::wheel(sink, {.angleDelta = {0, -120}}));
  // The tracker observes without consuming: the widget still receives the three events that were
  // also logged.
  EXPECT_EQ(sink.wheels, 3);
  advance(150ms);
  EXPECT_EQ(log, (Log{"started phased", "step", "step", "ended phased", "started burst", "step",
                      "ended burst"}));
}

}  // namespace
