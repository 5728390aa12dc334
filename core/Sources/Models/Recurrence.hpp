#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/Sources/Models/Weekday.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Platform {
class Calendar;
}

namespace ZelCore {

// The older, pattern-less repeat type; it lives on in the legacy JSON keys and the bar text.
enum class RecurrenceType { daily, weekly, monthly, yearly };

std::string_view rawValue(RecurrenceType type);
std::optional<RecurrenceType> recurrenceTypeFromRawValue(std::string_view text);

// A task's repeat rule: a frequency, an interval (never below 1) and the pattern of days that
// belongs to the frequency. Fields of other frequencies are carried along unchanged; they take
// part in equality and the JSON form but not in dates or rule text.
class Recurrence {
 public:
  enum class Frequency { daily, weekly, monthly, yearly };

  enum class OrdinalPosition { first = 1, second = 2, third = 3, fourth = 4, last = -1 };

  struct MonthlyDayOfMonth {
    std::vector<std::int64_t> days;  // 1…31, or -1 for the last day; kept in the given order
    bool operator==(const MonthlyDayOfMonth&) const = default;
  };
  struct MonthlyNthWeekday {
    OrdinalPosition position = OrdinalPosition::first;
    Weekday weekday = Weekday::sunday;
    bool operator==(const MonthlyNthWeekday&) const = default;
  };
  using MonthlyPattern = std::variant<MonthlyDayOfMonth, MonthlyNthWeekday>;

  struct YearlyDayOfMonth {
    std::int64_t month = 1;
    std::int64_t day = 1;  // -1 for the month's last day
    bool operator==(const YearlyDayOfMonth&) const = default;
  };
  struct YearlyNthWeekday {
    std::int64_t month = 1;
    OrdinalPosition position = OrdinalPosition::first;
    Weekday weekday = Weekday::sunday;
    bool operator==(const YearlyNthWeekday&) const = default;
  };
  using YearlyPattern = std::variant<YearlyDayOfMonth, YearlyNthWeekday>;

  Recurrence(Frequency frequency, std::int64_t interval, std::set<Weekday> weeklyDays = {},
             std::optional<MonthlyPattern> monthly = std::nullopt,
             std::optional<YearlyPattern> yearly = std::nullopt);

  static Recurrence weeklyRule(const std::vector<Weekday>& days, std::int64_t interval);
  // The rule a newly chosen frequency starts from, reading the anchor in the user's calendar.
  static Recurrence defaultRule(RecurrenceType type, Platform::Date anchor, std::int64_t interval);
  static Recurrence defaultRule(RecurrenceType type, Platform::Date anchor, std::int64_t interval,
                                const Platform::Calendar& calendar);
  // From the legacy triple; never fails. Where a day must be made up it is today in the user's
  // calendar; the second form takes today's month and day instead.
  static Recurrence fromLegacy(RecurrenceType type, std::int64_t periodicity,
                               const std::vector<std::string>& days);
  static Recurrence fromLegacy(RecurrenceType type, std::int64_t periodicity,
                               const std::vector<std::string>& days, std::int64_t todayMonth,
                               std::int64_t todayDay);

  Frequency frequency;
  std::set<Weekday> weeklyDays;
  std::optional<MonthlyPattern> monthly;
  std::optional<YearlyPattern> yearly;

  std::int64_t interval() const { return interval_; }
  void setInterval(std::int64_t interval);

  bool operator==(const Recurrence&) const = default;

  // The legacy "days" list of the JSON form.
  std::vector<std::string> legacyDays() const;

  // Keys "frequency", "interval", "weeklyDays", "monthly"/"yearly" when present, then the legacy
  // "type", "periodicity", "days". Reading takes the current form when "frequency" is present,
  // else the legacy triple.
  Platform::Json toJson() const;
  static Recurrence decode(const Platform::Json& json);

  // The start of the next day, strictly after the day of `date`, on which the rule falls; the
  // anchor fixes which weeks, months or years count. Nothing when none is found in the frequency's
  // search window.
  std::optional<Platform::Date> nextOccurrence(Platform::Date date, Platform::Date anchor,
                                               const Platform::Calendar& calendar) const;

  // "RRULE:FREQ=…" text; parse reads it back (and lenient variants).
  std::string rruleString() const;
  static std::optional<Recurrence> parse(std::string_view text);
  static std::optional<Recurrence> fromRRule(std::string_view text) { return parse(text); }
  // The local store's repeat field: rule text when it holds "FREQ=", else the legacy bar text.
  static std::optional<Recurrence> fromStoredText(std::optional<std::string_view> text);
  // "weekly|2|Monday,Friday".
  static std::optional<Recurrence> fromLegacyText(std::string_view text);

  // "Every day", "Every 3 weeks" …
  std::string summary() const;
  // "on Fri, Mon", "on the Last Friday", "on March 15" …; nothing when there are no days to tell.
  std::optional<std::string> fullDescription() const;
  // "January" … "December"; "Month" for any other number.
  static std::string monthName(std::int64_t month);

 private:
  std::int64_t interval_ = 1;
};

std::string_view rawValue(Recurrence::Frequency frequency);
std::optional<Recurrence::Frequency> frequencyFromRawValue(std::string_view text);
RecurrenceType recurrenceType(Recurrence::Frequency frequency);
Recurrence::Frequency frequency(RecurrenceType type);

inline constexpr Recurrence::OrdinalPosition allOrdinalPositions[] = {
    Recurrence::OrdinalPosition::first, Recurrence::OrdinalPosition::second,
    Recurrence::OrdinalPosition::third, Recurrence::OrdinalPosition::fourth,
    Recurrence::OrdinalPosition::last};

inline constexpr std::int64_t rawValue(Recurrence::OrdinalPosition position) {
  return static_cast<std::int64_t>(position);
}
// Exactly 1, 2, 3, 4 and -1.
std::optional<Recurrence::OrdinalPosition> ordinalPositionFromRawValue(std::int64_t value);
// "First" … "Last", localised.
std::string localizedName(Recurrence::OrdinalPosition position);

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::Recurrence> {
  std::size_t operator()(const ZelCore::Recurrence& rule) const noexcept;
};
