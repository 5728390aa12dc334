// The repeat rule's date arithmetic: next occurrences and the rules anchored on a date.
//
// Next occurrences are found on the wall clock: days counted from 1970-01-01 and stepped with
// civil-date arithmetic, the zone asked only for its offset where a day must become an instant.
// That is exact wherever every midnight involved exists exactly once. Where a change of the zone's
// offset skips or repeats one of them, the calendar's own arithmetic below decides instead, so the
// answers never differ.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Sources/Models/Recurrence.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/CivilDate.hpp"

namespace ZelCore {

namespace {

using Component = Platform::Calendar::Component;
using Platform::Calendar;
using Platform::Date;
using Platform::DateComponents;

// The platform calendar takes int amounts while rules hold 64-bit numbers. A value outside int
// gives nothing instead of being cut down to a wrong but plausible number.
std::optional<int> asInt(std::int64_t value) {
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// Calendar addition for a 64-bit amount. An amount beyond int counts as a date that cannot be
// reached, so the search built on it ends with nothing.
std::optional<Date> adding(const Calendar& calendar, Component unit, std::int64_t value, Date date) {
  const auto amount = asInt(value);
  if (!amount) return std::nullopt;
  return calendar.dateByAdding(unit, *amount, date);
}

// Whole days or weeks after a day start: the start of that day, also when the first day began
// late because a daylight-saving change skipped its midnight.
std::optional<Date> dayStartAfter(const Calendar& calendar, Component unit, std::int64_t value,
                                  Date from) {
  const auto date = adding(calendar, unit, value, from);
  if (!date) return std::nullopt;
  return calendar.startOfDay(*date);
}

// Falls back to the start of the day when the calendar has no interval for the unit, so callers
// have a usable date in either case.
Date startOf(const Calendar& calendar, Component unit, Date date) {
  if (const auto interval = calendar.dateInterval(unit, date)) return interval->start;
  return calendar.startOfDay(date);
}

// Whole units from `from` to `to`; 0 when the calendar gives no number.
std::int64_t unitsBetween(const Calendar& calendar, Component unit, Date from, Date to) {
  const DateComponents difference = calendar.dateComponents({unit}, from, to);
  return difference.value(unit).value_or(0);
}

// Builds the start of a calendar day. Day numbers past the month's end are not refused here; they
// roll into the next month, so a caller that must stay within the month has to check the length
// first, as monthCandidate does.
std::optional<Date> compose(const Calendar& calendar, int year, int month, std::int64_t day) {
  const auto dayValue = asInt(day);
  if (!dayValue) return std::nullopt;
  DateComponents components;
  components.year = year;
  components.month = month;
  components.day = *dayValue;
  const auto date = calendar.dateFrom(components);
  if (!date) return std::nullopt;
  return calendar.startOfDay(*date);
}

// The month's length as this calendar sees it, which is what day -1 resolves to and what listed
// days are checked against.
std::optional<int> daysInMonth(const Calendar& calendar, Date dateInMonth) {
  const auto range = calendar.range(Component::day, Component::month, dateInMonth);
  if (!range) return std::nullopt;
  return range->count();
}

// The position-th given weekday (or the last one) of the month holding `dateInMonth`.
std::optional<Date> nthWeekdayOfMonth(const Calendar& calendar, Date dateInMonth,
                                      Recurrence::OrdinalPosition position, Weekday weekday) {
  const auto length = daysInMonth(calendar, dateInMonth);
  if (!length || *length < 1) return std::nullopt;
  const int year = calendar.component(Component::year, dateInMonth);
  const int month = calendar.component(Component::month, dateInMonth);
  const auto first = compose(calendar, year, month, 1);
  if (!first) return std::nullopt;
  // Days of a month follow each other, so each day's weekday follows from the first day's.
  const int firstWeekday = calendar.component(Component::weekday, *first);
  // Both sides use the calendar's numbering, 1 to 7. With a first day of weekday 5, day 4 gives (5
  // - 1 + 4 - 1) % 7 + 1 = 1.
  const int target = calendarWeekday(weekday);
  const auto weekdayOf = [&](int day) { return (firstWeekday - 1 + day - 1) % 7 + 1; };
  // Walking back from the month's end meets the last such weekday within seven days, whether the
  // month holds four or five of them.
  if (position == Recurrence::OrdinalPosition::last) {
    for (int day = *length; day >= 1; --day) {
      if (weekdayOf(day) == target) return compose(calendar, year, month, day);
    }
    return std::nullopt;
  }
  // The position's raw value doubles as the count to reach, 1 to 4. The value -1 of `last` could
  // never be reached by counting up, which is why that case has returned before this point.
  const auto wanted = rawValue(position);
  std::int64_t count = 0;
  for (int day = 1; day <= *length; ++day) {
    // The count goes up only when the weekday matches, because && stops at the first false
    // operand. The order of the two tests matters.
    if (weekdayOf(day) == target && ++count == wanted) return compose(calendar, year, month, day);
  }
  return std::nullopt;
}

// Jumps from week to week, keeping those whose distance from the anchor's week is a multiple of
// the interval, and looks at single days only inside such a week. `from` must be the start of a
// day; the search begins on the day after it.
std::optional<Date> weeklyOccurrence(const Recurrence& rule, Date from, Date anchor,
                                     const Calendar& calendar) {
  const std::int64_t interval = rule.interval();
  // With no weekdays chosen the anchor plays no part: the answer is simply `interval` weeks after
  // `from`, on the same weekday.
  if (rule.weeklyDays.empty()) return dayStartAfter(calendar, Component::weekOfYear, interval, from);

  // Weeks are compared by their starts, so the calendar's first weekday decides which week a day
  // belongs to.
  const Date anchorWeek = startOf(calendar, Component::weekOfYear, anchor);
  const Date first = calendar.dateByAdding(Component::day, 1, from).value_or(from);
  // The walk looks at no more than 168 days per unit of the interval, as a day-by-day search
  // would; qualifying weeks are reached by jumping, so a huge interval costs no more than a small
  // one.
  const long double window = 168.0L * static_cast<long double>(interval);
  Date candidate = first;
  long double examined = 0;  // days from `first` to `candidate`
  // Every pass either returns or moves on to a later qualifying week; the guard puts a fixed limit
  // on the passes whatever the calendar answers.
  for (int guard = 0; guard < 64; ++guard) {
    // An anchor far ahead can use up the window in one jump. With interval 1 the window is 168
    // days, so an anchor 30 weeks later gives nothing.
    if (examined >= window) return std::nullopt;
    const Date week = startOf(calendar, Component::weekOfYear, candidate);
    const std::int64_t n = unitsBetween(calendar, Component::weekOfYear, anchorWeek, week);
    std::int64_t skip = 0;
    // Before the anchor's week nothing counts. Skipping -n weeks lands exactly on the anchor's
    // week, which is the first qualifying one.
    if (n < 0) {
      skip = -n;
    } else if (n % interval != 0) {
      // The weeks left to the next multiple of the interval. With interval 3 and n = 4 the skip is
      // 3 - 1 = 2, which leads to week 6. The interval is never below 1, so the remainder is
      // defined.
      skip = interval - n % interval;
    }
    if (skip == 0) {
      // A qualifying week: the days from the candidate to the week's end, one by one.
      const auto nextWeek = calendar.dateByAdding(Component::weekOfYear, 1, week);
      // Read from the calendar once and then counted on, with 7 wrapping to 1, so the inner loop
      // needs no further weekday lookups.
      int weekday = calendar.component(Component::weekday, candidate);
      Date day = candidate;
      for (int step = 0; step < 7; ++step) {
        // The first candidate may lie in the middle of a week, so the week's end can come before
        // seven steps are done. Going past it would report days of a week that need not qualify.
        if ((nextWeek && day >= *nextWeek) || examined >= window) break;
        const auto value = weekdayFromCalendarWeekday(weekday);
        // The day reached by adding days may not be at its first moment, so the result is brought
        // back to the day's start.
        if (value && rule.weeklyDays.contains(*value)) return calendar.startOfDay(day);
        const auto following = calendar.dateByAdding(Component::day, 1, day);
        if (!following) return std::nullopt;
        day = *following;
        weekday = weekday % 7 + 1;
        examined += 1;
      }
      // Nothing is left in this week. The jump below is still measured from the week's start, so a
      // full interval from there is again a qualifying week.
      if (examined >= window) return std::nullopt;
      candidate = day;
      skip = interval;
    }
    // On to the next qualifying week.
    const auto next = adding(calendar, Component::weekOfYear, skip, week);
    // Equal is allowed: with interval 1 the next week starts just where the inner loop stopped,
    // and no days are added to the count. Only a step backwards ends the search.
    if (!next || *next < candidate) return std::nullopt;
    examined += static_cast<long double>(unitsBetween(calendar, Component::day, candidate, *next));
    candidate = *next;
  }
  return std::nullopt;
}

// The earliest day of the cursor's month that matches the pattern and lies strictly after `from`.
// The cursor must be the start of a month.
std::optional<Date> monthCandidate(const Recurrence& rule, Date cursor, Date from,
                                   const Calendar& calendar) {
  const auto length = daysInMonth(calendar, cursor);
  if (!length || !rule.monthly) return std::nullopt;
  // If the next month cannot be found, the range from cursor to nextMonth becomes empty and the
  // month yields nothing.
  const Date nextMonth = calendar.dateByAdding(Component::month, 1, cursor).value_or(cursor);
  std::vector<Date> candidates;
  if (const auto* nth = std::get_if<Recurrence::MonthlyNthWeekday>(&*rule.monthly)) {
    if (const auto day = nthWeekdayOfMonth(calendar, cursor, nth->position, nth->weekday)) {
      candidates.push_back(*day);
    }
  } else {
    const int year = calendar.component(Component::year, cursor);
    const int month = calendar.component(Component::month, cursor);
    for (const std::int64_t listed : std::get<Recurrence::MonthlyDayOfMonth>(*rule.monthly).days) {
      std::int64_t day = 0;
      // Day -1 becomes the month's last day. A day the month lacks is left out, not moved: 31
      // gives nothing in April, where composing it would have rolled over to 1 May.
      if (listed == -1) {
        day = *length;
      } else if (listed >= 1 && listed <= *length) {
        day = listed;
      } else {
        continue;
      }
      if (const auto date = compose(calendar, year, month, day)) candidates.push_back(*date);
    }
  }
  std::optional<Date> earliest;
  for (const Date date : candidates) {
    // The listed days keep the order they were given in, so the smallest has to be searched for.
    // In a 30-day month with days 31, 15, -1 the candidates are 15 and 30; starting from the 15th,
    // the answer is the 30th.
    if (date > from && date >= cursor && date < nextMonth && (!earliest || date < *earliest)) {
      earliest = date;
    }
  }
  if (!earliest) return std::nullopt;
  return calendar.startOfDay(*earliest);
}

// Begins with the month of `from` itself, since a later day of that month may still match. With
// interval 2, an anchor in January and day 15, a search from 20 March tries March (n = 2) in vain,
// passes April and finds 15 May (n = 4).
std::optional<Date> monthlyOccurrence(const Recurrence& rule, Date from, Date anchor,
                                      const Calendar& calendar) {
  const Date anchorMonth = startOf(calendar, Component::month, anchor);
  Date cursor = startOf(calendar, Component::month, from);
  // Each step moves the cursor by one month, so the count from the anchor moves by one too.
  std::int64_t n = unitsBetween(calendar, Component::month, anchorMonth, cursor);
  // The limit counts calendar months, not qualifying ones: 240 months are 20 years. An interval
  // longer than that can leave no qualifying month within reach, and the result is nothing.
  for (int step = 0; step < 240; ++step) {
    if (n >= 0 && n % rule.interval() == 0) {
      if (const auto date = monthCandidate(rule, cursor, from, calendar)) return date;
    }
    // The cursor and n move together or not at all. If only one of them moved, the remainder test
    // would be applied to the wrong month.
    if (const auto next = calendar.dateByAdding(Component::month, 1, cursor)) {
      cursor = *next;
      ++n;
    }
  }
  return std::nullopt;
}

// The single day the yearly pattern names in the cursor's year, or nothing when that day is not
// after `from` or the month is outside 1 to 12.
std::optional<Date> yearCandidate(const Recurrence& rule, Date cursor, Date from,
                                  const Calendar& calendar) {
  if (!rule.yearly) return std::nullopt;
  const int year = calendar.component(Component::year, cursor);
  // Shared last step of all the patterns: drops a day that is not strictly after `from`, so the
  // search goes on with a later year.
  const auto later = [&](std::optional<Date> date) -> std::optional<Date> {
    if (!date || *date <= from) return std::nullopt;
    return calendar.startOfDay(*date);
  };
  if (const auto* nth = std::get_if<Recurrence::YearlyNthWeekday>(&*rule.yearly)) {
    if (nth->month < 1 || nth->month > 12) return std::nullopt;
    // The first of the month only tells nthWeekdayOfMonth which month to look in. The range check
    // above makes the cast to int exact.
    const auto first = compose(calendar, year, static_cast<int>(nth->month), 1);
    if (!first) return std::nullopt;
    return later(nthWeekdayOfMonth(calendar, *first, nth->position, nth->weekday));
  }
  const auto& pattern = std::get<Recurrence::YearlyDayOfMonth>(*rule.yearly);
  if (pattern.month < 1 || pattern.month > 12) return std::nullopt;
  const int month = static_cast<int>(pattern.month);
  // The last day depends on the year, so the length is taken from this year's month: February
  // gives 28 or 29.
  if (pattern.day == -1) {
    const auto first = compose(calendar, year, month, 1);
    if (!first) return std::nullopt;
    const auto length = daysInMonth(calendar, *first);
    if (!length) return std::nullopt;
    return later(compose(calendar, year, month, *length));
  }
  // Composition is lenient: 29 February of a common year is 1 March.
  return later(compose(calendar, year, month, pattern.day));
}

// The yearly counterpart of monthlyOccurrence, starting with the year of `from` because its date
// may still lie ahead.
std::optional<Date> yearlyOccurrence(const Recurrence& rule, Date from, Date anchor,
                                     const Calendar& calendar) {
  const Date anchorYear = startOf(calendar, Component::year, anchor);
  Date cursor = startOf(calendar, Component::year, from);
  std::int64_t n = unitsBetween(calendar, Component::year, anchorYear, cursor);
  // Looks at 80 calendar years, the starting one included. With interval 80 and this year's date
  // already past, the next qualifying year is one step beyond the limit and the result is nothing.
  for (int step = 0; step < 80; ++step) {
    if (n >= 0 && n % rule.interval() == 0) {
      if (const auto date = yearCandidate(rule, cursor, from, calendar)) return date;
    }
    if (const auto next = calendar.dateByAdding(Component::year, 1, cursor)) {
      cursor = *next;
      ++n;
    }
  }
  return std::nullopt;
}

// ---- on the wall clock ----

constexpr long long secondsPerDay = 86400;

// Integer division cuts towards zero, which would put moments before 1970 on the wrong day. Second
// -1 divided by 86400 gives 0, and 0 is greater than -1, so the result becomes day -1. The divisor
// must be positive.
constexpr long long floorDivide(long long value, long long divisor) {
  const long long quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

// 1 = Sunday … 7 = Saturday; 1970-01-01 was a Thursday.
constexpr int weekdayOfDay(long long day) { return static_cast<int>(((day % 7) + 7 + 4) % 7) + 1; }

// One running number per month lets a walk cross year ends by adding 1. December 1970 is 1970 * 12
// + 11 = 23651 and January 1971 is 23652.
constexpr long long monthIndex(long long year, int month) { return year * 12 + (month - 1); }

// Undoes monthIndex: 23652 gives year 1971 with remainder 0, hence month 1. The flooring keeps the
// remainder within 0 to 11 for negative indexes too.
constexpr long long firstDayOfMonthIndex(long long index) {
  const long long year = floorDivide(index, 12);
  return Platform::daysFromCivil(year, static_cast<int>(index - year * 12) + 1, 1);
}

// The distance between two month starts, so leap years need no rule of their own here.
constexpr int lengthOfMonthIndex(long long index) {
  return static_cast<int>(firstDayOfMonthIndex(index + 1) - firstDayOfMonthIndex(index));
}

// The wall-clock walk covers these years; outside them (and wherever a midnight is irregular) the
// calendar decides.
constexpr long long firstWallYear = 1800;
// Exclusive, as is endWallDay: the last year covered is 2399.
constexpr long long endWallYear = 2400;
constexpr long long firstWallDay = Platform::daysFromCivil(firstWallYear, 1, 1);
constexpr long long endWallDay = Platform::daysFromCivil(endWallYear, 1, 1);

// The days of one year whose midnight a change of the zone's offset skips or repeats, found by
// sampling the offset every six hours (no zone changes twice within that) and narrowing each
// change down to its second.
std::vector<long long> irregularMidnights(const Platform::TimeZone& zone, long long year) {
  // Seconds east of UTC at an instant. Adding them to the instant gives the wall time, counted in
  // seconds as if the wall clock ran on UTC.
  const auto offsetAt = [&](long long unixSeconds) {
    return zone.secondsFromGMT(Date::fromTimeIntervalSince1970(static_cast<double>(unixSeconds)));
  };
  const long long firstDay = Platform::daysFromCivil(year, 1, 1);
  const long long endDay = Platform::daysFromCivil(year + 1, 1, 1);
  // Local midnights lie off the UTC ones by the zone's offset. The margin on both sides brings in
  // changes that touch the year's first or last midnight in zones far from UTC.
  constexpr long long margin = 16 * 3600;
  constexpr long long step = 6 * 3600;
  const long long end = endDay * secondsPerDay + margin;
  std::vector<long long> days;
  long long previousAt = firstDay * secondsPerDay - margin;
  int previous = offsetAt(previousAt);
  // Runs up to one step past the end, so a change between the last regular sample and the end is
  // still noticed.
  for (long long at = previousAt + step; at <= end + step; at += step) {
    const int offset = offsetAt(at);
    if (offset != previous) {
      long long before = previousAt;
      long long after = at;
      // `before` keeps the old offset and `after` has left it. When they are one second apart,
      // `after` is the first second of the new offset.
      while (after - before > 1) {
        const long long middle = before + (after - before) / 2;
        (offsetAt(middle) == previous ? before : after) = middle;
      }
      // The wall times from the change's one side to the other exist twice or not at all.
      const long long low = after + std::min(previous, offset);
      // The upper end is exclusive. Falling back from 01:00 to 00:00 gives the range 00:00 to
      // 01:00, which holds a midnight; falling back from 00:00 to 23:00 ends the range at that
      // midnight, which happens only once.
      const long long high = after + std::max(previous, offset);
      // Rounds `low` up to the next midnight. A jump from 02:00 to 03:00 leads to the following
      // day's midnight, which is past `high`, so nothing is noted.
      for (long long day = floorDivide(low + secondsPerDay - 1, secondsPerDay); day * secondsPerDay < high; ++day) {
        // The margins reach into the neighbouring years; their days are left to the lists of those
        // years.
        if (day >= firstDay && day < endDay) days.push_back(day);
      }
      previous = offset;
    }
    previousAt = at;
  }
  return days;
}

// The calendar's zone on the wall clock.
class WallClock {
 public:
  // An autoupdating zone is replaced by the current one here, so the offsets and the cache key of
  // one search are taken from the same zone_.
  explicit WallClock(const Calendar& calendar)
      : zone_(calendar.timeZone().isAutoupdating() ? Platform::TimeZone::current() : calendar.timeZone()) {}

  // The wall day of an instant, as the calendar reads it (to the whole second).
  std::optional<long long> dayOf(Date date) {
    const double seconds = date.timeIntervalSince1970();
    // Infinite, NaN and far-off values have to go before the cast to long long below, which is
    // undefined for a number that does not fit.
    if (!std::isfinite(seconds)) return std::nullopt;
    // Floors instead of cutting, so half a second before 1970 belongs to second -1 and thus to the
    // day before.
    const double whole = std::floor(seconds);
    if (whole < static_cast<double>(firstWallDay * secondsPerDay) ||
        whole >= static_cast<double>(endWallDay * secondsPerDay)) {
      return std::nullopt;
    }
    // Kept as midnight()'s first guess, so the call made last decides where that search starts.
    // With an offset of -18000, second 3600 becomes -14400 on the wall, which is day -1.
    lastOffset_ = zone_.secondsFromGMT(Date::fromTimeIntervalSince1970(whole));
    return floorDivide(static_cast<long long>(whole) + lastOffset_, secondsPerDay);
  }

  // Whether every midnight from `first` to `last` exists exactly once.
  bool regular(long long first, long long last) {
    // The year lists are only built inside the covered years.
    if (first < firstWallDay || last >= endWallDay) return false;
    // Sampling a year costs many offset lookups, so its result is kept by zone identifier and
    // year. Each thread has its own map, which makes locking unnecessary.
    thread_local std::unordered_map<std::string, std::unordered_map<long long, std::vector<long long>>> known;
    // Keeps the map from growing without limit. It must come before the reference into the map is
    // taken, as clearing would leave that reference dangling.
    if (known.size() > 64) known.clear();
    auto& years = known[zone_.identifier()];
    const long long lastYear = Platform::civilFromDays(last).year;
    for (long long year = Platform::civilFromDays(first).year; year <= lastYear; ++year) {
      auto found = years.find(year);
      // A year without irregular midnights is stored as an empty list, so it is not sampled again.
      if (found == years.end()) found = years.emplace(year, irregularMidnights(zone_, year)).first;
      for (const long long day : found->second) {
        if (day >= first && day <= last) return false;
      }
    }
    return true;
  }

  // The instant of a regular day's midnight.
  std::optional<Date> midnight(long long day) {
    // The instant is the wall time minus an offset that itself depends on the instant, so a guess
    // is corrected until it confirms itself. Guessing 3600 for a day at 7200 finds 7200 at the
    // first try, and the second try agrees. If three tries do not settle, the calendar decides.
    const long long local = day * secondsPerDay;
    int offset = lastOffset_;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const long long instant = local - offset;
      const int found = zone_.secondsFromGMT(Date::fromTimeIntervalSince1970(static_cast<double>(instant)));
      if (found == offset) return Date::fromTimeIntervalSince1970(static_cast<double>(instant));
      offset = found;
    }
    return std::nullopt;
  }

 private:
  Platform::TimeZone zone_;
  int lastOffset_ = 0;
};

// One search on the wall clock: the days it reached, and whether it left the range it can answer
// for.
struct WallWalk {
  // The starting values are reversed extremes, so the first noted day becomes both bounds.
  long long lowest = LLONG_MAX;
  long long highest = LLONG_MIN;
  bool outOfRange = false;

  // Hands the day back so that a walk can record it in the middle of an expression. Each day an
  // answer depends on should pass through here, otherwise the check for irregular midnights would
  // not cover it. Once set, outOfRange stays set.
  long long note(long long day) {
    if (day < firstWallDay || day >= endWallDay) outOfRange = true;
    lowest = std::min(lowest, day);
    highest = std::max(highest, day);
    return day;
  }
};

// The position-th given weekday (or the last one) of a month, as a day.
std::optional<long long> wallNthWeekday(long long month, Recurrence::OrdinalPosition position, Weekday weekday) {
  // The same search as nthWeekdayOfMonth, on day numbers. For the first Friday of January 1970 the
  // month starts at day 0, a Thursday (5); day 2 gives weekday 6, and the result is 0 + 2 - 1 =
  // day 1.
  const int length = lengthOfMonthIndex(month);
  const long long first = firstDayOfMonthIndex(month);
  const int firstWeekday = weekdayOfDay(first);
  const int target = calendarWeekday(weekday);
  const auto weekdayOf = [&](int day) { return (firstWeekday - 1 + day - 1) % 7 + 1; };
  if (position == Recurrence::OrdinalPosition::last) {
    for (int day = length; day >= 1; --day) {
      if (weekdayOf(day) == target) return first + day - 1;
    }
    return std::nullopt;
  }
  const auto wanted = rawValue(position);
  std::int64_t count = 0;
  for (int day = 1; day <= length; ++day) {
    if (weekdayOf(day) == target && ++count == wanted) return first + day - 1;
  }
  return std::nullopt;
}

// Mirrors weeklyOccurrence step by step on day numbers, with the same window and guard. A change
// to one has to be made in the other, or the answer would depend on which path was taken.
std::optional<long long> wallWeekly(const Recurrence& rule, long long from, long long anchorDay, int firstWeekday,
                                    WallWalk& walk) {
  const std::int64_t interval = rule.interval();
  if (rule.weeklyDays.empty()) {
    // Refuses the same amounts as the calendar's path does, so both give nothing for an interval
    // beyond int.
    const auto amount = asInt(interval);
    if (!amount) return std::nullopt;
    return walk.note(from + 7LL * *amount);
  }
  unsigned mask = 0;
  // One bit per weekday, the lowest for calendar weekday 1. Weekdays 2 and 6 set bits 1 and 5, a
  // mask of 34.
  for (const Weekday day : rule.weeklyDays) mask |= 1U << (calendarWeekday(day) - 1);
  // Steps back to the calendar's first weekday. Day 0, a Thursday (5), with weeks starting on
  // Monday (2) goes back (5 - 2 + 7) % 7 = 3 days, to day -3.
  const auto weekStart = [&](long long day) { return day - (weekdayOfDay(day) - firstWeekday + 7) % 7; };

  const long long anchorWeek = walk.note(weekStart(anchorDay));
  const long long first = walk.note(from + 1);
  const long double window = 168.0L * static_cast<long double>(interval);
  long long candidate = first;
  long double examined = 0;
  for (int guard = 0; guard < 64; ++guard) {
    if (examined >= window) return std::nullopt;
    const long long week = walk.note(weekStart(candidate));
    // Both are week starts, so their distance is a multiple of 7 and the division is exact for
    // negative distances too.
    const std::int64_t n = (week - anchorWeek) / 7;
    std::int64_t skip = 0;
    if (n < 0) {
      skip = -n;
    } else if (n % interval != 0) {
      skip = interval - n % interval;
    }
    if (skip == 0) {
      const long long nextWeek = walk.note(week + 7);
      int weekday = weekdayOfDay(candidate);
      long long day = candidate;
      for (int step = 0; step < 7; ++step) {
        if (day >= nextWeek || examined >= window) break;
        if ((mask >> (weekday - 1)) & 1U) return day;
        // Recorded even when the day does not match, so the check for irregular midnights covers
        // each day stepped over.
        day = walk.note(day + 1);
        weekday = weekday % 7 + 1;
        examined += 1;
      }
      if (examined >= window) return std::nullopt;
      candidate = day;
      skip = interval;
    }
    const auto amount = asInt(skip);
    if (!amount) return std::nullopt;
    const long long next = walk.note(week + 7LL * *amount);
    // Once the walk has left the covered years the caller discards its result, so going on would
    // be wasted work.
    if (walk.outOfRange) return std::nullopt;
    if (next < candidate) return std::nullopt;
    examined += static_cast<long double>(next - candidate);
    candidate = next;
  }
  return std::nullopt;
}

std::optional<long long> wallMonthCandidate(const Recurrence& rule, long long month, long long from, WallWalk& walk) {
  if (!rule.monthly) return std::nullopt;
  // The month's two borders are recorded along with the candidates, since the calendar's version
  // compares against their midnights as well.
  const long long start = walk.note(firstDayOfMonthIndex(month));
  const int length = lengthOfMonthIndex(month);
  const long long nextMonth = walk.note(start + length);
  std::optional<long long> earliest;
  // Records the day before testing it, so days that lose the comparison also count towards the
  // span that must be regular.
  const auto consider = [&](long long day) {
    walk.note(day);
    if (day > from && day >= start && day < nextMonth && (!earliest || day < *earliest)) earliest = day;
  };
  if (const auto* nth = std::get_if<Recurrence::MonthlyNthWeekday>(&*rule.monthly)) {
    if (const auto day = wallNthWeekday(month, nth->position, nth->weekday)) consider(*day);
  } else {
    for (const std::int64_t listed : std::get<Recurrence::MonthlyDayOfMonth>(*rule.monthly).days) {
      // The same choice as in monthCandidate: -1 is the last day and a day the month lacks is left
      // out.
      if (listed == -1) {
        consider(start + length - 1);
      } else if (listed >= 1 && listed <= length) {
        consider(start + listed - 1);
      }
    }
  }
  return earliest;
}

std::optional<long long> wallMonthly(const Recurrence& rule, long long from, long long anchorDay, WallWalk& walk) {
  const auto anchorCivil = Platform::civilFromDays(anchorDay);
  const auto fromCivil = Platform::civilFromDays(from);
  const long long anchorMonth = monthIndex(anchorCivil.year, anchorCivil.month);
  // Months are plain numbers here, so a step cannot fail and the cursor and n rise on every pass.
  long long cursor = monthIndex(fromCivil.year, fromCivil.month);
  walk.note(firstDayOfMonthIndex(anchorMonth));
  std::int64_t n = cursor - anchorMonth;
  for (int step = 0; step < 240; ++step) {
    if (n >= 0 && n % rule.interval() == 0) {
      if (const auto day = wallMonthCandidate(rule, cursor, from, walk)) return day;
    }
    ++cursor;
    ++n;
  }
  // Finding nothing is an answer too. Recording the month where the walk stopped makes the check
  // for irregular midnights cover the whole stretch searched.
  walk.note(firstDayOfMonthIndex(cursor));
  return std::nullopt;
}

std::optional<long long> wallYearCandidate(const Recurrence& rule, long long year, long long from, WallWalk& walk) {
  if (!rule.yearly) return std::nullopt;
  const auto later = [&](std::optional<long long> day) -> std::optional<long long> {
    // The day is recorded before it is compared, also when it turns out to be too early.
    if (!day || walk.note(*day) <= from) return std::nullopt;
    return day;
  };
  if (const auto* nth = std::get_if<Recurrence::YearlyNthWeekday>(&*rule.yearly)) {
    if (nth->month < 1 || nth->month > 12) return std::nullopt;
    const long long month = monthIndex(year, static_cast<int>(nth->month));
    walk.note(firstDayOfMonthIndex(month));
    return later(wallNthWeekday(month, nth->position, nth->weekday));
  }
  const auto& pattern = std::get<Recurrence::YearlyDayOfMonth>(*rule.yearly);
  if (pattern.month < 1 || pattern.month > 12) return std::nullopt;
  const long long month = monthIndex(year, static_cast<int>(pattern.month));
  const long long first = walk.note(firstDayOfMonthIndex(month));
  // The first day plus the length minus 1: a month starting on day 0 with 31 days ends on day 30.
  if (pattern.day == -1) return later(first + lengthOfMonthIndex(month) - 1);
  // Composition is lenient: 29 February of a common year is 1 March.
  const auto day = asInt(pattern.day);
  if (!day) return std::nullopt;
  return later(first + *day - 1);
}

std::optional<long long> wallYearly(const Recurrence& rule, long long from, long long anchorDay, WallWalk& walk) {
  const long long anchorYear = Platform::civilFromDays(anchorDay).year;
  long long cursor = Platform::civilFromDays(from).year;
  // The anchor's year start enters the count n, so it is recorded even when it lies far from the
  // days searched.
  walk.note(Platform::daysFromCivil(anchorYear, 1, 1));
  walk.note(Platform::daysFromCivil(cursor, 1, 1));
  std::int64_t n = cursor - anchorYear;
  for (int step = 0; step < 80; ++step) {
    if (n >= 0 && n % rule.interval() == 0) {
      if (const auto day = wallYearCandidate(rule, cursor, from, walk)) return day;
    }
    ++cursor;
    ++n;
  }
  walk.note(Platform::daysFromCivil(cursor, 1, 1));
  return std::nullopt;
}

// The next occurrence found on the wall clock; nothing when the calendar must decide.
std::optional<std::optional<Date>> wallNextOccurrence(const Recurrence& rule, Date date, Date anchor,
                                                      const Calendar& calendar) {
  WallClock clock(calendar);
  // Daily rules do not look at the anchor, so day 0 stands in and an anchor outside the covered
  // years does not force the calendar's path.
  const auto anchorDay = rule.frequency == Recurrence::Frequency::daily ? std::optional<long long>(0)
                                                                        : clock.dayOf(anchor);
  const auto from = clock.dayOf(date);  // last, so that its offset is the first guess for the result
  if (!from || !anchorDay) return std::nullopt;
  WallWalk walk;
  walk.note(*from);
  std::optional<long long> found;
  switch (rule.frequency) {
    case Recurrence::Frequency::daily: {
      // An interval beyond int leaves `found` empty, which is then reported as no occurrence, just
      // as the calendar's path would.
      const auto amount = asInt(rule.interval());
      if (amount) found = walk.note(*from + *amount);
      break;
    }
    case Recurrence::Frequency::weekly:
      found = wallWeekly(rule, *from, *anchorDay, calendar.firstWeekday(), walk);
      break;
    case Recurrence::Frequency::monthly:
      found = wallMonthly(rule, *from, *anchorDay, walk);
      break;
    case Recurrence::Frequency::yearly:
      found = wallYearly(rule, *from, *anchorDay, walk);
      break;
  }
  // The day numbers are trusted only if each midnight between the lowest and highest recorded day
  // exists once. One irregular midnight anywhere in that span hands the whole question to the
  // calendar.
  if (walk.outOfRange || !clock.regular(walk.lowest, walk.highest)) return std::nullopt;
  // The two layers mean different things: an empty outer optional says the calendar must decide, a
  // filled one holding an empty inner optional says the rule has no next occurrence.
  if (!found) return std::optional<Date>();
  const auto instant = clock.midnight(*found);
  if (!instant) return std::nullopt;
  return std::optional<Date>(*instant);
}

}  // namespace

std::optional<Date> Recurrence::nextOccurrence(Date date, Date anchor,
                                               const Calendar& calendar) const {
  // *found may itself be empty. That is a final answer and must not lead on to the calendar
  // search.
  if (const auto found = wallNextOccurrence(*this, date, anchor, calendar)) return *found;
  // The time of day is dropped, so any two moments of one day get the same next occurrence, and
  // that day itself is never the result.
  const Date from = calendar.startOfDay(date);
  switch (frequency) {
    case Frequency::daily:
      return dayStartAfter(calendar, Component::day, interval_, from);
    case Frequency::weekly:
      return weeklyOccurrence(*this, from, anchor, calendar);
    case Frequency::monthly:
      return monthlyOccurrence(*this, from, anchor, calendar);
    case Frequency::yearly:
      return yearlyOccurrence(*this, from, anchor, calendar);
  }
  return std::nullopt;
}

Recurrence Recurrence::defaultRule(RecurrenceType type, Date anchor, std::int64_t interval,
                                   const Calendar& calendar) {
  // The qualified name is needed: inside the class, plain `frequency` means the data member, not
  // the conversion function.
  Recurrence rule(ZelCore::frequency(type), interval);
  switch (type) {
    case RecurrenceType::daily:
      break;
    case RecurrenceType::weekly:
      // The rule repeats on the anchor's own weekday; Monday is used only if the calendar's number
      // has no matching Weekday.
      rule.weeklyDays.insert(
          weekdayFromCalendarWeekday(calendar.component(Component::weekday, anchor))
              .value_or(Weekday::monday));
      break;
    case RecurrenceType::monthly:
      // An anchor on the 31st gives a rule that falls only in months with 31 days, because shorter
      // months skip a listed day they lack.
      rule.monthly = MonthlyDayOfMonth{{calendar.component(Component::day, anchor)}};
      break;
    case RecurrenceType::yearly:
      // An anchor on 29 February keeps that date in the rule; in common years the occurrence is
      // then 1 March.
      rule.yearly = YearlyDayOfMonth{calendar.component(Component::month, anchor),
                                     calendar.component(Component::day, anchor)};
      break;
  }
  return rule;
}

Recurrence Recurrence::defaultRule(RecurrenceType type, Date anchor, std::int64_t interval) {
  return defaultRule(type, anchor, interval, Calendar::autoupdatingCurrent());
}

Recurrence Recurrence::fromLegacy(RecurrenceType type, std::int64_t periodicity,
                                  const std::vector<std::string>& days) {
  // Daily and weekly rules hold no day of a month, so the clock is not read and 1, 1 merely fills
  // the two parameters.
  if (type == RecurrenceType::daily || type == RecurrenceType::weekly) {
    return fromLegacy(type, periodicity, days, 1, 1);
  }
  const Calendar calendar = Calendar::autoupdatingCurrent();
  // Read once for both values. Two readings around midnight on 31 January could pair January with
  // day 1.
  const Date now = Date::now();
  return fromLegacy(type, periodicity, days, calendar.component(Component::month, now),
                    calendar.component(Component::day, now));
}

}  // namespace ZelCore
