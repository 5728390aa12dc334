#pragma once

// An animation as a plain value, carried from a send to whoever observes the change it causes. The
// view layer turns it into its own curves; nothing here depends on Qt.

#include <string>

namespace Platform {

class Animation {
 public:
  enum class Curve { spring, easeIn, easeOut, easeInOut, linear };

  // A spring by its response (seconds), damping fraction (1 = critically damped) and the duration
  // over which it blends with a running animation.
  static constexpr Animation spring(double response, double dampingFraction, double blendDuration) {
    return Animation(Curve::spring, response, dampingFraction, blendDuration);
  }
  static constexpr Animation easeIn(double duration) { return Animation(Curve::easeIn, duration, 0, 0); }
  static constexpr Animation easeOut(double duration) { return Animation(Curve::easeOut, duration, 0, 0); }
  static constexpr Animation easeInOut(double duration) { return Animation(Curve::easeInOut, duration, 0, 0); }
  static constexpr Animation linear(double duration) { return Animation(Curve::linear, duration, 0, 0); }

  constexpr Curve curve() const { return curve_; }
  // The duration of a timing curve; the response of a spring.
  constexpr double duration() const { return duration_; }
  constexpr double response() const { return duration_; }
  constexpr double dampingFraction() const { return dampingFraction_; }
  constexpr double blendDuration() const { return blendDuration_; }

  constexpr bool operator==(const Animation&) const = default;

  std::string debugDescription() const;

 private:
  constexpr Animation(Curve curve, double duration, double dampingFraction, double blendDuration)
      : curve_(curve), duration_(duration), dampingFraction_(dampingFraction), blendDuration_(blendDuration) {}

  Curve curve_;
  double duration_;
  double dampingFraction_;
  double blendDuration_;
};

}  // namespace Platform
