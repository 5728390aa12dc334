#pragma once

// The damped spring x'' = -w0^2 x - 2 zeta w0 x', solved in closed form so that a path does not
// depend on the frame rate. x is the displacement from the target: a spring starting at x0 with
// velocity v0 reaches 0.

namespace Platform::UI {

class Spring {
 public:
  struct Point {
    double position;
    double velocity;
  };

  // response: the period of the undamped spring in seconds; dampingFraction: 1 is critical.
  Spring(double response, double dampingFraction);

  Point at(double x0, double v0, double t) const;

  double response() const { return response_; }
  double angularFrequency() const { return omega_; }
  double dampingFraction() const { return zeta_; }

 private:
  double response_;
  double omega_;
  double zeta_;
};

}  // namespace Platform::UI
