/*
 * Finds day and week boundaries and turns dates into the short texts shown for days, times and
 * deadlines. Nearly all of it works in the locale and time zone of the calendar passed in, so a
 * text names the same day the arithmetic found; startOfUTCDay uses a UTC calendar of its own. The
 * current moment is always an argument, never read from the clock. Deadline texts count overdue
 * days themselves and leave the others to friendlyDayText.
 */
#include "core/Sources/Utils/DateUtils.hpp"

#include "platform/Base/NumberFormatter.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace ZelCore {

namespace {

using Component = Platform::CalendarComponent;
using Platform::Calendar;
using Platform::Date;

std::string formatted(Date date, std::string pattern, const Calendar& calendar) {
  return Platform::DateFormatter(std::move(pattern), calendar.locale(), calendar.timeZone())
      .string(date);
}

std::string shortTime(Date date, const Calendar& calendar) {
  return timeText(date, Platform::DateFormatter::Style::shortStyle, calendar);
}

// Whole days from the start of one day to the start of the other.
std::optional<int> daysBetween(Date from, Date to, const Calendar& calendar) {
  // Both ends are moved to the start of their day first, so 23:00 to 01:00 the next night counts
  // as 1, not 0. The result is negative when `to` lies on an earlier day.
  return calendar
      .dateComponents({Component::day}, calendar.startOfDay(from), calendar.startOfDay(to))
      .day;
}

}  // namespace

Date startOfWeek(Date date, const Calendar& calendar) {
  const Date day = calendar.startOfDay(date);
  const int weekday = calendar.component(Component::weekday, day);
  // Weekday numbers start at 1 for Sunday, so the week begins on Sunday whatever the locale
  // prefers: a Wednesday (4) moves by 1 - 4 = -3 days, a Sunday by 0.
  return calendar.dateByAdding(Component::day, 1 - weekday, day).value_or(day);
}

Date addingDays(Date date, int days, const Calendar& calendar) {
  return calendar.dateByAdding(Component::day, days, date).value_or(date);
}

std::optional<Date> combiningTime(std::string_view timeText, std::string_view pattern, Date day,
                                  const Calendar& calendar) {
  const Platform::DateFormatter formatter(std::string(pattern), calendar.locale(),
                                          calendar.timeZone());
  const auto time = formatter.date(timeText);
  if (!time) return std::nullopt;
  // Only hour and minute come from the parsed time; the date it carries is dropped in favour of
  // `day`. "14:30" read with "HH:mm" for 5 March gives 5 March, 14:30:00.
  Platform::DateComponents components;
  components.year = calendar.component(Component::year, day);
  components.month = calendar.component(Component::month, day);
  components.day = calendar.component(Component::day, day);
  components.hour = calendar.component(Component::hour, *time);
  components.minute = calendar.component(Component::minute, *time);
  components.second = 0;
  return calendar.dateFrom(components);
}

std::string weekdayName(Date date, const Calendar& calendar) {
  return formatted(date, "EEEE", calendar);
}

std::string monthName(Date date, const Calendar& calendar) {
  return formatted(date, "MMMM", calendar);
}

std::string yearString(Date date, const Calendar& calendar) {
  return formatted(date, "yyyy", calendar);
}

std::string timeString(Date date, const Calendar& calendar) {
  return formatted(date, "HH:mm", calendar);
}

std::string timeText(Date date, Platform::DateFormatter::Style style, const Calendar& calendar) {
  Platform::DateFormatter formatter;
  formatter.setLocale(calendar.locale());
  formatter.setTimeZone(calendar.timeZone());
  // Switching the date style off leaves the time alone in the text.
  formatter.setDateStyle(Platform::DateFormatter::Style::noStyle);
  formatter.setTimeStyle(style);
  return formatter.string(date);
}

std::string ordinalDayString(Date date, const Calendar& calendar) {
  // When the formatter gives no ordinal, the plain number stands in for it.
  const int day = calendar.component(Component::day, date);
  return Platform::NumberFormatter(Platform::NumberFormatter::Style::ordinal, calendar.locale())
      .string(day)
      .value_or(std::to_string(day));
}

namespace {
// A day and month alone name a day of this year: a date of another year also shows its year
// ("dd/MM/yyyy" in place of "dd/MM").
bool inThisYear(Date date, Date now, const Calendar& calendar) {
  return calendar.isDateEqualTo(date, now, Component::year);
}
}  // namespace

std::string friendlyDayText(Date date, bool relativeWords, bool includeTime, Date now,
                            const Calendar& calendar) {
  std::string text;
  // The order matters: today and tomorrow can also fall in the current week, so they are tested
  // before the weekday case. That case covers past days too: on a Wednesday, the Monday before it
  // in the same week shows as its short weekday name. Without relativeWords the result is always a
  // numeric date.
  if (relativeWords && calendar.isDateInSameDayAs(date, now)) {
    text = "Today";
  } else if (relativeWords && calendar.isDateInSameDayAs(
                                  date, calendar.dateByAdding(Component::day, 1, now).value_or(now)) &&
             !calendar.isDateInSameDayAs(date, now)) {
    text = "Tomorrow";
  } else if (relativeWords && calendar.isDateEqualTo(date, now, Component::weekOfYear)) {
    text = formatted(date, "E", calendar);
  } else {
    text = formatted(date, inThisYear(date, now, calendar) ? "dd/MM" : "dd/MM/yyyy", calendar);
  }
  if (includeTime) text += " " + shortTime(date, calendar);
  return text;
}

std::string relativeDayLabel(Date date, Date now, const Calendar& calendar) {
  if (calendar.isDateInSameDayAs(date, now)) return Platform::localized("Today");
  const auto yesterday = calendar.dateByAdding(Component::day, -1, now);
  if (yesterday && calendar.isDateInSameDayAs(date, *yesterday)) {
    return Platform::localized("Yesterday");
  }
  if (const auto days = daysBetween(now, date, calendar)) {
    // Today and yesterday were answered above, so 0 and -1 are left out; tomorrow has no word of
    // its own and shows its weekday. Both ends count, so a date exactly seven days before or after
    // reads as the same weekday as today.
    if ((*days >= 1 && *days <= 7) || (*days >= -7 && *days <= -2)) {
      return formatted(date, "E", calendar);
    }
  }
  // The pattern itself goes through the catalogue, so a translation can change the order of day
  // and month.
  return formatted(date, Platform::localized(inThisYear(date, now, calendar) ? "dd/MM" : "dd/MM/yyyy"), calendar);
}

bool isAtLeastOneYearAgo(Date date, Date now, const Calendar& calendar) {
  const auto yearAgo = calendar.dateByAdding(Component::year, -1, now);
  // Compares moments, not days: on the anniversary itself the answer turns true once the time of
  // day is reached.
  return yearAgo && date <= *yearAgo;
}

bool isWithinLastMinutes(Date date, std::int64_t minutes, Date now) {
  if (minutes < 1) return false;
  // Both ends belong to the window and future dates do not: with 5 minutes at 12:00, dates from
  // 11:55 to 12:00 pass.
  const Date earliest = now.addingTimeInterval(-static_cast<double>(minutes) * 60.0);
  return earliest <= date && date <= now;
}

Date startOfUTCDay(Date date) { return Calendar::gregorianUTC().startOfDay(date); }

std::string DeadlineDisplayFormatter::text(Date deadline, Date now, const Calendar& calendar) {
  const Date deadlineDay = calendar.startOfDay(deadline);
  const Date today = calendar.startOfDay(now);
  // Whole days are compared, so a deadline earlier today is not overdue yet. One at 23:50
  // yesterday is, even at 00:10, and counts as one day.
  if (deadlineDay < today) {
    const auto days = daysBetween(deadlineDay, today, calendar);
    // A count that cannot be worked out also takes the singular text; the plural starts at two.
    if (!days || *days < 2) return Platform::localized("1 day due");
    return Platform::localizedFormat("%lld days due", static_cast<std::int64_t>(*days));
  }
  return friendlyDayText(deadline, true, false, now, calendar);
}

}  // namespace ZelCore
