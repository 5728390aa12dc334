#include "platform/CalendarStore/DayRuleSteps.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Base/CivilDate.hpp"
#include "platform/CalendarStore/CalendarItem.hpp"
#include "platform/CalendarStore/IcalSupport.hpp"

namespace Platform::DayRuleSteps {

namespace {

// libical's iterator gives nothing after this year.
constexpr int lastIteratedYear = 2582;
// Before it, the iterator's calendar counts Julian days; these are counted as Gregorian ones.
constexpr int firstSteppedYear = 1600;

// 1 = Sunday … 7 = Saturday; day 0 (1970-01-01) was a Thursday.
int weekdayOf(long long day) { return static_cast<int>(((day % 7) + 7 + 4) % 7) + 1; }

long long floorDivide(long long value, long long divisor) {
  const long long quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

// The rule's days from the start on, one after the other, from a day near `from` (a day number).
class OpenDays {
 public:
  OpenDays(const OpenDayRule& rule, const icaltimetype& dtstart, long long from)
      : rule_(rule), first_(daysFromCivil(dtstart.year, dtstart.month, dtstart.day)) {
    if (!rule.weekly) {
      day_ = first_ + std::max<long long>(0, (from - first_ + rule.interval - 1) / rule.interval) * rule.interval - rule.interval;
      return;
    }
    weekdays_ = rule.weekdays != 0 ? rule.weekdays : 1U << (weekdayOf(first_) - 1);
    const long long span = 7 * rule.interval;
    week_ = weekOf(first_) + std::max<long long>(0, floorDivide(weekOf(from) - weekOf(first_), span)) * span;
    day_ = week_ - 1;
  }

  // The next day of the rule.
  long long next() {
    if (!rule_.weekly) {
      do {
        day_ += rule_.interval;
      } while (rule_.weekdays != 0 && ((rule_.weekdays >> (weekdayOf(day_) - 1)) & 1U) == 0);
      return day_;
    }
    for (;;) {
      if (++day_ >= week_ + 7) {
        week_ += 7 * rule_.interval;
        day_ = week_;
      }
      if (day_ >= first_ && ((weekdays_ >> (weekdayOf(day_) - 1)) & 1U) != 0) return day_;
    }
  }

 private:
  long long weekOf(long long day) const { return day - (weekdayOf(day) - rule_.weekStart + 7) % 7; }

  OpenDayRule rule_;
  long long first_;
  unsigned weekdays_ = 0;
  long long week_ = 0;
  long long day_ = 0;
};

icaltimetype onDay(const icaltimetype& dtstart, long long day) {
  const CivilDate civil = civilFromDays(day);
  icaltimetype time = dtstart;
  time.year = static_cast<int>(civil.year);
  time.month = civil.month;
  time.day = civil.day;
  return time;
}

bool sameFields(const icaltimetype& a, const icaltimetype& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

}  // namespace

std::optional<OpenDayRule> openDayRule(const icalrecurrencetype& rule, const icaltimetype& dtstart) {
  // A counted rule is counted from its start, which must be a day of the rule, and never reaches
  // the step cap.
  if (rule.count < 0 || rule.count >= recurrenceStepCap || icaltime_is_null_time(rule.until) == 0 ||
      rule.rscale != nullptr || rule.interval < 1 ||
      rule.week_start == ICAL_NO_WEEKDAY || dtstart.year < firstSteppedYear || dtstart.year > lastIteratedYear) {
    return std::nullopt;
  }
  if (rule.freq != ICAL_DAILY_RECURRENCE && rule.freq != ICAL_WEEKLY_RECURRENCE) {
    return std::nullopt;
  }
  const auto empty = [](const short* list) { return list[0] == ICAL_RECURRENCE_ARRAY_MAX; };
  if (!empty(rule.by_second) || !empty(rule.by_minute) || !empty(rule.by_hour) || !empty(rule.by_month_day) ||
      !empty(rule.by_year_day) || !empty(rule.by_week_no) || !empty(rule.by_month) || !empty(rule.by_set_pos)) {
    return std::nullopt;
  }
  OpenDayRule open;
  open.weekly = rule.freq == ICAL_WEEKLY_RECURRENCE;
  open.interval = rule.interval;
  open.weekStart = static_cast<int>(rule.week_start);
  for (std::size_t index = 0; index < ICAL_BY_DAY_SIZE && rule.by_day[index] != ICAL_RECURRENCE_ARRAY_MAX; ++index) {
    if (icalrecurrencetype_day_position(rule.by_day[index]) != 0) {
      return std::nullopt;
    }
    open.weekdays |= 1U << (static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[index])) - 1);
  }
  open.count = rule.count;
  if (open.count > 0 && open.weekdays != 0) {
    const int startWeekday = weekdayOf(daysFromCivil(dtstart.year, dtstart.month, dtstart.day));
    if (((open.weekdays >> (startWeekday - 1)) & 1U) == 0) return std::nullopt;
  }
  return open;
}

// The occurrences of a day rule whose start lies in [lower, to), in order, with their instants,
// into `found`; false when libical's iterator would give other times. It does where the start's
// wall time is missing on a day (a change of the zone's offset skips it): it moves that
// occurrence, and the one after it, to a time that exists. So wherever the offset changed between
// two days of the rule, the iterator itself, started on the first of them, must give the same
// three days; it is also asked about the day before the window, so a moved one just before it is
// seen too.
bool expandOpenDays(const icalrecurrencetype& rule, const OpenDayRule& open, const icaltimetype& dtstart, Date lower,
                    Date to, icaltimezone* current, std::vector<std::pair<icaltimetype, Date>>& found, bool& capped) {
  const bool shifting = dtstart.is_date == 0 && dtstart.zone != nullptr && dtstart.zone != icaltimezone_get_utc_timezone();
  // Two days before the window, as a day number, cover every zone's offset; one period more
  // reaches the day before the window.
  // A counted rule is stepped from its start.
  const long long from = open.count > 0 ? -1'000'000'000LL
                                        : static_cast<long long>(std::floor(lower.timeIntervalSince1970() / 86400.0)) -
                                              2 - (7 * open.interval + 7);
  OpenDays days(open, dtstart, std::max<long long>(from, -1'000'000'000LL));
  // Across a change of daylight saving time, a wall time with no change of the zone's offset
  // within three hours of it is kept by the iterator (only a time the change skips is moved,
  // and the one after it): for three such days the iterator need not be asked, which costs far
  // more than looking at the offsets. Any day near a change, even one whose time exists, is left
  // to the iterator (at the very instant of a change the offsets alone cannot tell where it moves
  // a time), and so is a zone that moved by more than two hours (a skipped day shifts the
  // iterator's weekdays) and any year after 2037: zone files list the changes up to then, and
  // later the iterator's zone rules and libical's may place a change on other days.
  constexpr int lastListedYear = 2037;
  const auto farFromChanges = [&](long long day, long long then, long long after) {
    icaltimezone* zone = const_cast<icaltimezone*>(dtstart.zone);
    const auto offsetAt = [&](time_t instant) {
      icaltimetype utcTime = icaltime_from_timet_with_zone(instant, 0, icaltimezone_get_utc_timezone());
      return icaltimezone_get_utc_offset_of_utc_time(zone, &utcTime, nullptr);
    };
    constexpr time_t margin = 3 * 3600;
    constexpr int largestShift = 2 * 3600;
    int lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::min();
    for (const long long candidate : {day, then, after}) {
      if (civilFromDays(candidate).year > lastListedYear) return false;
      const icaltimetype local = onDay(dtstart, candidate);
      const time_t instant = icaltime_as_timet_with_zone(local, zone);
      const int offset = offsetAt(instant);
      if (offsetAt(instant - margin) != offset || offsetAt(instant + margin) != offset) return false;
      if (!sameFields(icaltime_from_timet_with_zone(instant, 0, zone), local)) return false;
      lowest = std::min(lowest, offset);
      highest = std::max(highest, offset);
    }
    return highest - lowest <= largestShift;
  };
  const auto agreesWithIterator = [&](long long day, long long then, long long after) {
    if (farFromChanges(day, then, after)) return true;
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, onDay(dtstart, day));
    if (iterator == nullptr) return false;
    bool same = true;
    for (const long long expected : {day, then, after}) {
      const icaltimetype given = icalrecur_iterator_next(iterator);
      if (civilFromDays(expected).year > lastIteratedYear) break;
      same = same && icaltime_is_null_time(given) == 0 && sameFields(given, onDay(dtstart, expected));
    }
    icalrecur_iterator_free(iterator);
    return same;
  };
  std::optional<std::pair<long long, Date>> previous;  // the last day looked at and its instant
  for (int steps = 1;; ++steps) {
    if (steps > recurrenceStepCap) {
      capped = true;
      return true;
    }
    if (open.count > 0 && steps > open.count) return true;
    const long long day = days.next();
    if (civilFromDays(day).year > lastIteratedYear) return true;
    const icaltimetype next = onDay(dtstart, day);
    const Date instant = Ical::toDate(next, current);
    if (shifting && previous &&
        instant.timeIntervalSince(previous->second) != static_cast<double>(day - previous->first) * 86400.0) {
      OpenDays after = days;
      if (!agreesWithIterator(previous->first, day, after.next())) return false;
    }
    previous = {day, instant};
    if (instant >= to) return true;
    if (instant >= lower) found.emplace_back(next, instant);
  }
}

}  // namespace Platform::DayRuleSteps
