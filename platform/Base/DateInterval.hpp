#pragma once

#include "platform/Base/Date.hpp"

namespace Platform {

// A span of time from `start`, lasting `duration` seconds; `end` is just past its last instant.
struct DateInterval {
  Date start;
  double duration = 0.0;

  constexpr DateInterval() = default;
  constexpr DateInterval(Date startDate, double seconds) : start(startDate), duration(seconds) {}
  static constexpr DateInterval fromTo(Date startDate, Date endDate) {
    return DateInterval(startDate, endDate.timeIntervalSince(startDate));
  }

  constexpr Date end() const { return start.addingTimeInterval(duration); }
  // Both ends included, as the platform's interval test does.
  constexpr bool contains(Date date) const { return start <= date && date <= end(); }

  constexpr bool operator==(const DateInterval&) const = default;
};

}  // namespace Platform
