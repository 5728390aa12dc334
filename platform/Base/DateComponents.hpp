#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace Platform {

// The units of a calendar, as `Calendar::Component`.
enum class CalendarComponent : std::uint8_t {
  era,
  year,
  month,
  day,
  hour,
  minute,
  second,
  nanosecond,
  weekday,
  weekdayOrdinal,
  weekOfYear,
  weekOfMonth,
  yearForWeekOfYear,
};

// A set of calendar components, written as a braced list: {Component::year, Component::month}.
class CalendarComponents {
 public:
  constexpr CalendarComponents() = default;
  constexpr CalendarComponents(std::initializer_list<CalendarComponent> components) {
    for (const auto component : components)
      insert(component);
  }
  constexpr void insert(CalendarComponent component) { bits_ |= bit(component); }
  constexpr bool contains(CalendarComponent component) const {
    return (bits_ & bit(component)) != 0;
  }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool operator==(const CalendarComponents&) const = default;

 private:
  static constexpr std::uint32_t bit(CalendarComponent component) {
    return std::uint32_t{1} << static_cast<unsigned>(component);
  }
  std::uint32_t bits_ = 0;
};

// Date fields, each optional; which are set depends on the question asked of the calendar. Values
// are the calendar's own numbers: month 1 to 12, weekday 1 (Sunday) to 7 (Saturday), era 1 for AD.
// When composing a date, values out of range roll over (month 13 is January of the next year).
struct DateComponents {
  std::optional<int> era;
  std::optional<int> year;
  std::optional<int> month;
  std::optional<int> day;
  std::optional<int> hour;
  std::optional<int> minute;
  std::optional<int> second;
  std::optional<int> nanosecond;
  std::optional<int> weekday;
  std::optional<int> weekdayOrdinal;
  std::optional<int> weekOfYear;
  std::optional<int> weekOfMonth;
  std::optional<int> yearForWeekOfYear;

  std::optional<int> value(CalendarComponent component) const;
  void setValue(std::optional<int> value, CalendarComponent component);

  bool operator==(const DateComponents&) const = default;
};

}  // namespace Platform
