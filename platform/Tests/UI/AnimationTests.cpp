/*
 * Tests motion in two layers: the spring formula as plain mathematics, and animated values driven
 * by the shared animator. Time in the second layer moves only when a test advances the animator,
 * so a value can be checked at an exact moment without waiting. The animator is shared by the
 * whole program, so the fixture finishes what is running and resets reduced motion around each
 * test.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <cmath>
#include <numbers>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/Spring.hpp"

using namespace std::chrono_literals;
using Platform::Animation;
using namespace Platform::UI;

namespace {

struct SpringCase {
  double response, damping;
};

// The peak of a unit step response and the time it takes to stay within 1/256 of the target.
std::pair<double, double> overshootAndSettle(const Spring& s) {
  double peak = 0;
  double settled = 0;
  // Samples 10 seconds in steps of 1 ms. `settled` keeps the last moment at which position or
  // velocity was still outside the bound, so a spring that swings back out moves it further on.
  for (double t = 0; t < 10; t += 0.001) {
    const auto p = s.at(-1, 0, t);  // from 1 below the target
    peak = std::max(peak, p.position);
    if (std::abs(p.position) >= 1.0 / 256 || std::abs(p.velocity) >= 1.0 / 256) settled = t;
  }
  return {peak, settled};
}

}  // namespace

TEST(Spring, OvershootAndSettlingFollowTheDampingFraction) {
  // Under-damped springs overshoot by exp(-pi z / sqrt(1 - z^2)); critical and over-damped ones
  // never pass the target. A shorter response settles sooner.
  for (const auto& c : {SpringCase{0.5, 0.5}, SpringCase{0.3, 0.7}, SpringCase{0.4, 1.0}, SpringCase{0.4, 1.5}}) {
    SCOPED_TRACE(testing::Message() << "response " << c.response << " damping " << c.damping);
    const auto [peak, settle] = overshootAndSettle(Spring(c.response, c.damping));
    if (c.damping < 1) {
      // For a damping of 0.5 this is exp(-3.1416 * 0.5 / 0.866), about 0.163. The step starts 1
      // below the target, so the peak can be compared with that fraction directly.
      const double expected = std::exp(-std::numbers::pi * c.damping / std::sqrt(1 - c.damping * c.damping));
      EXPECT_NEAR(peak, expected, 0.005);
    } else {
      EXPECT_LE(peak, 1e-9);
    }
    EXPECT_GT(settle, 0.1);
    // The bound grows with the response and, above critical damping, with the damping as well:
    // response 0.4 and damping 1.5 allow 4 * 0.4 * 1.5 = 2.4 seconds.
    EXPECT_LT(settle, 4 * c.response * std::max(1.0, c.damping));
  }
  EXPECT_NEAR(overshootAndSettle(Spring(0.5, 0.5)).first, 0.163, 0.002);  // about 16 %
}

TEST(Spring, VelocityIsTheDerivativeOfPosition) {
  for (const auto& c : {SpringCase{0.5, 0.5}, SpringCase{0.4, 1.0}, SpringCase{0.4, 1.5}}) {
    SCOPED_TRACE(c.damping);
    const Spring s(c.response, c.damping);
    for (double t : {0.0, 0.05, 0.2, 0.6}) {
      const double h = 1e-6;
      // Compares with the slope over a tiny step, for a spring that starts 3 above its target with
      // a velocity of 2. The three cases cover under-damped, critical and over-damped motion.
      const double numeric = (s.at(3, 2, t + h).position - s.at(3, 2, t).position) / h;
      EXPECT_NEAR(s.at(3, 2, t).velocity, numeric, 1e-3);
    }
  }
}

class AnimatedTest : public testing::Test {
 protected:
  void SetUp() override { Animator::shared().setReducedMotion(false); }
  void TearDown() override {
    Animator::shared().finishAll();
    Animator::shared().setReducedMotion(false);
  }
  QWidget owner;
};

TEST_F(AnimatedTest, SpringSettlesAtItsTargetOnTheFramePathOfTheClosedForm) {
  Animated<double> x(&owner, 0);
  int settled = 0;
  x.settled = [&] { ++settled; };
  const Spring reference(0.5, 0.5);
  x.set(100, Transaction{Animation::spring(0.5, 0.5, 0)});
  Animator::shared().advance(250ms);
  // Frames only sample the closed form: the value at 0.25 s is the formula's.
  EXPECT_NEAR(x.value(), 100 + reference.at(-100, 0, 0.25).position, 1e-6);
  Animator::shared().advance(3s);
  EXPECT_DOUBLE_EQ(x.value(), 100);
  EXPECT_FALSE(x.isAnimating());
  // Counts the calls: the handler must run once when the motion ends, not once for each frame
  // after it.
  EXPECT_EQ(settled, 1);
}

TEST_F(AnimatedTest, RetargetingMidFlightNeitherJumpsNorLosesVelocity) {
  for (const auto second : {Animation::spring(0.3, 0.8, 0), Animation::spring(0.3, 0.8, 0.2), Animation::easeOut(0.3)}) {
    SCOPED_TRACE(second.debugDescription());
    Animated<double> x(&owner, 0);
    x.set(100, Transaction{Animation::spring(0.5, 1.0, 0)});
    Animator::shared().advance(100ms);
    const double before = x.value();
    x.set(-50, Transaction{second});
    // No time has passed since the new target was set, so a difference here would be a visible
    // jump.
    EXPECT_NEAR(x.value(), before, 1e-6);
    // Whole milliseconds are divided here, so this is one frame of 16 ms.
    Animator::shared().advance(1000ms / 60);
    // The ease-out row is left out, because this check holds only for curves that carry the old
    // velocity along.
    if (second.curve() == Animation::Curve::spring) {
      // A spring keeps the velocity it took over: still moving up for a moment.
      EXPECT_GT(x.value(), before);
    }
    Animator::shared().advance(3s);
    EXPECT_DOUBLE_EQ(x.value(), -50);
  }
}

TEST_F(AnimatedTest, InterruptedCurvesAddSegmentsSoAFadeNeverJumps) {
  Animated<QColor> c(&owner, QColor(Qt::transparent));
  c.set(QColor(255, 0, 0), Transaction{Animation::easeInOut(0.4)});
  Animator::shared().advance(200ms);
  const double alpha = c.value().alphaF();
  // Half of the 0.4 seconds has passed, so the fade must be well under way. Near either end, a
  // jump on the interruption below could go unnoticed.
  EXPECT_GT(alpha, 0.2);
  EXPECT_LT(alpha, 0.8);
  c.set(QColor(Qt::transparent), Transaction{Animation::easeInOut(0.4)});
  EXPECT_NEAR(c.value().alphaF(), alpha, 0.01);
  // Longer than the 0.4 seconds of the second fade, so both segments have run out and nothing of
  // the red may remain.
  Animator::shared().advance(600ms);
  EXPECT_EQ(c.value().alpha(), 0);
}

TEST_F(AnimatedTest, NoAnimationOrReducedMotionJumpsToTheEnd) {
  Animated<QRectF> r(&owner, QRectF(0, 0, 10, 10));
  r.set(QRectF(50, 50, 20, 20), Transaction::none());
  EXPECT_EQ(r.value(), QRectF(50, 50, 20, 20));

  r.set(QRectF(0, 0, 10, 10), Transaction{Animation::spring(0.5, 1, 0)});
  Animator::shared().advance(50ms);
  // Makes sure that the spring is still running; otherwise the switch to reduced motion would have
  // nothing to finish.
  EXPECT_NE(r.value(), QRectF(0, 0, 10, 10));
  Animator::shared().setReducedMotion(true);  // running animations finish at once
  EXPECT_EQ(r.value(), QRectF(0, 0, 10, 10));
  r.set(QRectF(5, 5, 5, 5), Transaction{Animation::spring(0.5, 1, 0)});
  EXPECT_EQ(r.value(), QRectF(5, 5, 5, 5));
  EXPECT_FALSE(r.isAnimating());
}
