/*
 * Filters, scores and ranks events to decide which of them deserve a nudge. selectCandidates runs
 * candidatesForDay on each day slice that is present and joins the results; the cut to the maximum
 * is made per day, so a full today takes nothing from tomorrow. leadTime supplies the seconds a
 * caller puts into SelectionConfig, from which the fire times are derived.
 */
#include "app/Sources/Intelligence/EventNudgeSelection.hpp"

#include <algorithm>

#include "app/Sources/Data/Models/EventNotificationType.hpp"
#include "app/Sources/Intelligence/EventScoringConfig.hpp"
#include "platform/Base/Calendar.hpp"

namespace Vorna::EventNudgeSelection {

double leadTime(const std::vector<EventNotificationType>& defaults) {
  if (defaults.empty())
    return 900.0;
  return defaults.front().secondsBeforeStart();
}

std::vector<EventNudgeCandidate> candidatesForDay(const FollowUpContext::DaySlice& slice,
                                                  Platform::Date now,
                                                  const Platform::Calendar& calendar,
                                                  const SelectionConfig& config) {
  // Also keeps the cast to an unsigned size at the end from turning a negative maximum into a huge
  // one.
  if (config.maxPerDay < 1)
    return {};
  const Platform::Date windowStart = calendar.startOfDay(slice.date);
  // One calendar day and not 86400 seconds, so the window holds when the clocks change. If the day
  // cannot be added, the window is empty and no event passes.
  const Platform::Date windowEnd =
      calendar.dateByAdding(Platform::Calendar::Component::day, 1, windowStart)
          .value_or(windowStart);
  const Platform::Date earliestFire = now.addingTimeInterval(config.minimumLeadTime);

  std::vector<EventNudgeCandidate> candidates;
  for (const auto& event : slice.events) {
    if (event.isAllDay || event.status != ZelCore::EventStatus::confirmed)
      continue;
    const Platform::Date fire = event.startDate.addingTimeInterval(-config.leadTime);
    if (fire < earliestFire)
      continue;
    // The window applies to the fire time: with a lead of 900 seconds, an event at 00:10 fires at
    // 23:55 the day before and is left out of its own day's slice.
    if (fire < windowStart || !(fire < windowEnd))
      continue;
    const int hour = calendar.component(Platform::Calendar::Component::hour, fire);
    // Both hours are inclusive, so a latest hour of 22 still lets 22:59 through.
    if (hour < config.earliestHour || hour > config.latestHour)
      continue;
    const auto score = EventScoringConfig::score(event);
    if (score < config.minimumScore)
      continue;
    candidates.push_back({.event = event, .fireDate = fire, .score = score});
  }
  std::ranges::stable_sort(candidates,
                           [](const EventNudgeCandidate& a, const EventNudgeCandidate& b) {
                             if (a.score != b.score)
                               return a.score > b.score;
                             if (a.fireDate != b.fireDate)
                               return a.fireDate < b.fireDate;
                             return a.event.eventID < b.event.eventID;
                           });
  if (candidates.size() > static_cast<std::size_t>(config.maxPerDay)) {
    candidates.resize(static_cast<std::size_t>(config.maxPerDay));
  }
  return candidates;
}

std::vector<EventNudgeCandidate> selectCandidates(const FollowUpContext& context,
                                                  Platform::Date now,
                                                  const Platform::Calendar& calendar,
                                                  const SelectionConfig& config) {
  std::vector<EventNudgeCandidate> all;
  for (const auto* slice : {&context.today, &context.tomorrow}) {
    if (!*slice)
      continue;
    auto day = candidatesForDay(**slice, now, calendar, config);
    all.insert(all.end(), std::make_move_iterator(day.begin()), std::make_move_iterator(day.end()));
  }
  return all;
}

}  // namespace Vorna::EventNudgeSelection
