#pragma once

// The one ticker behind every running animation. Each frame takes one timestamp for all animated
// values and then asks each owning widget once to repaint. Tests switch to a manual clock, where
// time moves only through advance(), frame by frame.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <vector>

namespace Platform::UI {

// Something that moves over time: an animated value, a transition, a glide of a row.
class AnimationNode {
 public:
  explicit AnimationNode(QObject* owner) : owner_(owner) {}
  virtual ~AnimationNode();
  AnimationNode(const AnimationNode&) = delete;
  AnimationNode& operator=(const AnimationNode&) = delete;

  // Moves to time `now` (seconds on the animator's clock); false once settled.
  virtual bool step(double now) = 0;
  // Jumps to the end (reduced motion switched on, finishAll).
  virtual void finish() = 0;
  // Called once the node has stopped ticking; it may destroy the node.
  virtual void didSettle() {}
  // Whether its steps change what the owner shows; a wait that only ends at a deadline does not,
  // and its owner is left unpainted while it ticks.
  virtual bool repaintsOwner() const { return true; }

  QObject* owner() const { return owner_; }

 protected:
  // Starts ticking this node (idempotent).
  void startTicking();
  bool ticking() const { return ticking_; }
  // Stops ticking now and runs didSettle (a jump while moving).
  void stopTicking();

 private:
  friend class Animator;
  QPointer<QObject> owner_;
  bool ticking_ = false;
};

class Animator final : public QObject {
  Q_OBJECT
 public:
  // The animator of the application (made on first use, owned by the application object).
  static Animator& shared();

  // On: every change jumps to its end, and running animations finish at once.
  void setReducedMotion(bool on);
  bool reducedMotion() const { return reducedMotion_; }

  // Tests: time moves only through advance().
  void useManualClock(bool on);
  bool manualClock() const { return manual_; }
  // Moves the manual clock in frames of 1/60 s, processing posted events between frames.
  void advance(std::chrono::nanoseconds dt);
  // Ends every running animation at its target (before a snapshot).
  void finishAll();

  // Seconds on the animator's clock.
  double now() const;
  bool idle() const { return running_.empty(); }

 signals:
  void reducedMotionChanged(bool on);

 private:
  friend class AnimationNode;
  explicit Animator(QObject* parent);
  void add(AnimationNode* node);
  void remove(AnimationNode* node);
  void tick();
  void settleAll(const std::vector<AnimationNode*>& nodes);
  void forget(AnimationNode* node);
  static void repaint(const std::vector<QPointer<QObject>>& owners);

  std::vector<AnimationNode*> running_;
  std::vector<AnimationNode*> alive_;  // nodes whose didSettle is still to run
  QTimer timer_;
  QElapsedTimer clock_;
  double manualNow_ = 0;
  bool manual_ = false;
  bool reducedMotion_ = false;
};

}  // namespace Platform::UI
