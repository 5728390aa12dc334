// The repeat rule's date arithmetic: next occurrences and the rules anchored on a date.
#include <algorithm>
#include <climits>

#include "core/Sources/Models/Recurrence.hpp"
#include "platform/Base/Calendar.hpp"

namespace ZelCore {

namespace {

using Component = Platform::Calendar::Component;
using Platform::Calendar;
using Platform::Date;
using Platform::DateComponents;

std::optional<int> asInt(std::int64_t value) {
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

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

Date startOf(const Calendar& calendar, Component unit, Date date) {
  if (const auto interval = calendar.dateInterval(unit, date)) return interval->start;
  return calendar.startOfDay(date);
}

// Whole units from `from` to `to`; 0 when the calendar gives no number.
std::int64_t unitsBetween(const Calendar& calendar, Component unit, Date from, Date to) {
  const DateComponents difference = calendar.dateComponents({unit}, from, to);
  return difference.value(unit).value_or(0);
}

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
  const int target = calendarWeekday(weekday);
  const auto weekdayOf = [&](int day) { return (firstWeekday - 1 + day - 1) % 7 + 1; };
  if (position == Recurrence::OrdinalPosition::last) {
    for (int day = *length; day >= 1; --day) {
      if (weekdayOf(day) == target) return compose(calendar, year, month, day);
    }
    return std::nullopt;
  }
  const auto wanted = rawValue(position);
  std::int64_t count = 0;
  for (int day = 1; day <= *length; ++day) {
    if (weekdayOf(day) == target && ++count == wanted) return compose(calendar, year, month, day);
  }
  return std::nullopt;
}

std::optional<Date> weeklyOccurrence(const Recurrence& rule, Date from, Date anchor,
                                     const Calendar& calendar) {
  const std::int64_t interval = rule.interval();
  if (rule.weeklyDays.empty()) return dayStartAfter(calendar, Component::weekOfYear, interval, from);

  const Date anchorWeek = startOf(calendar, Component::weekOfYear, anchor);
  const Date first = calendar.dateByAdding(Component::day, 1, from).value_or(from);
  // The walk looks at no more than 168 days per unit of the interval, as a day-by-day search
  // would; qualifying weeks are reached by jumping, so a huge interval costs no more than a small
  // one.
  const long double window = 168.0L * static_cast<long double>(interval);
  Date candidate = first;
  long double examined = 0;  // days from `first` to `candidate`
  for (int guard = 0; guard < 64; ++guard) {
    if (examined >= window) return std::nullopt;
    const Date week = startOf(calendar, Component::weekOfYear, candidate);
    const std::int64_t n = unitsBetween(calendar, Component::weekOfYear, anchorWeek, week);
    std::int64_t skip = 0;
    if (n < 0) {
      skip = -n;
    } else if (n % interval != 0) {
      skip = interval - n % interval;
    }
    if (skip == 0) {
      // A qualifying week: the days from the candidate to the week's end, one by one.
      const auto nextWeek = calendar.dateByAdding(Component::weekOfYear, 1, week);
      int weekday = calendar.component(Component::weekday, candidate);
      Date day = candidate;
      for (int step = 0; step < 7; ++step) {
        if ((nextWeek && day >= *nextWeek) || examined >= window) break;
        const auto value = weekdayFromCalendarWeekday(weekday);
        if (value && rule.weeklyDays.contains(*value)) return calendar.startOfDay(day);
        const auto following = calendar.dateByAdding(Component::day, 1, day);
        if (!following) return std::nullopt;
        day = *following;
        weekday = weekday % 7 + 1;
        examined += 1;
      }
      if (examined >= window) return std::nullopt;
      candidate = day;
      skip = interval;
    }
    // On to the next qualifying week.
    const auto next = adding(calendar, Component::weekOfYear, skip, week);
    if (!next || *next < candidate) return std::nullopt;
    examined += static_cast<long double>(unitsBetween(calendar, Component::day, candidate, *next));
    candidate = *next;
  }
  return std::nullopt;
}

std::optional<Date> monthCandidate(const Recurrence& rule, Date cursor, Date from,
                                   const Calendar& calendar) {
  const auto length = daysInMonth(calendar, cursor);
  if (!length || !rule.monthly) return std::nullopt;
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
    if (date > from && date >= cursor && date < nextMonth && (!earliest || date < *earliest)) {
      earliest = date;
    }
  }
  if (!earliest) return std::nullopt;
  return calendar.startOfDay(*earliest);
}

std::optional<Date> monthlyOccurrence(const Recurrence& rule, Date from, Date anchor,
                                      const Calendar& calendar) {
  const Date anchorMonth = startOf(calendar, Component::month, anchor);
  Date cursor = startOf(calendar, Component::month, from);
  // Each step moves the cursor by one month, so the count from the anchor moves by one too.
  std::int64_t n = unitsBetween(calendar, Component::month, anchorMonth, cursor);
  for (int step = 0; step < 240; ++step) {
    if (n >= 0 && n % rule.interval() == 0) {
      if (const auto date = monthCandidate(rule, cursor, from, calendar)) return date;
    }
    if (const auto next = calendar.dateByAdding(Component::month, 1, cursor)) {
      cursor = *next;
      ++n;
    }
  }
  return std::nullopt;
}

std::optional<Date> yearCandidate(const Recurrence& rule, Date cursor, Date from,
                                  const Calendar& calendar) {
  if (!rule.yearly) return std::nullopt;
  const int year = calendar.component(Component::year, cursor);
  const auto later = [&](std::optional<Date> date) -> std::optional<Date> {
    if (!date || *date <= from) return std::nullopt;
    return calendar.startOfDay(*date);
  };
  if (const auto* nth = std::get_if<Recurrence::YearlyNthWeekday>(&*rule.yearly)) {
    if (nth->month < 1 || nth->month > 12) return std::nullopt;
    const auto first = compose(calendar, year, static_cast<int>(nth->month), 1);
    if (!first) return std::nullopt;
    return later(nthWeekdayOfMonth(calendar, *first, nth->position, nth->weekday));
  }
  const auto& pattern = std::get<Recurrence::YearlyDayOfMonth>(*rule.yearly);
  if (pattern.month < 1 || pattern.month > 12) return std::nullopt;
  const int month = static_cast<int>(pattern.month);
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

std::optional<Date> yearlyOccurrence(const Recurrence& rule, Date from, Date anchor,
                                     const Calendar& calendar) {
  const Date anchorYear = startOf(calendar, Component::year, anchor);
  Date cursor = startOf(calendar, Component::year, from);
  std::int64_t n = unitsBetween(calendar, Component::year, anchorYear, cursor);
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

}  // namespace

std::optional<Date> Recurrence::nextOccurrence(Date date, Date anchor,
                                               const Calendar& calendar) const {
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
  Recurrence rule(ZelCore::frequency(type), interval);
  switch (type) {
    case RecurrenceType::daily:
      break;
    case RecurrenceType::weekly:
      rule.weeklyDays.insert(
          weekdayFromCalendarWeekday(calendar.component(Component::weekday, anchor))
              .value_or(Weekday::monday));
      break;
    case RecurrenceType::monthly:
      rule.monthly = MonthlyDayOfMonth{{calendar.component(Component::day, anchor)}};
      break;
    case RecurrenceType::yearly:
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
  if (type == RecurrenceType::daily || type == RecurrenceType::weekly) {
    return fromLegacy(type, periodicity, days, 1, 1);
  }
  const Calendar calendar = Calendar::autoupdatingCurrent();
  const Date now = Date::now();
  return fromLegacy(type, periodicity, days, calendar.component(Component::month, now),
                    calendar.component(Component::day, now));
}

}  // namespace ZelCore
