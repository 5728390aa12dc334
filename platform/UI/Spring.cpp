/*
 * Solves the spring's motion in closed form: the constructor fixes frequency and damping, with a
 * floor that keeps the frequency finite, and at() picks one of three solutions from the damping
 * alone.
 */
#include "platform/UI/Spring.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::UI {

Spring::Spring(double response, double dampingFraction)
    : response_(std::max(response, 1e-6)),
      omega_(2 * std::numbers::pi / std::max(response, 1e-6)), zeta_(std::max(dampingFraction, 0.0)) {}

Spring::Point Spring::at(double x0, double v0, double t) const {
  const double w = omega_;
  const double z = zeta_;
  // Close to 1, wd and root below tend to 0 and are divided by, so this range has its own formula.
  if (std::abs(z - 1) < 1e-9) {  // critically damped
    const double e = std::exp(-w * t);
    const double b = v0 + w * x0;
    return {e * (x0 + b * t), e * (b - w * (x0 + b * t))};
  }
  if (z < 1) {  // under-damped: a decaying oscillation
    const double wd = w * std::sqrt(1 - z * z);
    const double e = std::exp(-z * w * t);
    const double b = (v0 + z * w * x0) / wd;
    const double c = std::cos(wd * t);
    const double s = std::sin(wd * t);
    const double x = e * (x0 * c + b * s);
    const double v = e * ((b * wd - z * w * x0) * c - (x0 * wd + z * w * b) * s);
    return {x, v};
  }
  // over-damped: two decaying exponentials
  const double root = std::sqrt(z * z - 1);
  // With w = 4 and z = 1.25, root is 0.75 and the rates are -2 and -8.
  const double r1 = -w * (z - root);
  const double r2 = -w * (z + root);
  const double c1 = (v0 - r2 * x0) / (r1 - r2);
  const double c2 = x0 - c1;
  const double e1 = std::exp(r1 * t);
  const double e2 = std::exp(r2 * t);
  return {c1 * e1 + c2 * e2, c1 * r1 * e1 + c2 * r2 * e2};
}

}  // namespace Platform::UI
