#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"

#include <optional>

#include "platform/Base/Calendar.hpp"

namespace Vorna {

namespace {

using Component = Platform::Calendar::Component;

// Midnight of the first day of the date's month; the start of the date's day when the calendar
// cannot form it.
Platform::Date monthAnchor(const Platform::Calendar& calendar, Platform::Date date) {
  Platform::DateComponents components = calendar.dateComponents({Component::year, Component::month}, date);
  components.day = 1;
  return calendar.dateFrom(components).value_or(calendar.startOfDay(date));
}

// The date moved by whole units, or the date itself when the calendar cannot move it.
Platform::Date moved(const Platform::Calendar& calendar, Component unit, int value, Platform::Date date) {
  return calendar.dateByAdding(unit, value, date).value_or(date);
}

}  // namespace

Platform::Date CalendarFetchRange::startDate() const { return startDate(Platform::Calendar::current()); }
Platform::Date CalendarFetchRange::endDate() const { return endDate(Platform::Calendar::current()); }

Platform::Date CalendarFetchRange::startDate(const Platform::Calendar& calendar) const {
  switch (kind_) {
    case Kind::day:
      return calendar.startOfDay(date_);
    case Kind::week:
      return calendar.startOfDay(moved(calendar, Component::day, -3, date_));
    case Kind::month: {
      const Platform::Date anchor = monthAnchor(calendar, date_);
      return moved(calendar, Component::month, -2, anchor);
    }
    case Kind::year:
      return calendar.startOfDay(moved(calendar, Component::month, -6, date_));
    case Kind::customRange:
      break;
  }
  return calendar.startOfDay(date_);
}

Platform::Date CalendarFetchRange::endDate(const Platform::Calendar& calendar) const {
  const Platform::Date start = startDate(calendar);
  Platform::Date end = start;
  switch (kind_) {
    case Kind::day:
      // The next day's start: where a zone skips midnight the day starts later, and a plain day
      // added to that start would reach past the next midnight.
      end = calendar.startOfDay(calendar.dateByAdding(Component::day, 1, start).value_or(start));
      break;
    case Kind::week: {
      const auto from = calendar.dateByAdding(Component::day, -3, date_);
      const auto to = from ? calendar.dateByAdding(Component::weekOfYear, 1, *from) : std::nullopt;
      end = to.value_or(start);
      break;
    }
    case Kind::month:
      end = moved(calendar, Component::month, 3, monthAnchor(calendar, date_));
      break;
    case Kind::year: {
      const auto from = calendar.dateByAdding(Component::month, -6, date_);
      const auto to = from ? calendar.dateByAdding(Component::year, 1, *from) : std::nullopt;
      end = to.value_or(start);
      break;
    }
    case Kind::customRange:
      end = calendar.startOfDay(end_);
      break;
  }
  // A custom range whose end lies before its start is the empty window at its start.
  return end < start ? start : end;
}

}  // namespace Vorna
