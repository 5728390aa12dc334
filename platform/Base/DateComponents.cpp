/*
 * Maps a calendar component chosen at run time to the matching optional member, so that reading
 * and writing share one switch and cannot disagree on which member belongs to which component.
 */
#include "platform/Base/DateComponents.hpp"

namespace Platform {

namespace {

// Components is deduced as const or non-const DateComponents, and auto& carries that constness to
// the returned member. The one template thus serves both the const getter and the setter.
template <class Components>
auto& field(Components& components, CalendarComponent component) {
  switch (component) {
    case CalendarComponent::era:
      return components.era;
    case CalendarComponent::year:
      return components.year;
    case CalendarComponent::month:
      return components.month;
    case CalendarComponent::day:
      return components.day;
    case CalendarComponent::hour:
      return components.hour;
    case CalendarComponent::minute:
      return components.minute;
    case CalendarComponent::second:
      return components.second;
    case CalendarComponent::nanosecond:
      return components.nanosecond;
    case CalendarComponent::weekday:
      return components.weekday;
    case CalendarComponent::weekdayOrdinal:
      return components.weekdayOrdinal;
    case CalendarComponent::weekOfYear:
      return components.weekOfYear;
    case CalendarComponent::weekOfMonth:
      return components.weekOfMonth;
    case CalendarComponent::yearForWeekOfYear:
      return components.yearForWeekOfYear;
  }
  return components.era;  // unreachable: every case returns
}

}  // namespace

std::optional<int> DateComponents::value(CalendarComponent component) const {
  return field(*this, component);
}

// Passing nullopt clears the field; the number is stored as given, with no range check.
void DateComponents::setValue(std::optional<int> value, CalendarComponent component) {
  field(*this, component) = value;
}

}  // namespace Platform
