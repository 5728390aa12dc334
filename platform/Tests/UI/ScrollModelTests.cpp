/*
 * Drives a ScrollModel with no scroll view around it: the origin is set directly, animated, or
 * stepped by wheel events sent through a small widget, and the tests read back the origin, signals
 * and completion callbacks. Content of 2000 by 1500 in a 500 by 400 viewport lets the origin run
 * from 0 to 1500 across and 0 to 1100 down. Time comes from two places: the fixture's clock stamps
 * wheel steps, while advancing the harness moves animations along.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <vector>

#include "platform/Concurrency/TestClock.hpp"
#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/ScrollModel.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

// A port that hands its wheel events to the model on the given axes.
class Port final : public QWidget {
 public:
  Port(ScrollModel& model, Qt::Orientations axes) : model_(model), axes_(axes) {}

 protected:
  void wheelEvent(QWheelEvent* event) override { event->setAccepted(model_.wheel(*event, axes_)); }

 private:
  // Held by reference, so the model must outlive the port; here the fixture owns the model and the
  // ports are locals of the tests.
  ScrollModel& model_;
  Qt::Orientations axes_;
};

class ScrollModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The switch is shared by the whole process. Left on, it would make animateOrigin jump, and
    // the tests that look at a move halfway would fail.
    Animator::shared().setReducedMotion(false);
    model.setContentSize({2000, 1500});
    model.setViewportSize({500, 400});
  }
  void TearDown() override { Animator::shared().setReducedMotion(false); }

  // Declared before the model because members are initialised in order and the model's initialiser
  // takes this clock.
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  ScrollModel model{nullptr, clock};
};

TEST_F(ScrollModelTest, EachAxisStaysBetweenZeroAndTheContentBeyondTheViewport) {
  struct Row {
    const char* name;
    QPointF proposed;
    QPointF expected;
  };
  // The rows share one model, so each later row starts where the one before ended. The last starts
  // at x 700, which shows that a NaN coordinate becomes 0 instead of keeping the old value, and
  // that y is still taken.
  for (const Row& row : std::vector<Row>{{"inside", {100, 200}, {100, 200}},
                                         {"negative", {-20, -20}, {0, 0}},
                                         {"past the end", {5000, 5000}, {1500, 1100}},
                                         {"one axis out", {700, -1}, {700, 0}},
                                         {"not a number", {qQNaN(), 50}, {0, 50}}}) {
    SCOPED_TRACE(row.name);
    model.setOrigin(row.proposed);
    EXPECT_EQ(model.origin(), row.expected);
  }
  // A content shorter than the viewport keeps the origin at 0; shrinking the content pulls it back.
  model.setOrigin({1500, 1100});
  // 300 of content in 400 of viewport would put the limit at -100; it is held at 0, so y falls
  // from 1100 to 0 while x stays.
  model.setContentSize({2000, 300});
  EXPECT_EQ(model.origin(), QPointF(1500, 0));
  // The limit across is now 2000 - 1800 = 200, so a growing viewport pulls the origin back too.
  model.setViewportSize({1800, 400});
  EXPECT_EQ(model.origin(), QPointF(200, 0));
  EXPECT_EQ(model.visibleRect(), QRectF(200, 0, 1800, 400));
}

TEST_F(ScrollModelTest, MovesAreSignalledFromWhereTheyStartedAndEqualOnesAreNot) {
  std::vector<std::pair<QPointF, QPointF>> moves;
  QObject::connect(&model, &ScrollModel::moved, [&](QPointF from, QPointF to) { moves.emplace_back(from, to); });
  int steps = 0;
  QObject::connect(&model, &ScrollModel::wheelStep, [&](Qt::ScrollPhase, double) { ++steps; });
  model.setOrigin({10, 20});
  model.setOrigin({10, 20});
  model.setOrigin({-5, 20});
  ASSERT_EQ(moves.size(), 2U);
  EXPECT_EQ(moves[0], std::make_pair(QPointF(0, 0), QPointF(10, 20)));
  EXPECT_EQ(moves[1], std::make_pair(QPointF(10, 20), QPointF(0, 20)));
  EXPECT_EQ(steps, 0);  // programmatic moves are no wheel steps
}

TEST_F(ScrollModelTest, WheelStepsTakePixelDeltasElseLinesOfAngleOnTheAxesTheyAreGiven) {
  // Lines per notch are a desktop setting, so the expected step is computed from it. An angle
  // delta of 120 is one notch, so 60 gives half of this.
  const double notch = QApplication::wheelScrollLines() * ScrollModel::pointsPerLine;
  struct Row {
    const char* name;
    Qt::Orientations axes;
    Testing::Wheel wheel;
    QPointF expected;  // the step from (500, 500)
  };
  // Steps have the opposite sign to their deltas: a pixel delta of (-30, 12) moves the origin by
  // (30, -12).
  const std::vector<Row> rows{
      {"trackpad pixels", Qt::Horizontal | Qt::Vertical, {.pixelDelta = {-30, 12}, .phase = Qt::ScrollUpdate}, {30, -12}},
      {"one notch down", Qt::Horizontal | Qt::Vertical, {.angleDelta = {0, -120}}, {0, notch}},
      {"half a notch up", Qt::Horizontal | Qt::Vertical, {.angleDelta = {0, 60}}, {0, -notch / 2}},
      {"pixels win over angle", Qt::Horizontal | Qt::Vertical, {.pixelDelta = {0, -7}, .angleDelta = {0, -120}}, {0, 7}},
      {"shift turns a notch sideways", Qt::Horizontal | Qt::Vertical,
       {.angleDelta = {0, -120}, .modifiers = Qt::ShiftModifier}, {notch, 0}},
      {"shift leaves a phased scroll", Qt::Horizontal | Qt::Vertical,
       {.pixelDelta = {0, -10}, .phase = Qt::ScrollUpdate, .modifiers = Qt::ShiftModifier}, {0, 10}},
      {"horizontal port drops y", Qt::Horizontal, {.pixelDelta = {-30, 12}, .phase = Qt::ScrollUpdate}, {30, 0}},
      {"vertical port drops x", Qt::Vertical, {.pixelDelta = {-30, 12}, .phase = Qt::ScrollUpdate}, {0, -12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Port port(model, row.axes);
    port.resize(500, 400);
    // Undoes the previous row's step and leaves space on both sides; from 0 the half notch up
    // would be clamped away.
    model.setOrigin({500, 500});
    EXPECT_TRUE(Testing::wheel(port, row.wheel));
    EXPECT_EQ(model.origin(), QPointF(500, 500) + row.expected);
  }
}

TEST_F(ScrollModelTest, TheOwnerFiltersEachStepAndHearsItBeforeTheMove) {
  Port port(model, Qt::Horizontal | Qt::Vertical);
  port.resize(500, 400);
  // The model goes where the filter says: from (0, 0) the update below would reach (40, 40), and
  // with y forced to 0 it ends at (40, 0).
  model.wheelStepFilter = [](QPointF proposed) { return QPointF(proposed.x(), 0); };  // an axis lock
  std::vector<std::pair<Qt::ScrollPhase, QPointF>> heard;
  QObject::connect(&model, &ScrollModel::wheelStep,
                   [&](Qt::ScrollPhase phase, double) { heard.emplace_back(phase, model.origin()); });
  double seconds = -1;
  QObject::connect(&model, &ScrollModel::wheelStep, [&](Qt::ScrollPhase, double s) { seconds = s; });
  // The clock stands still after this, so the time sent with the last step equals the clock's
  // reading at the end of the test.
  clock->advance(std::chrono::milliseconds(1500));
  // Begin and end carry no delta and move nothing, yet both are signalled, which makes three steps
  // heard.
  Testing::wheel(port, {.phase = Qt::ScrollBegin});
  Testing::wheel(port, {.pixelDelta = {-40, -40}, .phase = Qt::ScrollUpdate});
  Testing::wheel(port, {.phase = Qt::ScrollEnd});
  EXPECT_EQ(model.origin(), QPointF(40, 0));
  ASSERT_EQ(heard.size(), 3U);
  EXPECT_EQ(heard[0].first, Qt::ScrollBegin);
  EXPECT_EQ(heard[1], std::make_pair(Qt::ScrollUpdate, QPointF(0, 0)));  // emitted before the step
  EXPECT_EQ(heard[2], std::make_pair(Qt::ScrollEnd, QPointF(40, 0)));
  EXPECT_DOUBLE_EQ(seconds, std::chrono::duration<double>(clock->now().time_since_epoch()).count());
}

TEST_F(ScrollModelTest, AnAnimatedMoveEndsOnceAndBlocksTheWheelForHalfASecond) {
  Port port(model, Qt::Horizontal | Qt::Vertical);
  port.resize(500, 400);
  int done = 0;
  model.animateOrigin({1000, 0}, Platform::Animation::easeOut(1.0), [&] { ++done; });
  EXPECT_TRUE(model.isAnimating());
  harness().advance(std::chrono::milliseconds(200));
  const QPointF midway = model.origin();
  EXPECT_GT(midway.x(), 0);
  EXPECT_LT(midway.x(), 1000);
  // Only 200 ms into the move, the event is accepted but has no effect: the next frame carries the
  // origin further right.
  EXPECT_TRUE(Testing::wheel(port, {.pixelDelta = {-50, 0}, .phase = Qt::ScrollUpdate}));  // dropped
  harness().advance(std::chrono::milliseconds(17));
  EXPECT_GT(model.origin().x(), midway.x());
  harness().advance(std::chrono::milliseconds(900));
  EXPECT_EQ(model.origin(), QPointF(1000, 0));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(model.isAnimating());
  harness().advance(std::chrono::milliseconds(100));
  EXPECT_EQ(done, 1);

  // Past half a second a wheel step is taken and replaces the move.
  done = 0;
  // Two seconds long, so that at 600 ms the move is past the block but still running.
  model.animateOrigin({0, 0}, Platform::Animation::easeOut(2.0), [&] { ++done; });
  harness().advance(std::chrono::milliseconds(600));
  const QPointF before = model.origin();
  Testing::wheel(port, {.pixelDelta = {0, -10}, .phase = Qt::ScrollUpdate});
  EXPECT_EQ(done, 1);
  EXPECT_EQ(model.origin(), before + QPointF(0, 10));
  // Passes the time at which the replaced move would have ended: it must neither write the origin
  // again nor report twice.
  harness().advance(std::chrono::milliseconds(2000));
  EXPECT_EQ(model.origin(), before + QPointF(0, 10));
  EXPECT_EQ(done, 1);
}

TEST_F(ScrollModelTest, AReplacedMoveEndsAtOnceAndTheLaterOneAtItsEnd) {
  std::vector<std::string> ended;
  model.animateOrigin({1000, 0}, Platform::Animation::easeOut(1.0), [&] { ended.push_back("first"); });
  harness().advance(std::chrono::milliseconds(100));
  model.animateOrigin({200, 300}, Platform::Animation::easeOut(0.3), [&] { ended.push_back("second"); });
  // No time has passed since the second call, so the first completion ran inside it.
  EXPECT_EQ(ended, std::vector<std::string>{"first"});
  harness().advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(ended, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(model.origin(), QPointF(200, 300));

  // A plain move replaces one too.
  model.animateOrigin({0, 0}, Platform::Animation::easeOut(1.0), [&] { ended.push_back("third"); });
  harness().advance(std::chrono::milliseconds(100));
  model.setOrigin({50, 50});
  EXPECT_EQ(ended.back(), "third");
  harness().advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(model.origin(), QPointF(50, 50));
  // Still three: a move cut short does not report again once its time would have run out.
  EXPECT_EQ(ended.size(), 3U);
}

TEST_F(ScrollModelTest, UnderReducedMotionTheMoveJumpsAndEndsOnTheNextTurn) {
  Animator::shared().setReducedMotion(true);
  int done = 0;
  model.animateOrigin({300, 300}, Platform::Animation::easeOut(1.0), [&] { ++done; });
  EXPECT_EQ(model.origin(), QPointF(300, 300));
  // The completion waits for the event loop although the origin has already arrived, so a caller
  // must not count on it having run when animateOrigin returns.
  EXPECT_EQ(done, 0);
  harness().flush();
  EXPECT_EQ(done, 1);
  harness().flush();
  EXPECT_EQ(done, 1);
}

}  // namespace
