/*
 * Decides from a list of events, the dismissed ids and a moment which meeting the card shows and
 * when to ask again. evaluate filters the events through isEligible, picks the candidate among
 * those whose window holds the moment, then gathers wakeDates of the eligible events and keeps the
 * earliest one still ahead. Nothing is stored between calls, so an answer holds only for the
 * events, dismissals and moment it was given.
 */
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlaySchedule.hpp"

#include <algorithm>
#include <cctype>

namespace Vorna {

namespace {

bool hasWebScheme(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  // std::tolower is undefined for negative values, so the lambda takes each char as unsigned.
  // "HTTPS:" passes like "https:".
  std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "http" || scheme == "https";
}

}  // namespace

Platform::Date MeetingOverlaySchedule::windowEnd(const ZelCore::Event& event) {
  return std::min(event.startDate.addingTimeInterval(holdSeconds), event.endDate);
}

bool MeetingOverlaySchedule::isEligible(const ZelCore::Event& event) {
  if (!event.source.isGoogle() || event.isAllDay) return false;
  if (!event.url || !hasWebScheme(*event.url)) return false;
  const auto self = std::ranges::find_if(event.attendees, [](const ZelCore::Participant& p) { return p.isSelf(); });
  // Without an attendee entry for the user there is no answer to check, and the event stays
  // eligible.
  if (self == event.attendees.end()) return true;
  return self->status != ZelCore::ResponseStatus::declined && self->status != ZelCore::ResponseStatus::none;
}

std::vector<Platform::Date> MeetingOverlaySchedule::wakeDates(const ZelCore::Event& event,
                                                              const std::optional<ZelCore::Event>& candidate,
                                                              Platform::Date now) {
  std::vector<Platform::Date> dates;
  const Platform::Date opens = event.startDate.addingTimeInterval(-leadSeconds);
  if (opens >= now) dates.push_back(opens);
  if (candidate && candidate->id == event.id) {
    if (event.startDate > now) dates.push_back(event.startDate);
    // A window includes its last instant, so waking exactly then would find the same candidate. A
    // meeting from 9:00 to 9:30 closes at 9:10:00 and wakes at 9:10:01; one ending at 9:05 wakes
    // at 9:05:01.
    dates.push_back(windowEnd(event).addingTimeInterval(afterWindowSeconds));
  }
  return dates;
}

MeetingOverlaySchedule::Evaluation MeetingOverlaySchedule::evaluate(const std::vector<ZelCore::Event>& events,
                                                                    const std::set<std::string>& dismissed,
                                                                    Platform::Date now) {
  std::vector<const ZelCore::Event*> eligible;
  for (const auto& event : events) {
    // The pointers refer into events, which outlives them; only the chosen candidate is copied
    // out.
    if (!dismissed.contains(event.id) && isEligible(event)) eligible.push_back(&event);
  }
  std::vector<const ZelCore::Event*> inWindow;
  for (const ZelCore::Event* event : eligible) {
    if (event->startDate.addingTimeInterval(-leadSeconds) <= now && now <= windowEnd(*event)) inWindow.push_back(event);
  }
  const auto earlier = [](const ZelCore::Event* a, const ZelCore::Event* b) {
    return a->startDate != b->startDate ? a->startDate < b->startDate : a->id < b->id;
  };
  Evaluation evaluation;
  if (const auto first = std::ranges::min_element(inWindow, earlier); first != inWindow.end()) evaluation.candidate = **first;
  for (const ZelCore::Event* event : eligible) {
    for (const Platform::Date date : wakeDates(*event, evaluation.candidate, now)) {
      // A window opening exactly now was already counted as open above, so only later dates
      // matter.
      if (date > now && (!evaluation.nextWakeDate || date < *evaluation.nextWakeDate)) evaluation.nextWakeDate = date;
    }
  }
  return evaluation;
}

}  // namespace Vorna
