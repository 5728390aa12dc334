#pragma once
// The line a bench prints for each of its goals, after its table, so a script can read the figures:
//   goal today-after-one-change-100k: 1.80 ms (goal <= 4) met
// A ratio goal gives the unit "x" (against the reference its table names) or "frame" (against the
// 8.3 ms frame of 120 Hz). A missed goal is reported, never a failure: the exit status stays 0.

#include <cstdio>
#include <string_view>

namespace VornaBench {

// Prints the goal line and answers whether the goal was met.
inline bool reportGoal(std::string_view name, double value, std::string_view unit, double limit) {
  const bool met = value <= limit;
  std::printf("goal %.*s: %.2f %.*s (goal <= %g) %s\n", static_cast<int>(name.size()), name.data(), value,
              static_cast<int>(unit.size()), unit.data(), limit, met ? "met" : "missed");
  std::fflush(stdout);
  return met;
}

}  // namespace VornaBench
