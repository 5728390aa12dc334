/*
 * Spreads each event and overlay item over the local days it covers, files the resulting lines
 * under their day, and sorts each day's two lists at the end. An item is first reduced to a
 * descriptor, then to a first day and an exclusive last day, and then stepped through day by day
 * inside the window. Task lines skip those steps and are filed as they come. The day map and the
 * title sort keys live in one filler made for each build, so builds share no state.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummaryBuilder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {

namespace {

using Component = Platform::Calendar::Component;

// What every line of one item shares.
struct Descriptor {
  Platform::UUID id;
  std::optional<std::string> externalEventID;
  // Borrowed from the event or participant being added, as is colorHex: a descriptor must not
  // outlive that call. Each line takes its own copy.
  const std::string* title = nullptr;
  Platform::Date startDate;
  ZelCore::Color color;
  const std::string* colorHex = nullptr;
  std::optional<ZelCore::ResponseStatus> selfResponseStatus;
  bool isReferenceOverlay = false;
};

// A double as its shortest text that reads back the same, with a fractional part when whole
// ("1741996800.0"), so the overlay keys stay the same texts from run to run.
std::string decimalText(double value) {
  std::string text = fmt::format("{}", value);
  // The letters also catch exponents, "inf" and "nan", which must not gain a ".0".
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

class Filler {
 public:
  Filler(const MonthDaySummaryBuilder& builder, Platform::Date windowStart, Platform::Date windowEnd)
      : timeZone_(builder.timeZone), local_(builder.calendar), windowStart_(windowStart), windowEnd_(windowEnd) {
    // Day starts and day steps must fall in the builder's zone, whatever zone its calendar
    // carries.
    local_.setTimeZone(builder.timeZone);
  }

  void addEvent(const ZelCore::Event& event) {
    Descriptor d;
    d.id = CalendarEvent::taskUUID(event.id);
    d.externalEventID = event.id;
    d.title = &event.title;
    d.startDate = event.startDate;
    d.color = ZelCore::Color::fromPlatformHex(event.color);
    d.colorHex = &event.color;
    // The first attendee marked as self decides; without one the status stays empty.
    for (const auto& attendee : event.attendees) {
      if (attendee.isSelf()) {
        d.selfResponseStatus = attendee.status;
        break;
      }
    }
    addItem(d, event);
  }

  void addOverlayEvent(const PlannerAvailabilityOverlayParticipant& participant, const ZelCore::Event& event) {
    Descriptor d;
    // The participant and the start are part of the key, so one event shared by two participants,
    // or two starts under one event id, give different ids, while all days of one item share
    // theirs.
    d.id = CalendarEvent::taskUUID(participant.email + "|" + event.id + "|" +
                                   decimalText(event.startDate.timeIntervalSince1970()));
    d.title = &event.title;
    d.startDate = event.startDate;
    d.color = ZelCore::Color::fromPlatformHex(participant.colorHex);
    d.color.opacity = 0.5;
    d.colorHex = &participant.colorHex;
    d.isReferenceOverlay = true;
    addItem(d, event);
  }

  // Files the line under its dayStart as given, with no window check. That date must be the exact
  // local day start, or the line lands in an entry apart from the day's others.
  void append(MonthEventLine line) {
    MonthDaySummary& summary = summaries_[line.dayStart];
    (line.isAllDay ? summary.allDay : summary.timed).push_back(std::move(line));
  }

  // Moves the map out, so it must be the last call on the filler.
  MonthDaySummaries sorted() && {
    for (auto& [day, summary] : summaries_) {
      std::stable_sort(summary.allDay.begin(), summary.allDay.end(),
                       [this](const MonthEventLine& a, const MonthEventLine& b) { return key(a) < key(b); });
      std::stable_sort(summary.timed.begin(), summary.timed.end(), [this](const MonthEventLine& a, const MonthEventLine& b) {
        // A line without a start counts as earliest: an item from Monday 22:00 to Tuesday 03:00
        // comes before Tuesday's 00:15 item on Tuesday.
        const Platform::Date sa = a.start.value_or(Platform::Date::distantPast());
        const Platform::Date sb = b.start.value_or(Platform::Date::distantPast());
        if (sa != sb) return sa < sb;
        return key(a) < key(b);
      });
    }
    return std::move(summaries_);
  }

 private:
  void addItem(const Descriptor& d, const ZelCore::Event& event) {
    // Birthdays are laid out as all-day even when their flag is not set.
    const bool allDay = event.isAllDay || event.type == ZelCore::EventType::birthday;
    if (allDay) {
      // A Google all-day event's bounds are day anchors: its days are the anchors' dates, so they
      // hold in zones east of UTC+12 too.
      const bool anchored = event.isAllDay && event.source.isGoogle();
      const Platform::Date startDay = anchored ? startOfCivilDay(EventUtils::allDayDate(event.startDate, timeZone_))
                                               : local_.startOfDay(event.startDate);
      const Platform::Date endDay = local_.startOfDay(EventUtils::dayInterval(event, local_, timeZone_));
      spread(d, true, startDay, endDay);
    } else {
      const Platform::Date startDay = local_.startOfDay(event.startDate);
      const Platform::Date endDay = local_.startOfDay(event.endDate);
      // An item ending exactly at a day's start does not reach into that day.
      const Platform::Date endExclusive = event.endDate == endDay ? endDay : nextDay(endDay).value_or(endDay);
      spread(d, false, startDay, endExclusive);
    }
  }

  void spread(const Descriptor& d, bool allDay, Platform::Date startDay, Platform::Date endDayExclusive) {
    // The days before the window get no line: stepping through them would make an event that
    // began long ago cost a step for every day since.
    const Platform::Date windowFirstDay = local_.startOfDay(windowStart_);
    // Only the stepping is clamped. startDay keeps the true first day, which the start test and
    // allDayTrueStart below rely on.
    std::optional<Platform::Date> day = startDay < windowFirstDay ? windowFirstDay : startDay;
    while (day && *day < endDayExclusive) {
      if (windowEnd_ < *day) break;
      // Fails when the window starts partway through a day: that day's start lies before it, so
      // the day gets no line.
      if (!(*day < windowStart_)) {
        MonthEventLine line;
        line.id = d.id;
        line.externalEventID = d.externalEventID;
        line.title = *d.title;
        if (!allDay && *day == startDay) line.start = d.startDate;
        line.selfResponseStatus = d.selfResponseStatus;
        line.isAllDay = allDay;
        line.color = d.color;
        line.colorHex = *d.colorHex;
        line.dayStart = *day;
        line.isReferenceOverlay = d.isReferenceOverlay;
        if (allDay) {
          line.allDayTrueStart = startDay;
          line.allDayTrueEndExclusive = endDayExclusive;
        }
        append(std::move(line));
      }
      day = nextDay(*day);
    }
  }

  // The start of the following day (a day whose midnight a clock change skips starts later).
  std::optional<Platform::Date> nextDay(Platform::Date dayStart) const {
    // After a day that starts at 01:00, adding a day gives 01:00 again, so the result is taken
    // back to its own day's start.
    const auto later = local_.dateByAdding(Component::day, 1, dayStart);
    if (!later) return std::nullopt;
    const Platform::Date next = local_.startOfDay(*later);
    // The result must be strictly later, or the loop in spread would not end.
    if (!(dayStart < next)) return std::nullopt;
    return next;
  }

  Platform::Date startOfCivilDay(Platform::CivilDate day) const {
    Platform::DateComponents parts;
    parts.year = static_cast<int>(day.year);
    parts.month = day.month;
    parts.day = day.day;
    parts.hour = 12;  // a time every day has
    const auto noon = local_.dateFrom(parts);
    return noon ? local_.startOfDay(*noon) : Platform::Date();
  }

  // Computes the key once per distinct title, as sorting asks for it many times. Comparisons hold
  // two returned references at once, which works because an unordered_map keeps its elements in
  // place when it grows.
  const std::string& key(const MonthEventLine& line) {
    auto found = sortKeys_.find(line.title);
    if (found == sortKeys_.end()) {
      found = sortKeys_.emplace(line.title, Platform::Text::localizedCaseInsensitiveSortKey(line.title, local_.locale())).first;
    }
    return found->second;
  }

  Platform::TimeZone timeZone_;
  Platform::Calendar local_;
  Platform::Date windowStart_;
  Platform::Date windowEnd_;
  MonthDaySummaries summaries_;
  std::unordered_map<std::string, std::string> sortKeys_;
};

}  // namespace

MonthDaySummaries MonthDaySummaryBuilder::build(Platform::Date windowStart, Platform::Date windowEnd,
                                                std::span<const ZelCore::Event* const> events,
                                                std::span<const PlannerAvailabilityOverlayParticipant> participants,
                                                std::span<const MonthEventLine> taskLines) const {
  // The order of the three loops matters: the stable sorts keep it for lines that compare equal.
  Filler filler(*this, windowStart, windowEnd);
  for (const ZelCore::Event* event : events) {
    if (event != nullptr) filler.addEvent(*event);
  }
  for (const auto& participant : participants) {
    for (const auto& event : participant.events) filler.addOverlayEvent(participant, event);
  }
  for (const auto& line : taskLines) filler.append(line);
  return std::move(filler).sorted();
}

}  // namespace Vorna
