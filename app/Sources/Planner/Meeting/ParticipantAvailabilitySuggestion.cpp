#include "app/Sources/Planner/Meeting/ParticipantAvailabilitySuggestion.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Vorna {

namespace {

std::string secondsText(double seconds) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".en") == std::string::npos) text += ".0";  // no fraction, exponent, inf or nan
  return text;
}

// The events of one kind of test, sorted by start, with the latest end among each prefix: a
// candidate collides with one of them exactly when the latest end of those starting early enough
// lies after the candidate. The candidates only move forward, so one cursor walks the starts.
class IntervalCursor {
 public:
  // Times that are not numbers order nothing and collide with nothing.
  void add(double start, double end) {
    if (!std::isnan(start) && !std::isnan(end)) intervals_.push_back({start, end});
  }
  void prepare() {
    std::sort(intervals_.begin(), intervals_.end(), [](const Interval& a, const Interval& b) { return a.start < b.start; });
    double latest = -INFINITY;
    for (Interval& interval : intervals_) {
      latest = std::max(latest, interval.end);
      interval.end = latest;
    }
  }
  // Whether an interval starting at or before `startLimit` (or before it, when `inclusive` is
  // false) ends after `candidate`. Limits must not decrease between calls.
  bool blocks(double startLimit, bool inclusive, double candidate) {
    while (next_ < intervals_.size() &&
           (inclusive ? intervals_[next_].start <= startLimit : intervals_[next_].start < startLimit)) {
      ++next_;
    }
    return next_ > 0 && intervals_[next_ - 1].end > candidate;
  }

 private:
  struct Interval {
    double start;
    double end;
  };
  std::vector<Interval> intervals_;
  std::size_t next_ = 0;
};

struct Scored {
  double start;
  double end;
  bool within;
  double distance;
};

}  // namespace

std::string ParticipantAvailabilitySuggestion::id() const {
  return secondsText(startDate.timeIntervalSince1970()) + "-" + secondsText(endDate.timeIntervalSince1970());
}

std::vector<ParticipantAvailabilitySuggestion> ParticipantAvailabilitySuggestion::findFreeSlots(
    Platform::Date referenceStart, const Platform::DateInterval& window, const std::vector<ZelCore::Event>& ownEvents,
    const std::vector<ParticipantAvailabilityParticipant>& participants,
    const std::optional<std::string>& excludedEventID, double duration, Platform::Date now,
    const Platform::Calendar& calendar, const ParticipantAvailabilitySettings& settings) {
  const double step = settings.slotStepMinutes * 60.0;
  // A grid that does not advance would never end.
  if (!(duration > 0) || participants.empty() || !(step > 0) || settings.maximumSuggestions <= 0) return {};

  // Every time is seconds on the one axis of Date; the blocking events are flattened once.
  IntervalCursor timed;
  IntervalCursor allDay;
  IntervalCursor working;
  const auto addBlocking = [&](const std::vector<ZelCore::Event>& events) {
    for (const ZelCore::Event& event : events) {
      if (event.type == ZelCore::EventType::workingLocation) continue;
      if (excludedEventID && event.eventID == *excludedEventID) continue;
      const double start = event.startDate.timeIntervalSinceReferenceDate();
      const double end = event.endDate.timeIntervalSinceReferenceDate();
      if (event.isAllDay) {
        allDay.add(start, end);
      } else if (start < end) {  // a timed event of no length overlaps nothing
        timed.add(start, end);
      }
    }
  };
  addBlocking(ownEvents);
  for (const ParticipantAvailabilityParticipant& participant : participants) {
    addBlocking(participant.busyEvents);
    for (const ZelCore::Event& event : participant.workingLocationEvents) {
      const double start = event.startDate.timeIntervalSinceReferenceDate();
      const double end = event.endDate.timeIntervalSinceReferenceDate();
      if (!event.isAllDay && start < end) working.add(start, end);
    }
  }
  timed.prepare();
  allDay.prepare();
  working.prepare();

  const Platform::Date searchStart = std::max(window.start, calendar.startOfDay(now));
  const Platform::Date windowEnd = window.end();
  if (!(searchStart < windowEnd)) return {};
  const Platform::Date dayStart = calendar.startOfDay(searchStart);
  const double offset = std::max(0.0, searchStart.timeIntervalSince(dayStart));
  Platform::Date candidate = dayStart.addingTimeInterval(std::floor(offset / step) * step);

  const double nowSeconds = now.timeIntervalSinceReferenceDate();
  const double reference = referenceStart.timeIntervalSinceReferenceDate();
  std::vector<Scored> free;
  for (;; candidate = candidate.addingTimeInterval(step)) {
    const Platform::Date slotEnd = candidate.addingTimeInterval(duration);
    if (slotEnd > windowEnd) break;
    const double c = candidate.timeIntervalSinceReferenceDate();
    const double e = slotEnd.timeIntervalSinceReferenceDate();
    // The cursors advance for every candidate, skipped ones included, so their limits only grow.
    const bool busyTimed = timed.blocks(e, false, c);
    const bool busyAllDay = allDay.blocks(e - 1, true, c);
    const bool within = working.blocks(e, false, c);
    if (busyTimed || busyAllDay || c < nowSeconds) continue;
    free.push_back({c, e, within, std::fabs(c - reference)});
  }

  const auto better = [](const Scored& a, const Scored& b) {
    if (a.within != b.within) return a.within;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.start < b.start;
  };
  const auto count = std::min(free.size(), static_cast<std::size_t>(settings.maximumSuggestions));
  std::partial_sort(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(count), free.end(), better);
  std::vector<ParticipantAvailabilitySuggestion> suggestions;
  suggestions.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    suggestions.push_back({.startDate = Platform::Date(free[i].start),
                           .endDate = Platform::Date(free[i].end),
                           .reason = free[i].within ? Reason::withinWorkingHours : Reason::worksForEveryone});
  }
  return suggestions;
}

}  // namespace Vorna
