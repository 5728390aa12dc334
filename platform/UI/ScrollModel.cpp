/*
 * Keeps a clamped scroll origin and moves it by jumps, animated curves or wheel steps. Each change
 * goes through apply(), which clamps, stores and then emits `moved`, so slots already read the new
 * origin. generation_ numbers the programmatic moves, so that a late finish of a replaced move is
 * ignored, while done_ holds the current move's callback and is emptied before it is called.
 */
#include "platform/UI/ScrollModel.hpp"

#include <QApplication>
#include <QMetaObject>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/Transaction.hpp"

namespace Platform::UI {

class ScrollModel::Motion {
 public:
  explicit Motion(QObject* owner) : value(owner, QPointF()) {}
  Animated<QPointF> value;
};

ScrollModel::ScrollModel(QObject* parent, Platform::ClockRef clock)
    : QObject(parent),
      clock_(std::move(clock)),
      dependencies_(Platform::DependencyValues::current()),
      motion_(std::make_unique<Motion>(this)) {
  motion_->value.onFrame = [this](const QPointF& p) {
    // Frames count only while animating_ is set, so resetting the curve at rest cannot move the
    // origin.
    if (animating_) apply(p);
  };
}

ScrollModel::~ScrollModel() {
  animating_ = false;
  motion_->value.onFrame = nullptr;
  motion_->value.settled = nullptr;
}

QPointF ScrollModel::maximumOrigin() const {
  return {std::max(content_.width() - viewport_.width(), 0.0), std::max(content_.height() - viewport_.height(), 0.0)};
}

QPointF ScrollModel::clamped(QPointF p) const {
  const QPointF most = maximumOrigin();
  // std::clamp would pass NaN through, so it becomes 0. With content 1000 wide and a viewport of
  // 300, x = 900 gives 700; with content 200 wide the maximum is 0.
  auto axis = [](double v, double max) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, max); };
  return {axis(p.x(), most.x()), axis(p.y(), most.y())};
}

void ScrollModel::apply(QPointF p) {
  const QPointF next = clamped(p);
  if (next == origin_) return;
  const QPointF from = origin_;
  origin_ = next;
  emit moved(from, next);
}

void ScrollModel::setContentSize(QSizeF size) {
  content_ = size;
  apply(origin_);
}

void ScrollModel::setViewportSize(QSizeF size) {
  viewport_ = size;
  apply(origin_);
}

bool ScrollModel::isAnimating() const { return animating_; }

void ScrollModel::replaceMove() {
  // Makes any finish still pending for the old move stale.
  ++generation_;
  const bool wasAnimating = animating_;
  animating_ = false;
  if (wasAnimating) motion_->value.set(origin_, Transaction::none());  // stops the curve where it is
  if (auto done = std::exchange(done_, nullptr)) done();
}

void ScrollModel::finishMove(std::uint64_t generation) {
  if (generation != generation_) return;
  animating_ = false;
  if (auto done = std::exchange(done_, nullptr)) done();
}

void ScrollModel::setOrigin(QPointF origin) {
  replaceMove();
  apply(origin);
}

void ScrollModel::animateOrigin(QPointF to, Platform::Animation animation, std::function<void()> done) {
  const bool wasAnimating = animating_;
  // The replaced move's `done` runs now; the curve itself retargets from where it is.
  ++generation_;
  if (auto previous = std::exchange(done_, nullptr)) previous();
  done_ = std::move(done);
  const std::uint64_t generation = generation_;
  const QPointF target = clamped(to);
  const Transaction tx{animation};
  if (!tx.animates() || animation.duration() <= 0 || target == origin_) {
    animating_ = false;
    if (wasAnimating) motion_->value.set(origin_, Transaction::none());
    apply(target);
    // Queued so that `done` runs after this call has returned; if another move starts first, the
    // generation no longer matches and nothing runs twice.
    QMetaObject::invokeMethod(this, [this, generation] { finishMove(generation); }, Qt::QueuedConnection);
    return;
  }
  // Jumps and wheel steps change origin_ without touching the curve, so a curve at rest must first
  // be brought to the origin or it would start from an old place.
  if (!wasAnimating) motion_->value.set(origin_, Transaction::none());
  motion_->value.settled = [this, generation] { finishMove(generation); };
  animating_ = true;
  motionStart_ = Animator::shared().now();
  motion_->value.set(target, tx);
}

QPointF ScrollModel::wheelDelta(const QWheelEvent& event) {
  QPointF step;
  if (!event.pixelDelta().isNull()) {
    // Qt's deltas are positive towards the start of the document, the opposite of the origin's
    // direction. One notch down is -120, which at 3 lines per notch gives 3 × 20 = +60 points.
    step = -QPointF(event.pixelDelta());
  } else {
    const double perNotch = QApplication::wheelScrollLines() * pointsPerLine;
    step = -QPointF(event.angleDelta()) / 120.0 * perNotch;
  }
  // An event that already has a horizontal part is left as it is.
  if (event.phase() == Qt::NoScrollPhase && event.modifiers().testFlag(Qt::ShiftModifier) && step.x() == 0) {
    step = {step.y(), 0};
  }
  return step;
}

bool ScrollModel::wheel(const QWheelEvent& event, Qt::Orientations axes) {
  if (!axes.testFlag(Qt::Horizontal) && !axes.testFlag(Qt::Vertical)) return false;
  if (animating_ && Animator::shared().now() - motionStart_ < wheelBlockSeconds) return true;
  QPointF step = wheelDelta(event);
  if (!axes.testFlag(Qt::Horizontal)) step.setX(0);
  if (!axes.testFlag(Qt::Vertical)) step.setY(0);
  if (wheelStepFilter) step = wheelStepFilter(step);
  // Runs the old move's `done` before the step, which then adds to the origin the curve had
  // reached.
  if (animating_) replaceMove();
  if (!clock_) clock_ = dependencies_.get<Platform::ContinuousClockKey>();
  const double seconds = std::chrono::duration<double>(clock_->now().time_since_epoch()).count();
  emit wheelStep(event.phase(), seconds);
  // Clamping may swallow the step: at the far end wheelStep is still emitted but `moved` is not.
  apply(origin_ + step);
  return true;
}

}  // namespace Platform::UI
