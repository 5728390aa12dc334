#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/CivilDate.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Json.hpp"

namespace Platform {

// The instances of a recurring event as the fake Calendar service lists them: the RRULE, RDATE and
// EXDATE lines of the series expanded by libical in the series' time zone, each instance the
// series' JSON without its recurrence, with the id "<seriesId>_<YYYYMMDDTHHMMSSZ>" (timed, in
// UTC) or "<seriesId>_<YYYYMMDD>" (all-day), recurringEventId, originalStartTime and start and end
// moved to the instance.
struct GoogleTestSeries {
  struct Instance {
    std::string id;
    Date start;
    Json json;
  };

  // Instances starting before `horizon`, at most `limit` of them; none when the event has no
  // readable start, end or rule.
  static std::vector<Instance> expand(const Json& series, Date horizon, std::size_t limit = 2500);
  // The instant a start or end ("date" as 00:00 UTC of that day, or "dateTime") stands for.
  static std::optional<Date> instantOf(const Json& bound);
  // The id of the instance of a series starting at `start`.
  static std::string instanceId(const std::string& seriesId, Date start, bool allDay);
  // The UTC day of an instant, and the instant its 00:00 UTC is.
  static CivilDate utcDay(Date instant);
  static Date utcMidnight(CivilDate day);
};

}  // namespace Platform
