#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace ZelCore {

// The structured form of one RRULE line of a calendar event, as far as the planner understands it:
// a frequency, an interval, weekdays with or without a position, and an end by count or by date.
// Parts of a line it does not model (BYMONTHDAY, BYMONTH, set positions other than positioned
// weekdays, …) are not kept.
struct EventRecurrence {
  enum class Frequency { daily, weekly, monthly, yearly };
  enum class WeekDay { sunday, monday, tuesday, wednesday, thursday, friday, saturday };

  // A weekday of the period: every one, or the n-th (negative positions count from the end).
  class OrdinalWeekday {
   public:
    static OrdinalWeekday every(WeekDay weekday) { return OrdinalWeekday(weekday, std::nullopt); }
    static OrdinalWeekday nth(std::int64_t position, WeekDay weekday) {
      return OrdinalWeekday(weekday, position);
    }

    WeekDay weekday() const { return weekday_; }
    // The position of an n-th item; nothing for `every`.
    std::optional<std::int64_t> position() const { return position_; }

    bool operator==(const OrdinalWeekday&) const = default;

    Platform::Json toJson() const;
    static OrdinalWeekday decode(const Platform::Json& json);

   private:
    OrdinalWeekday(WeekDay weekday, std::optional<std::int64_t> position)
        : weekday_(weekday), position_(position) {}
    WeekDay weekday_;
    std::optional<std::int64_t> position_;
  };

  Frequency frequency = Frequency::daily;
  std::int64_t interval = 1;
  std::optional<std::vector<WeekDay>> byDay;  // absent instead of empty
  std::optional<std::vector<OrdinalWeekday>> byDayOrdinal;  // absent instead of empty
  std::optional<std::int64_t> count;
  std::optional<Platform::Date> until;

  bool operator==(const EventRecurrence&) const = default;

  // Reads one line, with or without the "RRULE:" prefix; nothing when it names no known frequency.
  static std::optional<EventRecurrence> parse(std::string_view text);
  // The line for this rule: "RRULE:FREQ=…[;INTERVAL=…][;BYDAY=…][;COUNT=…|;UNTIL=…]". Positioned
  // weekdays are written in the BYDAY list ("2TU") so a rule rewritten with a new end keeps its day.
  std::string rruleString() const;
  // A short English sentence such as "Every 2 weeks on Mon, Wed for 5 times".
  std::string humanDescription() const;

  Platform::Json toJson() const;
  static EventRecurrence decode(const Platform::Json& json);

  static std::string_view rawValue(Frequency frequency);
  static std::optional<Frequency> frequencyFromRawValue(std::string_view text);
  static constexpr Frequency allFrequencies[] = {Frequency::daily, Frequency::weekly,
                                                 Frequency::monthly, Frequency::yearly};

  // "SU" … "SA".
  static std::string_view rawValue(WeekDay weekday);
  static std::optional<WeekDay> weekDayFromRawValue(std::string_view text);
  static constexpr WeekDay allWeekDays[] = {WeekDay::sunday,   WeekDay::monday, WeekDay::tuesday,
                                            WeekDay::wednesday, WeekDay::thursday, WeekDay::friday,
                                            WeekDay::saturday};
  // "Sunday" … "Saturday", not translated.
  static std::string_view fullName(WeekDay weekday);
  // "Sun" … "Sat" from the string catalogue of the current locale.
  static std::string shortName(WeekDay weekday);
  // 1 (Sunday) … 7 (Saturday); any other number gives Sunday.
  static WeekDay fromCalendarWeekday(int weekday);

  // One BYDAY item: "MO" is a plain weekday, "2TU" or "-1FR" a positioned one.
  static std::optional<OrdinalWeekday> parseByDayItem(std::string_view item);
  // "1st", "2nd", "3rd", "4th", "last" from the string catalogue; other positions as digits.
  static std::string ordinalWord(std::int64_t position);
  // " on the 2nd Tuesday, last Friday", or nothing when no item has a position.
  std::string ordinalClause() const;
};

}  // namespace ZelCore
