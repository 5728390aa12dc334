#pragma once

// A visual property that moves: a target and the presented value read in paintEvent. set() with an
// animating transaction moves the presented value there (a spring, or a timing curve); without
// one, or under reduced motion, it jumps.
//
//   UI::Animated<QColor> fill_{this, Qt::transparent};
//   fill_.set(hovered ? hoverColour : Qt::transparent, tx);     // in a render
//   painter.fillPath(path, fill_.value());                       // in paintEvent
//
// Springs retarget keeping position and velocity; curves add a segment per interruption
// (presented = target + sum of offset_i * (1 - curve_i(t))), so a fade never jumps.

#include <QColor>
#include <QEasingCurve>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/UI/Animator.hpp"
#include "platform/UI/Spring.hpp"
#include "platform/UI/Transaction.hpp"

namespace Platform::UI {

// How a type is taken apart into components that move independently.
template <class T>
struct Interpolation;

template <>
struct Interpolation<double> {
  static constexpr std::size_t size = 1;
  static constexpr double precision = 1.0 / 256;  // points
  static std::array<double, 1> split(double v) { return {v}; }
  static double join(const std::array<double, 1>& c) { return c[0]; }
};
template <>
struct Interpolation<QPointF> {
  static constexpr std::size_t size = 2;
  static constexpr double precision = 1.0 / 256;
  static std::array<double, 2> split(QPointF v) { return {v.x(), v.y()}; }
  static QPointF join(const std::array<double, 2>& c) { return {c[0], c[1]}; }
};
template <>
struct Interpolation<QSizeF> {
  static constexpr std::size_t size = 2;
  static constexpr double precision = 1.0 / 256;
  static std::array<double, 2> split(QSizeF v) { return {v.width(), v.height()}; }
  static QSizeF join(const std::array<double, 2>& c) { return {c[0], c[1]}; }
};
template <>
struct Interpolation<QRectF> {
  static constexpr std::size_t size = 4;
  static constexpr double precision = 1.0 / 256;
  static std::array<double, 4> split(const QRectF& v) { return {v.x(), v.y(), v.width(), v.height()}; }
  static QRectF join(const std::array<double, 4>& c) { return {c[0], c[1], c[2], c[3]}; }
};
template <>
struct Interpolation<QColor> {
  static constexpr std::size_t size = 4;
  static constexpr double precision = 1.0 / 512;  // components run from 0 to 1
  // Premultiplied, so that a fade to transparent does not pass through a dark fringe.
  static std::array<double, 4> split(const QColor& v) {
    const double a = v.alphaF();
    return {v.redF() * a, v.greenF() * a, v.blueF() * a, a};
  }
  static QColor join(const std::array<double, 4>& c) {
    const double a = std::clamp(c[3], 0.0, 1.0);
    if (a <= 0) {
      return QColor::fromRgbF(0, 0, 0, 0);
    }
    auto unit = [&](double x) { return static_cast<float>(std::clamp(x / a, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(c[0]), unit(c[1]), unit(c[2]), static_cast<float>(a));
  }
};

template <class T>
concept Interpolatable = requires { Interpolation<T>::size; };

// The easing of a timing curve, as the cubic Bezier splines the views expect.
QEasingCurve easingCurve(Platform::Animation::Curve curve);

template <Interpolatable T>
class Animated final : public AnimationNode {
  using I = Interpolation<T>;
  using Vec = std::array<double, I::size>;

 public:
  Animated(QObject* owner, T initial) : AnimationNode(owner), target_(I::split(initial)), presented_(initial) {}

  void set(const T& target, const Transaction& tx = Transaction::current()) {
    const Vec next = I::split(target);
    if (next == target_ && !ticking()) {
      return;
    }
    if (!tx.animates() || tx.animation->duration() <= 0) {
      jump(next);
      return;
    }
    const double t = Animator::shared().now();
    const Platform::Animation& a = *tx.animation;
    if (a.curve() == Platform::Animation::Curve::spring) {
      // The spring takes over from the presented value and the current velocity.
      const Vec now = sample(t);
      const Vec v = velocity(t);
      Vec x0{};
      for (std::size_t i = 0; i < I::size; ++i) {
        x0[i] = now[i] - next[i];
      }
      const Spring final(a.response(), a.dampingFraction());
      std::optional<Spring> from;
      if (spring_ && a.blendDuration() > 0) {
        from = spring_->params;
      }
      segments_.clear();
      spring_ = SpringPart{from.value_or(final), final, x0, v, t, from, t, a.blendDuration()};
    } else {
      Vec offset{};
      for (std::size_t i = 0; i < I::size; ++i) {
        offset[i] = target_[i] - next[i];
      }
      segments_.push_back(Segment{easingCurve(a.curve()), offset, t, a.duration()});
    }
    target_ = next;
    presented_ = I::join(sample(t));
    frame();
    startTicking();
  }

  // The value to draw now.
  const T& value() const { return presented_; }
  T target() const { return I::join(target_); }
  bool isAnimating() const { return ticking(); }

  // Runs once each time a motion comes to rest (transitions end here).
  std::function<void()> settled;
  // Runs with the presented value after every frame and jump (geometry that follows the value).
  std::function<void(const T&)> onFrame;

  bool step(double now) override {
    if (spring_ && spring_->from) {
      rebaseBlend(now);
    }
    presented_ = I::join(sample(now));
    std::erase_if(segments_, [&](const Segment& s) { return now - s.start >= s.duration; });
    if (spring_) {
      const double t = now - spring_->start;
      bool rest = true;
      for (std::size_t i = 0; i < I::size; ++i) {
        const auto p = spring_->params.at(spring_->x0[i], spring_->v0[i], t);
        if (std::abs(p.position) >= I::precision || std::abs(p.velocity) >= I::precision) {
          rest = false;
        }
      }
      if (rest) {
        spring_.reset();
      }
    }
    if (!spring_ && segments_.empty()) {
      presented_ = I::join(target_);
      frame();
      return false;
    }
    frame();
    return true;
  }
  void finish() override {
    spring_.reset();
    segments_.clear();
    presented_ = I::join(target_);
    frame();
  }
  void didSettle() override {
    if (settled) {
      auto callback = settled;  // the callback may destroy this value
      callback();
    }
  }

 private:
  struct SpringPart {
    Spring params;  // in force now
    Spring final;   // what the blend reaches
    Vec x0;
    Vec v0;
    double start;
    std::optional<Spring> from;  // the spring being blended away from
    double blendStart;
    double blend;
  };
  struct Segment {
    QEasingCurve curve;
    Vec offset;
    double start;
    double duration;
  };

  void jump(const Vec& next) {
    const bool was = ticking();
    target_ = next;
    spring_.reset();
    segments_.clear();
    presented_ = I::join(target_);
    frame();
    if (auto* widget = qobject_cast<QWidget*>(owner())) {
      widget->update();
    }
    if (was) {
      stopTicking();  // may run `settled`, which may destroy this value
    }
  }

  void frame() {
    if (onFrame) {
      onFrame(presented_);
    }
  }

  Vec sample(double now) const {
    Vec out = target_;
    if (spring_) {
      const double t = now - spring_->start;
      for (std::size_t i = 0; i < I::size; ++i) {
        out[i] += spring_->params.at(spring_->x0[i], spring_->v0[i], t).position;
      }
    }
    for (const auto& s : segments_) {
      const double progress = s.duration <= 0 ? 1 : std::clamp((now - s.start) / s.duration, 0.0, 1.0);
      const double remaining = 1 - s.curve.valueForProgress(progress);
      for (std::size_t i = 0; i < I::size; ++i) {
        out[i] += s.offset[i] * remaining;
      }
    }
    return out;
  }
  Vec velocity(double now) const {
    Vec out{};
    if (spring_) {
      const double t = now - spring_->start;
      for (std::size_t i = 0; i < I::size; ++i) {
        out[i] = spring_->params.at(spring_->x0[i], spring_->v0[i], t).velocity;
      }
    }
    constexpr double h = 1e-4;  // curves: a numeric derivative is enough to hand over smoothly
    for (const auto& s : segments_) {
      if (s.duration <= 0) {
        continue;
      }
      const double p0 = std::clamp((now - s.start) / s.duration, 0.0, 1.0);
      const double p1 = std::clamp((now + h - s.start) / s.duration, 0.0, 1.0);
      const double d = (s.curve.valueForProgress(p0) - s.curve.valueForProgress(p1)) / h;
      for (std::size_t i = 0; i < I::size; ++i) {
        out[i] += s.offset[i] * d;
      }
    }
    return out;
  }
  // Moves the spring's response and damping from the old spring's over the blend duration.
  void rebaseBlend(double now) {
    auto& s = *spring_;
    const double t = now - s.start;
    for (std::size_t i = 0; i < I::size; ++i) {
      const auto p = s.params.at(s.x0[i], s.v0[i], t);
      s.x0[i] = p.position;
      s.v0[i] = p.velocity;
    }
    s.start = now;
    const double k = std::clamp((now - s.blendStart) / s.blend, 0.0, 1.0);
    s.params = Spring(s.from->response() + (s.final.response() - s.from->response()) * k,
                      s.from->dampingFraction() + (s.final.dampingFraction() - s.from->dampingFraction()) * k);
    if (k >= 1) {
      s.from.reset();
    }
  }

  Vec target_;
  T presented_;
  std::optional<SpringPart> spring_;
  std::vector<Segment> segments_;
};

}  // namespace Platform::UI
