/*
 * Answers calendar questions about instants (parts, differences, sums, searches, intervals, names)
 * with ICU's Gregorian calendar. Date arithmetic fetches this thread's ICU calendar from
 * CalendarEngine, sets its time or clears it, and then reads fields or lets it resolve them. That
 * object is shared mutable state: a helper that sets it, such as wallDay or compose, discards what
 * was set before. ICU errors surface as an empty or fallback result, except that failing to create
 * a calendar throws.
 */
#include "platform/Base/Calendar.hpp"

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "platform/Base/CivilDate.hpp"
#include "platform/Base/IcuSupport.hpp"

namespace Platform {

namespace {

using Component = CalendarComponent;

constexpr double millisPerSecond = 1000.0;
constexpr double millisPerHour = 3600.0 * millisPerSecond;
constexpr double millisPerMinute = 60.0 * millisPerSecond;

// A date as whole seconds (on ICU's millisecond scale, exactly) and the fraction of a second
// left over. ICU works to the millisecond; the fraction is carried past it so that arithmetic on
// a date keeps every bit below the second.
struct SplitDate {
  UDate wholeMillis;
  double fraction;
};

SplitDate split(Date date) {
  const double seconds = date.timeIntervalSinceReferenceDate();
  // floor, not truncation, keeps the fraction from 0 up to 1 for dates before the reference date
  // too: -0.25 becomes the whole second -1 and the fraction 0.75.
  const double whole = std::floor(seconds);
  return {(whole + Date::unixEpochOffset) * millisPerSecond, seconds - whole};
}

// Undoes split: milliseconds since 1970 go back to seconds from the reference date, and the
// fraction is added last.
Date fromMillis(UDate millis, double fraction = 0.0) {
  return Date(millis / millisPerSecond - Date::unixEpochOffset + fraction);
}

int nanoseconds(double fraction) {
  const auto nanos = std::llround(fraction * 1e9);
  // Rounding can reach a full second: 0.9999999999 gives 1,000,000,000, which the clamp holds at
  // 999,999,999 so that the field stays in range.
  return static_cast<int>(std::clamp<long long>(nanos, 0, 999'999'999));
}

UCalendarDateFields icuField(Component component) {
  switch (component) {
    case Component::era:
      return UCAL_ERA;
    case Component::year:
      return UCAL_YEAR;
    case Component::month:
      return UCAL_MONTH;
    case Component::day:
      return UCAL_DATE;
    case Component::hour:
      return UCAL_HOUR_OF_DAY;
    case Component::minute:
      return UCAL_MINUTE;
    case Component::second:
    case Component::nanosecond:  // handled apart from ICU; the nearest field
      return UCAL_SECOND;
    case Component::weekday:
      return UCAL_DAY_OF_WEEK;
    case Component::weekdayOrdinal:
      return UCAL_DAY_OF_WEEK_IN_MONTH;
    case Component::weekOfYear:
      return UCAL_WEEK_OF_YEAR;
    case Component::weekOfMonth:
      return UCAL_WEEK_OF_MONTH;
    case Component::yearForWeekOfYear:
      return UCAL_YEAR_WOY;
  }
  return UCAL_DATE;
}

// Our component value from ICU's field value (months count from 0 there).
int fromIcuValue(Component component, int32_t value) {
  return component == Component::month ? value + 1 : value;
}

// The wall date of an instant: extended year (negative before 1 AD), month from 0, day.
struct WallDay {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
};

// Leaves the calendar set to millis, which dateInterval relies on to read the weekday right after.
// The calls share one status, so a single check at the end covers them.
std::optional<WallDay> wallDay(icu::Calendar& calendar, UDate millis) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(millis, status);
  WallDay wall;
  wall.year = calendar.get(UCAL_EXTENDED_YEAR, status);
  wall.month = calendar.get(UCAL_MONTH, status);
  wall.day = calendar.get(UCAL_DATE, status);
  if (U_FAILURE(status))
    return std::nullopt;
  return wall;
}

struct WallTimeRules {
  UCalendarWallTimeOption skipped;
  UCalendarWallTimeOption repeated;
};
// A wall time a change skips becomes the first valid time after the gap; a repeated one its first
// occurrence. This is how days begin, and the platform's "next time" matching.
constexpr WallTimeRules firstValidTime{UCAL_WALLTIME_NEXT_VALID, UCAL_WALLTIME_FIRST};
// A skipped wall time moves forward by the length of the gap, as composing from components does.
constexpr WallTimeRules shiftedTime{UCAL_WALLTIME_LAST, UCAL_WALLTIME_FIRST};

// The instant of a wall date and time; fields out of range roll over.
std::optional<UDate> compose(icu::Calendar& calendar, const WallDay& day, int hour, int minute,
                             int second, WallTimeRules rules) {
  // Clearing first drops the fields of the previous use; otherwise ICU could resolve the date from
  // leftover week or weekday fields.
  calendar.clear();
  // In a zone that jumps from 02:00 to 03:00, 02:30 becomes 03:00 under firstValidTime and 03:30
  // under shiftedTime.
  calendar.setSkippedWallTimeOption(rules.skipped);
  calendar.setRepeatedWallTimeOption(rules.repeated);
  calendar.set(UCAL_EXTENDED_YEAR, day.year);
  calendar.set(UCAL_MONTH, day.month);
  calendar.set(UCAL_DATE, day.day);
  calendar.set(UCAL_HOUR_OF_DAY, hour);
  calendar.set(UCAL_MINUTE, minute);
  calendar.set(UCAL_SECOND, second);
  calendar.set(UCAL_MILLISECOND, 0);
  UErrorCode status = U_ZERO_ERROR;
  const UDate millis = calendar.getTime(status);
  if (U_FAILURE(status))
    return std::nullopt;
  return millis;
}

// Where a clock change skips midnight, the day starts at the first time that exists, such as
// 01:00.
std::optional<UDate> startOfWallDay(icu::Calendar& calendar, const WallDay& day) {
  return compose(calendar, day, 0, 0, 0, firstValidTime);
}

// 1 = Sunday ... 7 = Saturday; 1970-01-01 was a Thursday.
constexpr int weekdayOfDays(long long days) {
  // Adding 7 after the remainder keeps negative day numbers in range: day 0 gives 4 + 1 = 5,
  // Thursday, and day -1 gives (-1 + 7 + 4) % 7 + 1 = 4, Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
}

// The separator keeps zone and locale apart and lets CalendarEngine cut them out again. Both week
// settings fit in one digit, with 0 meaning unset.
std::string cacheKey(const std::string& zone, const std::string& locale, int firstWeekday,
                     int minimumDays) {
  std::string key;
  key.reserve(zone.size() + locale.size() + 4);
  key += zone;
  key += '\x1f';
  key += locale;
  key += '\x1f';
  key += static_cast<char>('0' + firstWeekday);
  key += static_cast<char>('0' + minimumDays);
  return key;
}

}  // namespace

// This thread's ICU calendar for a calendar's settings. Calendar arithmetic runs in loops, so each
// thread keeps one ICU calendar per zone, locale and week setting and reuses it; ICU calendars are
// not safe to share between threads, hence one set per thread. Every operation sets the time and
// the wall-time rules it needs before it reads, so no state leaks from one use to the next.
struct CalendarEngine {
  // The reference stays good only while this thread's cache keeps the entry, and a later call for
  // other settings may clear the cache. Callers therefore fetch it anew in each operation and must
  // not store it.
  static icu::Calendar& of(const Calendar& calendar) {
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::Calendar>> cache;
    thread_local std::string lastKey;
    thread_local icu::Calendar* last = nullptr;

    const int firstWeekday = calendar.firstWeekday_.value_or(0);
    const int minimumDays = calendar.minimumDaysInFirstWeek_.value_or(0);
    auto key = cacheKey(calendar.timeZone_.identifier(), calendar.locale_.identifier(),
                        firstWeekday, minimumDays);
    if (last != nullptr && key == lastKey)
      return *last;

    auto it = cache.find(key);
    if (it == cache.end()) {
      if (cache.size() >= 32)
        cache.clear();
      UErrorCode status = U_ZERO_ERROR;
      const auto zoneEnd = key.find('\x1f');
      const auto localeEnd = key.find('\x1f', zoneEnd + 1);
      const std::string zone = key.substr(0, zoneEnd);
      const std::string locale = key.substr(zoneEnd + 1, localeEnd - zoneEnd - 1);
      std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(
          Icu::zone(zone).clone(), Icu::gregorianLocale(locale), status));
      if (U_FAILURE(status) || !made) {
        throw std::runtime_error("cannot create a calendar for " + zone + " and " + locale);
      }
      // Leniency is what lets compose take month 12 or day 0 and roll over; a strict calendar
      // would report an error.
      made->setLenient(true);
      if (firstWeekday != 0)
        made->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
      if (minimumDays != 0)
        made->setMinimalDaysInFirstWeek(static_cast<uint8_t>(minimumDays));
      it = cache.emplace(key, std::move(made)).first;
    }
    lastKey = std::move(key);
    last = it->second.get();
    return *last;
  }
};

// Both week settings start unset, so the locale's rules apply until a setter is called.
Calendar::Calendar(TimeZone timeZone, Locale locale)
    : timeZone_(std::move(timeZone)), locale_(std::move(locale)) {}

Calendar Calendar::current() {
  return Calendar(TimeZone::current(), Locale::current());
}

Calendar Calendar::autoupdatingCurrent() {
  return Calendar(TimeZone::autoupdatingCurrent(), Locale::autoupdatingCurrent());
}

const Calendar& Calendar::gregorianUTC() {
  static const Calendar utc(TimeZone::utc(), Locale::enUSPOSIX());
  return utc;
}

int Calendar::firstWeekday() const {
  if (firstWeekday_)
    return *firstWeekday_;
  UErrorCode status = U_ZERO_ERROR;
  const auto day = CalendarEngine::of(*this).getFirstDayOfWeek(status);
  return U_SUCCESS(status) ? static_cast<int>(day) : 1;
}

void Calendar::setFirstWeekday(int weekday) {
  // Wraps numbers outside 1 to 7 around, zero and negative ones included: 8 becomes 1, and 0
  // becomes ((-1) % 7 + 7) % 7 + 1 = 7.
  firstWeekday_ = ((weekday - 1) % 7 + 7) % 7 + 1;
}

int Calendar::minimumDaysInFirstWeek() const {
  if (minimumDaysInFirstWeek_)
    return *minimumDaysInFirstWeek_;
  return CalendarEngine::of(*this).getMinimalDaysInFirstWeek();
}

void Calendar::setMinimumDaysInFirstWeek(int days) {
  // Clamps instead of wrapping: 0 becomes 1 and 9 becomes 7.
  minimumDaysInFirstWeek_ = std::clamp(days, 1, 7);
}

// Takes the wall date in the calendar's zone and composes its first moment. A date that is not
// finite, or one ICU cannot handle, comes back unchanged.
Date Calendar::startOfDay(Date date) const {
  if (!std::isfinite(date.timeIntervalSinceReferenceDate()))
    return date;
  auto& calendar = CalendarEngine::of(*this);
  const auto day = wallDay(calendar, split(date).wholeMillis);
  if (!day)
    return date;
  const auto start = startOfWallDay(calendar, *day);
  return start ? fromMillis(*start) : date;
}

// Nanoseconds come from the split fraction, since ICU is given whole seconds here. Other parts are
// read from ICU, with 0 as the answer on an error.
int Calendar::component(Component component, Date date) const {
  const auto parts = split(date);
  if (component == Component::nanosecond)
    return nanoseconds(parts.fraction);
  auto& calendar = CalendarEngine::of(*this);
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(parts.wholeMillis, status);
  const int32_t value = calendar.get(icuField(component), status);
  return U_SUCCESS(status) ? fromIcuValue(component, value) : 0;
}

DateComponents Calendar::dateComponents(Components components, Date date) const {
  DateComponents out;
  const auto parts = split(date);
  auto& calendar = CalendarEngine::of(*this);
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(parts.wholeMillis, status);
  for (const auto component :
       {Component::era, Component::year, Component::month, Component::day, Component::hour,
        Component::minute, Component::second, Component::weekday, Component::weekdayOrdinal,
        Component::weekOfYear, Component::weekOfMonth, Component::yearForWeekOfYear}) {
    if (!components.contains(component))
      continue;
    // Once status holds an error, later reads fail as well, so the remaining ICU fields stay unset
    // rather than hold wrong values.
    const int32_t value = calendar.get(icuField(component), status);
    if (U_SUCCESS(status))
      out.setValue(fromIcuValue(component, value), component);
  }
  if (components.contains(Component::nanosecond))
    out.nanosecond = nanoseconds(parts.fraction);
  return out;
}

// Counts the units asked for from the first date to the second, negative when the second is
// earlier. Day and week requests without other units take the wall-clock path; the rest let ICU
// step through the fields.
DateComponents Calendar::dateComponents(Components components, Date from, Date to) const {
  DateComponents out;
  if (!std::isfinite(from.timeIntervalSinceReferenceDate()) ||
      !std::isfinite(to.timeIntervalSinceReferenceDate())) {
    return out;
  }
  auto& calendar = CalendarEngine::of(*this);
  UErrorCode status = U_ZERO_ERROR;

  // Days and weeks alone, the common question in loops over days, are counted on the wall clock
  // directly: whole days between the two local date-times, a day counting once the time of day is
  // reached again. This is what stepping day by day finds, without the stepping.
  const bool weeks =
      components.contains(Component::weekOfYear) || components.contains(Component::weekOfMonth);
  bool onlyDayUnits = components.contains(Component::day) || weeks;
  for (const auto other :
       {Component::era, Component::year, Component::month, Component::hour, Component::minute,
        Component::second, Component::nanosecond, Component::weekday, Component::weekdayOrdinal,
        Component::yearForWeekOfYear}) {
    if (components.contains(other))
      onlyDayUnits = false;
  }
  if (onlyDayUnits) {
    const auto& zone = calendar.getTimeZone();
    const auto local = [&](UDate millis) {
      int32_t raw = 0;
      int32_t dst = 0;
      // false says that millis is an instant rather than local time. Adding both offsets turns it
      // into a wall-clock count whose days are exactly 86,400 seconds long, whatever clock changes
      // lie in between.
      zone.getOffset(millis, false, raw, dst, status);
      return millis + raw + dst;
    };
    constexpr double millisPerDay = 86400.0 * millisPerSecond;
    const double localFrom = local(Icu::toUDate(from));
    const double localTo = local(Icu::toUDate(to));
    if (U_FAILURE(status))
      return out;
    const double dayFrom = std::floor(localFrom / millisPerDay);
    const double dayTo = std::floor(localTo / millisPerDay);
    const double timeFrom = localFrom - dayFrom * millisPerDay;
    const double timeTo = localTo - dayTo * millisPerDay;
    // From Monday 10:00 to Wednesday 09:00 the day numbers differ by 2, but 09:00 is before 10:00,
    // so 1 full day counts. In the other direction -2 becomes -1 in the same way.
    double days = dayTo - dayFrom;
    if (days > 0 && timeTo < timeFrom)
      days -= 1;
    if (days < 0 && timeTo > timeFrom)
      days += 1;
    // Keeps the cast to int below in range; a larger span leaves the result empty.
    if (std::abs(days) > 2'000'000'000.0)
      return out;
    auto total = static_cast<int>(days);
    if (weeks) {
      // Division truncates toward zero, so weeks and leftover days share a sign: 17 days give 2
      // weeks and 3 days, -10 give -1 and -3.
      const int whole = total / 7;
      total -= whole * 7;
      // When both week units are asked for, weekOfYear takes the whole count and weekOfMonth is 0,
      // so no week is counted twice.
      if (components.contains(Component::weekOfYear)) {
        out.weekOfYear = whole;
        if (components.contains(Component::weekOfMonth))
          out.weekOfMonth = 0;
      } else {
        out.weekOfMonth = whole;
      }
    }
    if (components.contains(Component::day))
      out.day = total;
    return out;
  }

  calendar.setSkippedWallTimeOption(shiftedTime.skipped);
  calendar.setRepeatedWallTimeOption(shiftedTime.repeated);
  calendar.setTime(Icu::toUDate(from), status);
  const UDate target = Icu::toUDate(to);
  // Largest unit first: each difference advances the calendar, the next unit counts the rest.
  for (const auto component :
       {Component::year, Component::month, Component::weekOfYear, Component::weekOfMonth,
        Component::day, Component::hour, Component::minute, Component::second}) {
    if (!components.contains(component))
      continue;
    // From 15 January to 20 March, asking for months and days, the month step gives 2 and leaves
    // the calendar at 15 March; the day step then gives 5.
    const int32_t difference = calendar.fieldDifference(target, icuField(component), status);
    if (U_FAILURE(status))
      return out;
    out.setValue(difference, component);
  }
  if (components.contains(Component::nanosecond)) {
    // What the larger units did not cover lies between the reached time and to. It is stored only
    // if it fits an int, about 2.1 seconds either way; a longer remainder leaves the field unset.
    const UDate reached = calendar.getTime(status);
    if (U_FAILURE(status))
      return out;
    const double rest = to.timeIntervalSince(fromMillis(reached));
    const double nanos = std::round(rest * 1e9);
    if (std::abs(nanos) <= 2'147'483'647.0)
      out.nanosecond = static_cast<int>(nanos);
  }
  return out;
}

// Handles the two units that do not go through ICU's add and passes the rest on as a one-field
// DateComponents. Nanoseconds are added to the instant directly; an era can only be moved by 0.
std::optional<Date> Calendar::dateByAdding(Component component, int value, Date date) const {
  if (!std::isfinite(date.timeIntervalSinceReferenceDate()))
    return std::nullopt;
  if (component == Component::nanosecond)
    return date.addingTimeInterval(value * 1e-9);
  if (component == Component::era) {
    if (value == 0)
      return date;
    return std::nullopt;
  }
  DateComponents components;
  components.setValue(value, component);
  return dateByAdding(components, date);
}

// Adds the fields one after another to the instant, so the result depends on their order. Nothing
// comes back for a date that is not finite, an era other than 0, or an ICU error.
std::optional<Date> Calendar::dateByAdding(const DateComponents& components, Date date) const {
  if (!std::isfinite(date.timeIntervalSinceReferenceDate()))
    return std::nullopt;
  if (components.era.value_or(0) != 0)
    return std::nullopt;
  const auto parts = split(date);
  auto& calendar = CalendarEngine::of(*this);
  calendar.setSkippedWallTimeOption(shiftedTime.skipped);
  calendar.setRepeatedWallTimeOption(shiftedTime.repeated);
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(parts.wholeMillis, status);
  // Larger units go first because ICU pins the day to the month's length: in a common year, 30
  // January plus one month and one day gives 28 February, then 1 March. With the day first it
  // would be 31 January, then 28 February.
  for (const auto component :
       {Component::year, Component::yearForWeekOfYear, Component::month, Component::weekOfYear,
        Component::weekOfMonth, Component::weekdayOrdinal, Component::day, Component::weekday,
        Component::hour, Component::minute, Component::second}) {
    const auto amount = components.value(component);
    if (!amount || *amount == 0)
      continue;
    // Adding a day keeps the time of day across a clock change, while adding 24 hours moves the
    // instant by 24 hours.
    calendar.add(icuField(component), *amount, status);
  }
  const UDate millis = calendar.getTime(status);
  if (U_FAILURE(status))
    return std::nullopt;
  // The fraction that split took off goes back on here, so adding whole units does not lose it.
  auto result = fromMillis(millis, parts.fraction);
  if (components.nanosecond)
    result = result.addingTimeInterval(*components.nanosecond * 1e-9);
  return result;
}

// Builds an instant from wall-clock fields, with absent time fields counting as 0. Values out of
// range roll over, as the calendar is lenient: 30 February 2023 becomes 2 March.
std::optional<Date> Calendar::dateFrom(const DateComponents& components) const {
  auto& calendar = CalendarEngine::of(*this);
  calendar.clear();
  calendar.setSkippedWallTimeOption(shiftedTime.skipped);
  calendar.setRepeatedWallTimeOption(shiftedTime.repeated);
  // Week fields go first: ICU resolves the most recently set fields, so a day of the month set
  // afterwards wins over a weekday carried along with it.
  if (components.yearForWeekOfYear)
    calendar.set(UCAL_YEAR_WOY, *components.yearForWeekOfYear);
  if (components.weekOfYear)
    calendar.set(UCAL_WEEK_OF_YEAR, *components.weekOfYear);
  if (components.weekOfMonth)
    calendar.set(UCAL_WEEK_OF_MONTH, *components.weekOfMonth);
  if (components.weekdayOrdinal)
    calendar.set(UCAL_DAY_OF_WEEK_IN_MONTH, *components.weekdayOrdinal);
  if (components.weekday)
    calendar.set(UCAL_DAY_OF_WEEK, *components.weekday);
  if (components.era)
    calendar.set(UCAL_ERA, *components.era);
  if (components.year) {
    calendar.set(UCAL_YEAR, *components.year);
  } else if (!components.yearForWeekOfYear) {
    // Without a year or a week-based year, 2000 stands in, so a bare time such as 09:30 gives that
    // time on 1 January 2000.
    calendar.set(UCAL_YEAR, 2000);
  }
  if (components.month)
    calendar.set(UCAL_MONTH, *components.month - 1);
  if (components.day)
    calendar.set(UCAL_DATE, *components.day);
  calendar.set(UCAL_HOUR_OF_DAY, components.hour.value_or(0));
  calendar.set(UCAL_MINUTE, components.minute.value_or(0));
  calendar.set(UCAL_SECOND, components.second.value_or(0));
  calendar.set(UCAL_MILLISECOND, 0);
  UErrorCode status = U_ZERO_ERROR;
  const UDate millis = calendar.getTime(status);
  if (U_FAILURE(status))
    return std::nullopt;
  auto result = fromMillis(millis);
  if (components.nanosecond)
    result = result.addingTimeInterval(*components.nanosecond * 1e-9);
  return result;
}

// Keeps the wall date and replaces the time of day, dropping any fraction of a second. A time that
// a clock change skips moves to the first valid one.
std::optional<Date> Calendar::dateBySettingHour(int hour, int minute, int second, Date date) const {
  // The lenient calendar would roll hour 24 into the next day, so out-of-range values are turned
  // away before it sees them.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  if (!std::isfinite(date.timeIntervalSinceReferenceDate()))
    return std::nullopt;
  auto& calendar = CalendarEngine::of(*this);
  const auto day = wallDay(calendar, split(date).wholeMillis);
  if (!day)
    return std::nullopt;
  const auto millis = compose(calendar, *day, hour, minute, second, firstValidTime);
  if (!millis)
    return std::nullopt;
  return fromMillis(*millis);
}

// A part that already has the value leaves the date as it is; otherwise nextDate looks for the
// next later match, with smaller time fields at 0. Setting minute 30 on 10:45:12 gives 11:30:00,
// not 10:30.
std::optional<Date> Calendar::dateBySetting(Component unit, int value, Date date) const {
  if (component(unit, date) == value)
    return date;
  DateComponents matching;
  matching.setValue(value, unit);
  return nextDate(date, matching);
}

// Walks day by day from the date's wall day, drops days that miss a date field, and composes the
// wanted times on the ones left. The first result later than date wins.
std::optional<Date> Calendar::nextDate(Date date, const DateComponents& matching) const {
  if (!std::isfinite(date.timeIntervalSinceReferenceDate()))
    return std::nullopt;
  const auto inRange = [](const std::optional<int>& value, int low, int high) {
    return !value || (*value >= low && *value <= high);
  };
  if (!inRange(matching.month, 1, 12) || !inRange(matching.day, 1, 31) ||
      !inRange(matching.weekday, 1, 7) || !inRange(matching.hour, 0, 23) ||
      !inRange(matching.minute, 0, 59) || !inRange(matching.second, 0, 59) ||
      !inRange(matching.era, 1, 1) || !inRange(matching.weekdayOrdinal, 1, 5)) {
    return std::nullopt;
  }
  // Fields this search does not match on must not be ignored silently.
  if (matching.nanosecond || matching.weekOfYear || matching.weekOfMonth ||
      matching.yearForWeekOfYear) {
    return std::nullopt;
  }
  const bool anyDayField = matching.era || matching.year || matching.month || matching.day ||
                           matching.weekday || matching.weekdayOrdinal;
  if (!anyDayField && !matching.hour && !matching.minute && !matching.second)
    return std::nullopt;

  // Time fields above the smallest one given run through all their values; those below it are 0.
  const bool iterateHours = !matching.hour && (matching.minute || matching.second);
  const bool iterateMinutes = !matching.minute && matching.second;
  // Hour 9 alone gives one time a day, 09:00:00; minute 15 alone gives 24, from 00:15 to 23:15;
  // second 30 alone gives 24 * 60 = 1440. With no time field the time is 00:00:00.
  const int firstHour = iterateHours ? 0 : matching.hour.value_or(0);
  const int lastHour = iterateHours ? 23 : firstHour;
  const int firstMinute = iterateMinutes ? 0 : matching.minute.value_or(0);
  const int lastMinute = iterateMinutes ? 59 : firstMinute;
  const int second = matching.second.value_or(0);

  auto& calendar = CalendarEngine::of(*this);
  const auto parts = split(date);
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(parts.wholeMillis, status);
  // These fields must be read before the loop, because compose clears the calendar.
  const int32_t startYear = calendar.get(UCAL_EXTENDED_YEAR, status);
  const int32_t startMonth = calendar.get(UCAL_MONTH, status) + 1;
  const int32_t startDay = calendar.get(UCAL_DATE, status);
  const int32_t startHour = calendar.get(UCAL_HOUR_OF_DAY, status);
  const int32_t startMinute = calendar.get(UCAL_MINUTE, status);
  if (U_FAILURE(status))
    return std::nullopt;

  const long long firstDay = daysFromCivil(startYear, startMonth, startDay);
  // Eight years plus the start day, 8 * 366 + 1 = 2929 days, cover the longest wait for 29
  // February: 2096 is a leap year, 2100 is not, so the next one is in 2104. A match further ahead
  // is not found.
  constexpr long long searchDays = 8 * 366 + 1;
  for (long long offset = 0; offset < searchDays; ++offset) {
    const long long days = firstDay + offset;
    const auto civil = civilFromDays(days);
    // Days only move forward, so once the wanted year has passed there is nothing left to find.
    if (matching.year && civil.year > *matching.year)
      return std::nullopt;
    if (matching.year && civil.year != *matching.year)
      continue;
    if (matching.month && civil.month != *matching.month)
      continue;
    if (matching.day && civil.day != *matching.day)
      continue;
    if (matching.weekday && weekdayOfDays(days) != *matching.weekday)
      continue;
    // Days 1 to 7 hold the first of each weekday, 8 to 14 the second: day 15 gives 14 / 7 + 1 = 3.
    if (matching.weekdayOrdinal && (civil.day - 1) / 7 + 1 != *matching.weekdayOrdinal)
      continue;
    const WallDay wall{static_cast<int32_t>(civil.year), civil.month - 1, civil.day};
    for (int hour = firstHour; hour <= lastHour; ++hour) {
      // Hours before the start on the first day are skipped only to save ICU calls; the comparison
      // below decides what is late enough.
      if (offset == 0 && hour < startHour && iterateHours)
        continue;
      for (int minute = firstMinute; minute <= lastMinute; ++minute) {
        if (offset == 0 && hour == startHour && minute < startMinute && iterateMinutes)
          continue;
        const auto millis = compose(calendar, wall, hour, minute, second, firstValidTime);
        if (!millis)
          continue;
        const auto candidate = fromMillis(*millis);
        // Strictly later, so a date that matches itself is not returned: from exactly 09:00, hour
        // 9 finds the next day. This also drops fixed times that have already passed on the first
        // day.
        if (candidate > date)
          return candidate;
      }
    }
  }
  return std::nullopt;
}

// Compares wall dates in this calendar's zone, so the same two instants can share a day in one
// zone and not in another. An ICU error counts as not the same day.
bool Calendar::isDateInSameDayAs(Date a, Date b) const {
  auto& calendar = CalendarEngine::of(*this);
  const auto first = wallDay(calendar, split(a).wholeMillis);
  const auto second = wallDay(calendar, split(b).wholeMillis);
  return first && second && first->year == second->year && first->month == second->month &&
         first->day == second->day;
}

bool Calendar::isDateInToday(Date date) const {
  return isDateInSameDayAs(date, Date::now());
}

// Tomorrow is one calendar day on, not 24 hours: at 23:30 before a 23-hour day, 24 hours later is
// already 00:30 on the day after tomorrow.
bool Calendar::isDateInTomorrow(Date date) const {
  const auto tomorrow = dateByAdding(Component::day, 1, Date::now());
  return tomorrow && isDateInSameDayAs(date, *tomorrow);
}

bool Calendar::isDateInYesterday(Date date) const {
  const auto yesterday = dateByAdding(Component::day, -1, Date::now());
  return yesterday && isDateInSameDayAs(date, *yesterday);
}

bool Calendar::isDateInWeekend(Date date) const {
  UErrorCode status = U_ZERO_ERROR;
  const bool weekend = CalendarEngine::of(*this).isWeekend(split(date).wholeMillis, status);
  return U_SUCCESS(status) && weekend;
}

// Two dates are equal in a larger unit if their intervals start at the same moment, so 10:05 today
// and 10:05 tomorrow differ by hour. The weekday units compare whole wall dates, so two different
// Mondays are not equal.
bool Calendar::isDateEqualTo(Date a, Date b, Component granularity) const {
  switch (granularity) {
    case Component::nanosecond:
      return a == b;
    case Component::weekday:
    case Component::weekdayOrdinal:
      return isDateInSameDayAs(a, b);
    default: {
      const auto first = dateInterval(granularity, a);
      const auto second = dateInterval(granularity, b);
      return first && second && first->start == second->start;
    }
  }
}

// At hour granularity 10:05 and 10:50 on one day are equal, as both intervals start at 10:00.
std::strong_ordering Calendar::compare(Date a, Date b, Component granularity) const {
  if (isDateEqualTo(a, b, granularity))
    return std::strong_ordering::equal;
  return a < b ? std::strong_ordering::less : std::strong_ordering::greater;
}

// Finds the unit's interval that contains the date. Hours and minutes have a fixed length; from
// days up, both ends are composed on the wall clock, so a day with a clock change can last 23 or
// 25 hours.
std::optional<DateInterval> Calendar::dateInterval(Component unit, Date date) const {
  if (!std::isfinite(date.timeIntervalSinceReferenceDate()))
    return std::nullopt;
  const auto parts = split(date);
  auto& calendar = CalendarEngine::of(*this);
  UErrorCode status = U_ZERO_ERROR;

  // Hours and minutes are cut on the wall clock by the zone's offset at that instant, so an hour
  // that a change repeats is still the hour the date lies in.
  const auto wallCut = [&](double length) -> std::optional<DateInterval> {
    calendar.setTime(parts.wholeMillis, status);
    const int32_t offset =
        calendar.get(UCAL_ZONE_OFFSET, status) + calendar.get(UCAL_DST_OFFSET, status);
    if (U_FAILURE(status))
      return std::nullopt;
    const double local = parts.wholeMillis + offset;
    // At an offset of +5:30, 10:45 UTC is 16:15 local; the local hour is 15 minutes old, so the
    // start is 10:30 UTC. Cutting the UTC time itself would give 10:00.
    const double start = parts.wholeMillis - (local - std::floor(local / length) * length);
    return DateInterval(fromMillis(start), length / millisPerSecond);
  };
  const auto between = [&](const WallDay& first,
                           const WallDay& next) -> std::optional<DateInterval> {
    const auto start = startOfWallDay(calendar, first);
    const auto end = startOfWallDay(calendar, next);
    if (!start || !end)
      return std::nullopt;
    return DateInterval::fromTo(fromMillis(*start), fromMillis(*end));
  };

  switch (unit) {
    case Component::nanosecond:
    case Component::second:
      return DateInterval(Date(std::floor(date.timeIntervalSinceReferenceDate())), 1.0);
    case Component::minute:
      return wallCut(millisPerMinute);
    case Component::hour:
      return wallCut(millisPerHour);
    case Component::day:
    case Component::weekday:
    case Component::weekdayOrdinal: {
      const auto day = wallDay(calendar, parts.wholeMillis);
      if (!day)
        return std::nullopt;
      // The next day may run past the month's end; compose rolls it over.
      return between(*day, {day->year, day->month, day->day + 1});
    }
    case Component::weekOfYear:
    case Component::weekOfMonth: {
      const auto day = wallDay(calendar, parts.wholeMillis);
      if (!day)
        return std::nullopt;
      // Read before between runs, since composing moves the calendar away from the date.
      const int32_t weekday = calendar.get(UCAL_DAY_OF_WEEK, status);
      const int32_t first = calendar.getFirstDayOfWeek(status);
      if (U_FAILURE(status))
        return std::nullopt;
      // Days since the week began: with Monday (2) first, Wednesday (4) gives 2 and Sunday (1)
      // gives (1 - 2 + 7) % 7 = 6. For Wednesday the 1st the start is day -1, which rolls into the
      // previous month.
      const int32_t back = (weekday - first + 7) % 7;
      return between({day->year, day->month, day->day - back},
                     {day->year, day->month, day->day - back + 7});
    }
    case Component::month: {
      const auto day = wallDay(calendar, parts.wholeMillis);
      if (!day)
        return std::nullopt;
      // In December month + 1 is 12, counted from 0, which rolls over to January of the next year.
      return between({day->year, day->month, 1}, {day->year, day->month + 1, 1});
    }
    case Component::year: {
      const auto day = wallDay(calendar, parts.wholeMillis);
      if (!day)
        return std::nullopt;
      return between({day->year, 0, 1}, {day->year + 1, 0, 1});
    }
    case Component::yearForWeekOfYear: {
      calendar.setTime(parts.wholeMillis, status);
      // The week-based year can differ from the calendar year near New Year. With Monday first and
      // 4 minimum days, 1 January 2021 belongs to 2020, whose interval runs from 30 December 2019
      // to 4 January 2021, 53 weeks.
      const int32_t weekYear = calendar.get(UCAL_YEAR_WOY, status);
      const int32_t first = calendar.getFirstDayOfWeek(status);
      if (U_FAILURE(status))
        return std::nullopt;
      // Finds the first day of week 1 of a year. It clears the calendar, so weekYear and first
      // have to be read beforehand.
      const auto weekYearStart = [&](int32_t year) -> std::optional<UDate> {
        calendar.clear();
        calendar.setSkippedWallTimeOption(firstValidTime.skipped);
        calendar.setRepeatedWallTimeOption(firstValidTime.repeated);
        calendar.set(UCAL_YEAR_WOY, year);
        calendar.set(UCAL_WEEK_OF_YEAR, 1);
        calendar.set(UCAL_DAY_OF_WEEK, first);
        UErrorCode local = U_ZERO_ERROR;
        const UDate millis = calendar.getTime(local);
        if (U_FAILURE(local))
          return std::nullopt;
        return millis;
      };
      const auto start = weekYearStart(weekYear);
      const auto end = weekYearStart(weekYear + 1);
      if (!start || !end)
        return std::nullopt;
      return DateInterval::fromTo(fromMillis(*start), fromMillis(*end));
    }
    case Component::era:
      return std::nullopt;
  }
  return std::nullopt;
}

// Gives the values the smaller unit can take within the larger, as a half-open range. Some pairs
// depend on the date and come from ICU; others are fixed, so hours run from 0 to 24 even on a day
// with a clock change.
std::optional<Calendar::Range> Calendar::range(Component smaller, Component larger,
                                               Date date) const {
  auto& calendar = CalendarEngine::of(*this);
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(split(date).wholeMillis, status);
  const auto actual = [&](UCalendarDateFields field) -> std::optional<Range> {
    const int32_t low = calendar.getActualMinimum(field, status);
    const int32_t high = calendar.getActualMaximum(field, status);
    if (U_FAILURE(status))
      return std::nullopt;
    // ICU's maximum is inclusive, so the 29 days of February 2024 give 1 to 30, and the days of
    // that year 1 to 367.
    return Range{low, high + 1};
  };
  const bool inWeek = larger == Component::weekOfYear || larger == Component::weekOfMonth;
  if (smaller == Component::day && larger == Component::month)
    return actual(UCAL_DATE);
  if (smaller == Component::day && larger == Component::year)
    return actual(UCAL_DAY_OF_YEAR);
  if (smaller == Component::weekday && inWeek)
    return Range{1, 8};
  if (smaller == Component::month && larger == Component::year)
    return Range{1, 13};
  if (smaller == Component::hour && larger == Component::day)
    return Range{0, 24};
  if (smaller == Component::minute && larger == Component::hour)
    return Range{0, 60};
  if (smaller == Component::second && larger == Component::minute)
    return Range{0, 60};
  if (smaller == Component::weekOfMonth && larger == Component::month)
    return actual(UCAL_WEEK_OF_MONTH);
  if (smaller == Component::weekOfYear && larger == Component::year)
    return actual(UCAL_WEEK_OF_YEAR);
  if (smaller == Component::weekdayOrdinal && larger == Component::month) {
    return actual(UCAL_DAY_OF_WEEK_IN_MONTH);
  }
  return std::nullopt;
}

// Gives the position of the smaller unit within the larger, counted from 1; a pair not listed
// gives nothing.
std::optional<int> Calendar::ordinality(Component smaller, Component larger, Date date) const {
  auto& calendar = CalendarEngine::of(*this);
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(split(date).wholeMillis, status);
  // plus is 1 for the fields ICU counts from 0 (month, hour, minute, second) and 0 for the others,
  // so 00:30 lies in hour 1 of the day.
  const auto field = [&](UCalendarDateFields which, int plus) -> std::optional<int> {
    const int32_t value = calendar.get(which, status);
    if (U_FAILURE(status))
      return std::nullopt;
    return value + plus;
  };
  const bool inWeek = larger == Component::weekOfYear || larger == Component::weekOfMonth;
  if (smaller == Component::day && larger == Component::year)
    return field(UCAL_DAY_OF_YEAR, 0);
  if (smaller == Component::day && larger == Component::month)
    return field(UCAL_DATE, 0);
  if ((smaller == Component::weekday || smaller == Component::day) && inWeek) {
    const int32_t weekday = calendar.get(UCAL_DAY_OF_WEEK, status);
    const int32_t first = calendar.getFirstDayOfWeek(status);
    if (U_FAILURE(status))
      return std::nullopt;
    // With Monday (2) first, Wednesday (4) is (4 - 2 + 7) % 7 + 1 = 3, the third day of the week.
    return (weekday - first + 7) % 7 + 1;
  }
  if (smaller == Component::month && larger == Component::year)
    return field(UCAL_MONTH, 1);
  if (smaller == Component::hour && larger == Component::day)
    return field(UCAL_HOUR_OF_DAY, 1);
  if (smaller == Component::minute && larger == Component::hour)
    return field(UCAL_MINUTE, 1);
  if (smaller == Component::second && larger == Component::minute)
    return field(UCAL_SECOND, 1);
  if (smaller == Component::weekOfYear && larger == Component::year)
    return field(UCAL_WEEK_OF_YEAR, 0);
  if (smaller == Component::weekOfMonth && larger == Component::month)
    return field(UCAL_WEEK_OF_MONTH, 0);
  return std::nullopt;
}

namespace {

enum class SymbolKind { weekdays, months };

// Reads the names from ICU for the locale, as UTF-8. On an error the list is empty, so callers
// must not index it unchecked.
std::vector<std::string> symbols(const Locale& locale, SymbolKind kind,
                                 icu::DateFormatSymbols::DtContextType context,
                                 icu::DateFormatSymbols::DtWidthType width) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols formatSymbols(Icu::gregorianLocale(locale.identifier()), status);
  if (U_FAILURE(status))
    return {};
  int32_t count = 0;
  // names points into formatSymbols, which is why the strings are copied out before it goes out of
  // scope.
  const icu::UnicodeString* names = kind == SymbolKind::weekdays
                                        ? formatSymbols.getWeekdays(count, context, width)
                                        : formatSymbols.getMonths(count, context, width);
  std::vector<std::string> out;
  // ICU's weekday list starts with an empty slot so that index 1 is Sunday.
  for (int32_t i = kind == SymbolKind::weekdays ? 1 : 0; i < count; ++i) {
    out.push_back(Icu::toUtf8(names[i]));
  }
  return out;
}

}  // namespace

using Symbols = icu::DateFormatSymbols;

// The list starts with Sunday whatever firstWeekday says, so weekday number n is at index n - 1.
std::vector<std::string> Calendar::weekdaySymbols() const {
  return symbols(locale_, SymbolKind::weekdays, Symbols::FORMAT, Symbols::WIDE);
}
std::vector<std::string> Calendar::shortWeekdaySymbols() const {
  return symbols(locale_, SymbolKind::weekdays, Symbols::FORMAT, Symbols::ABBREVIATED);
}
// Narrow names are not unique: in English, Saturday and Sunday are both S.
std::vector<std::string> Calendar::veryShortWeekdaySymbols() const {
  return symbols(locale_, SymbolKind::weekdays, Symbols::FORMAT, Symbols::NARROW);
}
// STANDALONE names are for use without a date around them; some languages use another form there.
std::vector<std::string> Calendar::standaloneWeekdaySymbols() const {
  return symbols(locale_, SymbolKind::weekdays, Symbols::STANDALONE, Symbols::WIDE);
}
std::vector<std::string> Calendar::shortStandaloneWeekdaySymbols() const {
  return symbols(locale_, SymbolKind::weekdays, Symbols::STANDALONE, Symbols::ABBREVIATED);
}
// Months follow in calendar order, so month number m, counted from 1, is at index m - 1.
std::vector<std::string> Calendar::monthSymbols() const {
  return symbols(locale_, SymbolKind::months, Symbols::FORMAT, Symbols::WIDE);
}
std::vector<std::string> Calendar::shortMonthSymbols() const {
  return symbols(locale_, SymbolKind::months, Symbols::FORMAT, Symbols::ABBREVIATED);
}
std::vector<std::string> Calendar::standaloneMonthSymbols() const {
  return symbols(locale_, SymbolKind::months, Symbols::STANDALONE, Symbols::WIDE);
}
std::vector<std::string> Calendar::shortStandaloneMonthSymbols() const {
  return symbols(locale_, SymbolKind::months, Symbols::STANDALONE, Symbols::ABBREVIATED);
}

namespace {

// Index 0 is AM and 1 is PM. An ICU error falls back to the English names; an index past ICU's
// list gives an empty string.
std::string amPm(const Locale& locale, int index) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols formatSymbols(Icu::gregorianLocale(locale.identifier()), status);
  if (U_FAILURE(status))
    return index == 0 ? "AM" : "PM";
  int32_t count = 0;
  const icu::UnicodeString* names = formatSymbols.getAmPmStrings(count);
  return index < count ? Icu::toUtf8(names[index]) : std::string();
}

}  // namespace

std::string Calendar::amSymbol() const {
  return amPm(locale_, 0);
}
std::string Calendar::pmSymbol() const {
  return amPm(locale_, 1);
}

// Compares the week settings in effect rather than whether they were set: a calendar told to start
// on Monday can equal one whose locale starts on Monday anyway.
bool Calendar::operator==(const Calendar& other) const {
  return timeZone_ == other.timeZone_ && locale_ == other.locale_ &&
         firstWeekday() == other.firstWeekday() &&
         minimumDaysInFirstWeek() == other.minimumDaysInFirstWeek();
}

}  // namespace Platform
