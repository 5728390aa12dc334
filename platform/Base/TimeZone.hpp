#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"

namespace Platform {

// A time zone named by its tz database identifier ("Europe/Berlin", "UTC"). A plain value: the
// rules behind the name live in ICU and are looked up per thread when needed.
//
// The system zone is, in this order: the process default set by `setProcessDefault` (tests pin it),
// the TZ environment variable, the link /etc/localtime, /etc/timezone, and "UTC".
class TimeZone {
 public:
  // The zone of that identifier; nothing when the identifier names no zone.
  static std::optional<TimeZone> fromIdentifier(std::string_view identifier);
  static TimeZone utc();  // "UTC"
  // The system zone as it is now (a fixed copy).
  static TimeZone current();
  // A zone that reads the system zone anew on every use, so a change of zone is followed at once.
  static TimeZone autoupdatingCurrent();

  // Pins the system zone for the whole process (tests); nothing returns to the system's own.
  static void setProcessDefault(std::optional<TimeZone> zone);

  // For the auto-updating zone, the system zone's identifier at the moment of the call.
  std::string identifier() const;
  bool isAutoupdating() const { return autoupdating_; }

  int secondsFromGMT(Date date) const;
  bool isDaylightSavingTime(Date date) const;
  // The first moment after `date` at which the zone's offset or its rules change; nothing when the
  // zone has no later change. A zone whose changes cannot be listed answers `date` itself, so that
  // a caller assumes the worst.
  std::optional<Date> nextTransition(Date date) const;

  bool operator==(const TimeZone&) const = default;

 private:
  TimeZone(std::string identifier, bool autoupdating)
      : identifier_(std::move(identifier)), autoupdating_(autoupdating) {}

  std::string identifier_;  // empty for the auto-updating zone
  bool autoupdating_ = false;
};

}  // namespace Platform
