/*
 * Drives the running animations from a single timer. A node enters the list through startTicking,
 * each tick hands it the shared timestamp, and a step that returns false takes it out again.
 * Callbacks for settled nodes run after the stepping loop, and owners are asked to repaint last,
 * so one frame shows the result of both. The timer starts with the first node and stops with the
 * last; under the manual clock, advance() calls the same tick instead.
 */
#include "platform/UI/Animator.hpp"

#include <QEasingCurve>

#include "platform/Feature/Animation.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace Platform::UI {

QEasingCurve easingCurve(Platform::Animation::Curve curve) {
  using Curve = Platform::Animation::Curve;
  // The spline starts at (0, 0) and ends at (1, 1), so the two control points alone shape the
  // curve.
  auto bezier = [](QPointF c1, QPointF c2) {
    QEasingCurve e(QEasingCurve::BezierSpline);
    e.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return e;
  };
  switch (curve) {
    case Curve::easeIn:
      return bezier({0.42, 0}, {1, 1});
    case Curve::easeOut:
      return bezier({0, 0}, {0.58, 1});
    case Curve::easeInOut:
      return bezier({0.42, 0}, {0.58, 1});
    case Curve::linear:
    // A spring has no bezier form here and gets the linear fallback.
    case Curve::spring:
      break;
  }
  return QEasingCurve(QEasingCurve::Linear);
}

AnimationNode::~AnimationNode() {
  // With no application object, shared() would build an animator without an owner, so a node
  // destroyed that late leaves the lists alone.
  if (QCoreApplication::instance() == nullptr) {
    return;
  }
  auto& animator = Animator::shared();
  if (ticking_) {
    animator.remove(this);
  }
  animator.forget(this);
}

void AnimationNode::startTicking() {
  if (!ticking_) {
    ticking_ = true;
    Animator::shared().add(this);
  }
}

void AnimationNode::stopTicking() {
  if (ticking_) {
    auto& animator = Animator::shared();
    animator.remove(this);
    // Comes last because didSettle may destroy this node; no member may be touched after it.
    didSettle();
  }
}

Animator& Animator::shared() {
  // Owned by the application object, so its timer dies before the event loop does.
  static QPointer<Animator> instance;
  // The pointer clears itself when the application object deletes the animator, so a later
  // application gets a new one.
  if (!instance) {
    instance = new Animator(QCoreApplication::instance());
  }
  return *instance;
}

Animator::Animator(QObject* parent) : QObject(parent) {
  timer_.setTimerType(Qt::PreciseTimer);
  double hz = 60;
  if (auto* screen = QGuiApplication::primaryScreen(); screen != nullptr && screen->refreshRate() > 1) {
    hz = screen->refreshRate();
  }
  // Whole milliseconds, rounded down: 60 Hz gives 16 and 144 Hz gives 6. The floor of 1 prevents a
  // zero interval above 1000 Hz.
  timer_.setInterval(std::max(1, static_cast<int>(1000 / hz)));
  connect(&timer_, &QTimer::timeout, this, &Animator::tick);
  clock_.start();
  if (const char* reduce = std::getenv("VORNA_REDUCE_MOTION"); reduce != nullptr && std::strcmp(reduce, "1") == 0) {
    reducedMotion_ = true;
  }
}

void Animator::setReducedMotion(bool on) {
  if (on == reducedMotion_) {
    return;
  }
  // Set before finishAll, so code run by finishing nodes already reads the new setting.
  reducedMotion_ = on;
  if (on) {
    finishAll();
  }
  emit reducedMotionChanged(on);
}

void Animator::useManualClock(bool on) {
  if (on == manual_) {
    return;
  }
  // Read under the old mode before the switch, so time never jumps. Switching at 2.5 s freezes the
  // clock at 2.5; after advancing 0.5 s, switching back restarts the elapsed part from 3.0.
  manualNow_ = now();
  manual_ = on;
  if (on) {
    timer_.stop();
  } else {
    clock_.restart();
    if (!running_.empty()) {
      timer_.start();
    }
  }
}

double Animator::now() const {
  if (manual_) {
    return manualNow_;
  }
  return manualNow_ + static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

void Animator::advance(std::chrono::nanoseconds dt) {
  constexpr double frame = 1.0 / 60;
  double remaining = static_cast<double>(dt.count()) / 1e9;
  // 40 ms becomes steps of about 16.7, 16.7 and 6.7 ms. The small threshold keeps rounding residue
  // from causing an extra tick.
  while (remaining > 1e-12) {
    const double step = std::min(frame, remaining);
    manualNow_ += step;
    remaining -= step;
    tick();
    QCoreApplication::sendPostedEvents();
  }
}

void Animator::finishAll() {
  // Finishing may start other nodes (a transition's end); repeat until nothing runs.
  for (int pass = 0; pass < 16 && !running_.empty(); ++pass) {
    // The list and flags are cleared before any finish() runs, so a node started from there
    // registers anew and is met by the next pass.
    auto nodes = running_;
    running_.clear();
    for (auto* node : nodes) {
      node->ticking_ = false;
    }
    std::vector<QPointer<QObject>> owners;
    for (auto* node : nodes) {
      node->finish();
      if (node->repaintsOwner()) owners.emplace_back(node->owner());
    }
    settleAll(nodes);
    repaint(owners);
  }
  timer_.stop();
}

void Animator::add(AnimationNode* node) {
  running_.push_back(node);
  if (!manual_ && !timer_.isActive()) {
    timer_.start();
  }
}

void Animator::remove(AnimationNode* node) {
  std::erase(running_, node);
  node->ticking_ = false;
  if (running_.empty()) {
    timer_.stop();
  }
}

void Animator::tick() {
  const double t = now();
  auto nodes = running_;  // a step may add or remove nodes
  std::vector<QPointer<QObject>> owners;
  std::vector<AnimationNode*> settled;
  for (auto* node : nodes) {
    if (std::find(running_.begin(), running_.end(), node) == running_.end()) {
      continue;  // removed by an earlier step
    }
    // Noted before the step, so the frame in which a node settles is painted too.
    if (node->repaintsOwner()) owners.emplace_back(node->owner());
    if (!node->step(t)) {
      // Removed before its callback runs, so didSettle can start the node again.
      remove(node);
      settled.push_back(node);
    }
  }
  settleAll(settled);
  repaint(owners);
}

void Animator::settleAll(const std::vector<AnimationNode*>& nodes) {
  // A settled callback may destroy other settled nodes; each destruction is seen through `alive`.
  alive_ = nodes;
  for (std::size_t i = 0; i < alive_.size(); ++i) {
    if (auto* node = alive_[i]) {
      // Cleared first, so a node that is destroyed or restarted by its own callback is not visited
      // again.
      alive_[i] = nullptr;
      node->didSettle();
    }
  }
  alive_.clear();
}

void Animator::forget(AnimationNode* node) {
  std::replace(alive_.begin(), alive_.end(), node, static_cast<AnimationNode*>(nullptr));
}

void Animator::repaint(const std::vector<QPointer<QObject>>& owners) {
  std::set<QObject*> seen;
  for (const auto& owner : owners) {
    // Owners deleted by a callback read as null here, and several nodes of one owner lead to one
    // update.
    if (owner && seen.insert(owner.data()).second) {
      if (auto* widget = qobject_cast<QWidget*>(owner.data())) {
        widget->update();
      }
    }
  }
}

}  // namespace Platform::UI
