#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"

namespace Platform {

// The internet date-time form of ISO 8601 (RFC 3339): "2026-12-15T08:00:00Z". Locale-free.
//
// Writing: in UTC with the letter Z unless another offset is set; seconds are truncated toward the
// past, or carry three fraction digits with fractional seconds. Reading: date with dashes, "T",
// time with colons, then "Z" or an offset "+01:00"; fraction digits are required with fractional
// seconds and refused without them, as the platform's formatter does.
class ISO8601DateFormatter {
 public:
  ISO8601DateFormatter() = default;
  explicit ISO8601DateFormatter(bool withFractionalSeconds)
      : withFractionalSeconds_(withFractionalSeconds) {}

  bool withFractionalSeconds() const { return withFractionalSeconds_; }
  void setWithFractionalSeconds(bool value) { withFractionalSeconds_ = value; }
  // The offset written, in seconds east of UTC (a whole number of minutes); 0 writes "Z".
  void setSecondsFromGMT(int seconds) { secondsFromGMT_ = seconds; }

  std::string string(Date date) const;
  std::optional<Date> date(std::string_view text) const;

 private:
  bool withFractionalSeconds_ = false;
  int secondsFromGMT_ = 0;
};

}  // namespace Platform
