#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/CivilDate.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Platform::GoogleApi {

// The date texts of the Calendar API. Writing: an instant in UTC as "YYYY-MM-DDTHH:MM:SSZ", with
// ".mmm" only when the milliseconds (rounded to the nearest) are not zero; a day as "YYYY-MM-DD".
// Reading: an RFC 3339 date-time with any offset ("Z" or "+hh:mm") and any number of fraction
// digits, the same without an offset in a given zone, and a bare full-date. Years run from 0000 to 9999; anything else reads as nothing.
// Which instant stands for a day, and which day an instant writes, is the caller's rule.
struct DateTimeText {
  static std::string write(Date instant);
  static std::string write(CivilDate day);

  static std::optional<Date> readDateTime(std::string_view text);
  // A date-time written without an offset, as a wall time in `zone`: a time a daylight-saving
  // change skips moves forward by the gap, a repeated one is read as the zone's rules give. A
  // text with an offset (or "Z") reads as nothing here.
  static std::optional<Date> readLocalDateTime(std::string_view text, const TimeZone& zone);
  static std::optional<CivilDate> readDate(std::string_view text);
};

}  // namespace Platform::GoogleApi
