#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace Platform {

// A point in time: seconds since 2001-01-01 00:00:00 UTC, as a double, compared exactly. Stored
// files and peers carry this number as it stands, so no rounding happens anywhere on the way.
class Date {
 public:
  // Seconds between 1970-01-01 and 2001-01-01.
  static constexpr double unixEpochOffset = 978307200.0;

  constexpr Date() = default;
  constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

  static Date now();
  static constexpr Date fromTimeIntervalSince1970(double unixSeconds) {
    return Date(unixSeconds - unixEpochOffset);
  }
  static constexpr Date distantPast() { return Date(-63114076800.0); }
  static constexpr Date distantFuture() { return Date(63113904000.0); }

  constexpr double timeIntervalSinceReferenceDate() const { return seconds_; }
  constexpr double timeIntervalSince1970() const { return seconds_ + unixEpochOffset; }
  constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
  constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

  // The whole microsecond since 1970 at or before this instant: the cloud keeps stamps to the
  // microsecond, so two stamps are ordered as the cloud will order them by these. Exact for every
  // microsecond a Date can carry.
  std::int64_t microsecondsSince1970() const;
  static Date fromMicrosecondsSince1970(std::int64_t micros);
  // Whole seconds since 1970 and the microseconds within that second (never negative).
  static std::pair<std::int64_t, std::int64_t> secondsAndMicroseconds(std::int64_t microsSince1970);
  // The first whole microsecond after this instant's: a stamp that must come after this one
  // everywhere, in the cloud as here.
  Date nextMicrosecond() const { return fromMicrosecondsSince1970(microsecondsSince1970() + 1); }

  constexpr bool operator==(const Date&) const = default;
  constexpr auto operator<=>(const Date&) const = default;

 private:
  double seconds_ = 0.0;
};

}  // namespace Platform

template <>
struct std::hash<Platform::Date> {
  std::size_t operator()(Platform::Date date) const noexcept {
    return std::hash<double>{}(date.timeIntervalSinceReferenceDate());
  }
};
