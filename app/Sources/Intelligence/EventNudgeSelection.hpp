#pragma once

#include <cstdint>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "app/Sources/Intelligence/FollowUpContext.hpp"
#include "platform/Base/Date.hpp"

namespace Platform {
class Calendar;
}

namespace Vorna {

struct EventNotificationType;

// A coming event chosen for a nudge, when the nudge fires and the event's score.
struct EventNudgeCandidate {
  EventSearchHit event;
  Platform::Date fireDate;
  std::int64_t score = 0;

  bool operator==(const EventNudgeCandidate&) const = default;
};

// Which events of today and tomorrow get a nudge, and when it fires: rule-based, no model call.
// Functions of their arguments alone.
namespace EventNudgeSelection {

struct SelectionConfig {
  std::int64_t maxPerDay = 3;
  double minimumLeadTime = 1800.0;
  double leadTime = 600.0;
  std::int64_t earliestHour = 6;
  std::int64_t latestHour = 23;
  std::int64_t minimumScore = 2;

  bool operator==(const SelectionConfig&) const = default;
};

// Seconds before the start from the first of the user's default event notifications; 900 for none.
double leadTime(const std::vector<EventNotificationType>& defaults);

// The day's timed, confirmed events whose fire time (start less the lead time) is at least the
// minimum lead after now, inside the day and between the hours, scoring at least the minimum;
// best score first, then the earlier fire time, then the smaller eventID; at most maxPerDay.
std::vector<EventNudgeCandidate> candidatesForDay(const FollowUpContext::DaySlice& slice,
                                                  Platform::Date now,
                                                  const Platform::Calendar& calendar,
                                                  const SelectionConfig& config);
// Today's candidates, then tomorrow's.
std::vector<EventNudgeCandidate> selectCandidates(const FollowUpContext& context,
                                                  Platform::Date now,
                                                  const Platform::Calendar& calendar,
                                                  const SelectionConfig& config);

}  // namespace EventNudgeSelection

}  // namespace Vorna
