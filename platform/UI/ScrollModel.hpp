#pragma once

// The scroll position of a virtual document that no widget is as large as: a grid thousands of
// columns wide is painted by viewport-sized "ports" (canvas, header, strip, sidebar) that each draw
// and hit-test document coordinates over one model. The visible rectangle is (origin, viewport
// size); the origin stays in [0, max(content − viewport, 0)] on each axis.
//
//   model.setContentSize({3650 * 220, 1472});
//   model.animateOrigin({x, model.origin().y()}, Platform::Animation::easeOut(0.3), [] { settle(); });
//   bool wheelEvent(QWheelEvent* e) { if (model.wheel(*e, Qt::Horizontal)) e->accept(); }
//
// One model per grid, on the main actor.

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Concurrency/Clock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Animation.hpp"

class QWheelEvent;

namespace Platform::UI {

class ScrollModel final : public QObject {
  Q_OBJECT
 public:
  // Wheel events are dropped for this long into an animated move, so a navigation's target is not
  // fought; a later wheel step replaces the move.
  static constexpr double wheelBlockSeconds = 0.5;
  // Points per wheel line when the event has no pixel delta.
  static constexpr double pointsPerLine = 20;

  // `clock` times the wheel steps; without one, the `continuousClock` dependency current at
  // construction, read at the first wheel step.
  explicit ScrollModel(QObject* parent = nullptr, Platform::ClockRef clock = {});
  ~ScrollModel() override;

  QPointF origin() const { return origin_; }
  QSizeF contentSize() const { return content_; }
  QSizeF viewportSize() const { return viewport_; }
  QRectF visibleRect() const { return {origin_, viewport_}; }
  // The largest origin: max(content − viewport, 0) on each axis.
  QPointF maximumOrigin() const;

  // Both re-clamp the origin (a moved signal when it changes).
  void setContentSize(QSizeF size);
  void setViewportSize(QSizeF size);

  // Moves at once, each axis clamped. A running animated move stops; its `done` runs now.
  void setOrigin(QPointF origin);
  // Moves to `to` (clamped) with the animation; `done` runs exactly once: when the move ends, or at
  // once when a later move replaces it. Under reduced motion the move jumps and `done` runs on the
  // next turn of the event loop.
  void animateOrigin(QPointF to, Platform::Animation animation, std::function<void()> done = {});
  bool isAnimating() const;

  // Takes a wheel event on the given axes (the other part is dropped): the pixel delta when the
  // event has one, else lines × 20 points per 120 of angle; Shift turns a phase-less vertical
  // notch into a horizontal one. The filter may then adjust the step; wheelStep is emitted and the
  // origin moves by it. Dropped (answered true, nothing moves) in the first 0.5 s of an animated
  // move. False only when none of the event's axes is taken.
  bool wheel(const QWheelEvent& event, Qt::Orientations axes);
  // The step (in document points, the origin's direction) an event asks for, before axes and filter.
  static QPointF wheelDelta(const QWheelEvent& event);

  // The owner's say over each wheel step: given the step the event proposes (after the axes are
  // applied), returns the step to take.
  std::function<QPointF(QPointF proposed)> wheelStepFilter;

 signals:
  void moved(QPointF from, QPointF to);
  // Before each wheel step the model takes, with the event's phase and the clock's time in seconds.
  // Programmatic moves never emit it.
  void wheelStep(Qt::ScrollPhase phase, double steadySeconds);

 private:
  class Motion;
  QPointF clamped(QPointF p) const;
  void apply(QPointF p);
  void finishMove(std::uint64_t generation);
  void replaceMove();

  QPointF origin_;
  QSizeF content_;
  QSizeF viewport_;
  Platform::ClockRef clock_;
  Platform::DependencyValues dependencies_;
  std::unique_ptr<Motion> motion_;
  std::function<void()> done_;
  std::uint64_t generation_ = 0;
  double motionStart_ = 0;
  bool animating_ = false;
};

}  // namespace Platform::UI
