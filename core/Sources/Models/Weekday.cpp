/*
 * Translates a weekday between its enum value, stored English name, calendar number, two-letter
 * rule code and localized names. The texts come from one table indexed by enum position, and the
 * reverse lookups compare against the forward ones, so both directions agree.
 */
#include "core/Sources/Models/Weekday.hpp"

#include <array>

#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace ZelCore {

namespace {

struct WeekdayNames {
  std::string_view raw;
  std::string_view code;
  std::string_view shortKey;
};

// Rows must stand in the order of the enum, since the enumerator's value is the index: wednesday
// is 3 and picks the fourth row.
constexpr std::array<WeekdayNames, 7> names = {{
    {"Sunday", "SU", "Sun"},
    {"Monday", "MO", "Mon"},
    {"Tuesday", "TU", "Tue"},
    {"Wednesday", "WE", "Wed"},
    {"Thursday", "TH", "Thu"},
    {"Friday", "FR", "Fri"},
    {"Saturday", "SA", "Sat"},
}};

const WeekdayNames& namesOf(Weekday weekday) { return names[static_cast<std::size_t>(weekday)]; }

}  // namespace

std::string_view rawValue(Weekday weekday) { return namesOf(weekday).raw; }

std::optional<Weekday> weekdayFromRawValue(std::string_view text) {
  for (const Weekday weekday : allWeekdays) {
    if (rawValue(weekday) == text) {
      return weekday;
    }
  }
  return std::nullopt;
}

std::optional<Weekday> weekdayFromCalendarWeekday(long long number) {
  if (number < 1 || number > 7) {
    return std::nullopt;
  }
  // The range check above keeps the index within 0 to 6: 1 gives sunday, 7 gives saturday.
  return allWeekdays[number - 1];
}

int calendarWeekday(Weekday weekday) { return static_cast<int>(weekday) + 1; }

std::string_view rruleCode(Weekday weekday) { return namesOf(weekday).code; }

std::optional<Weekday> weekdayFromRRuleCode(std::string_view text) {
  if (text.size() != 2) {
    return std::nullopt;
  }
  // In any case, compared in place: rule texts are read for every repeating task loaded.
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  // Both characters exist because of the length check. "we" becomes 'W' and 'E', passes over SU,
  // MO and TU, and matches WE.
  const char first = upper(text[0]);
  const char second = upper(text[1]);
  for (const Weekday weekday : allWeekdays) {
    const std::string_view code = rruleCode(weekday);
    if (code[0] == first && code[1] == second) {
      return weekday;
    }
  }
  return std::nullopt;
}

std::string shortLocalizedName(Weekday weekday) { return Platform::localized(namesOf(weekday).shortKey); }

// The stored name doubles as the catalogue key, so changing it would alter both saved data and the
// lookup of translations.
std::string localizedName(Weekday weekday) { return Platform::localized(namesOf(weekday).raw); }

Platform::Json toJson(Weekday weekday) { return Platform::Json(std::string(rawValue(weekday))); }

Weekday decodeWeekday(const Platform::Json& json, std::string_view key) {
  const std::string text = Platform::JsonReader<std::string>::read(json, key);
  const auto weekday = weekdayFromRawValue(text);
  if (!weekday) {
    throw Platform::JsonError(Platform::JsonError::Kind::wrongType, std::string(key),
                              "\"" + text + "\" is no weekday");
  }
  return *weekday;
}

}  // namespace ZelCore
