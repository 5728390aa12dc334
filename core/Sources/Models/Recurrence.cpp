/*
 * Turns recurrence rules into JSON and back, in two forms. toJson writes the present form
 * (frequency, interval, weeklyDays, monthly, yearly) and beside it the older one (type,
 * periodicity, days), whose days legacyDays derives from the same rule. decode takes the present
 * form whenever "frequency" is there and otherwise hands the older keys to fromLegacy. The two
 * differ in strictness: a bad value in the present form throws a JsonError, while fromLegacy skips
 * unreadable days and falls back to today's date where a monthly or yearly rule needs one.
 */
#include "core/Sources/Models/Recurrence.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/Sources/Models/RRuleText.hpp"
#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Base/Json.hpp"

namespace ZelCore {

namespace {

// 0 and -3 both give 1, and 2 stays 2. The constructor and setInterval both pass through here, so
// neither can store less than 1.
std::int64_t clampInterval(std::int64_t interval) { return interval < 2 ? 1 : interval; }

Platform::JsonError wrongValue(const std::string& key, const std::string& detail) {
  return Platform::JsonError(Platform::JsonError::Kind::wrongType, key, detail);
}

Recurrence::OrdinalPosition readPosition(const Platform::Json& object) {
  const auto value = Platform::require<std::int64_t>(object, "position");
  const auto position = ordinalPositionFromRawValue(value);
  if (!position) {
    throw wrongValue("position", fmt::format("{} is no ordinal position", value));
  }
  return *position;
}

Weekday readWeekday(const Platform::Json& object) {
  // Called for its check alone: a weekday that is missing or not a string fails here, before at()
  // is reached.
  Platform::require<std::string>(object, "weekday");
  return decodeWeekday(object.at("weekday"), "weekday");
}

// Exactly one case key must be present; unknown keys beside it are ignored.
const Platform::Json& patternPayload(const Platform::Json& json, bool& isNthWeekday) {
  Platform::requireObject(json);
  const bool hasDay = json.contains("dayOfMonth");
  const bool hasNth = json.contains("nthWeekday");
  // Equal flags mean that both keys or neither are there. The error names no key because it
  // concerns the object as a whole.
  if (hasDay == hasNth) {
    throw wrongValue("", "Invalid number of keys found, expected one.");
  }
  isNthWeekday = hasNth;
  const char* key = hasNth ? "nthWeekday" : "dayOfMonth";
  const Platform::Json& payload = json.at(key);
  // Tested before requireObject so that a null payload is reported with the null kind.
  if (payload.is_null()) {
    throw Platform::JsonError(Platform::JsonError::Kind::null, key);
  }
  Platform::requireObject(payload, key);
  return payload;
}

// Runs a reader and rethrows its JsonError through nestedIn with the outer key. The wrapping
// stacks: decode adds "monthly" or "yearly" around the "nthWeekday" or "dayOfMonth" added in the
// readers. Other exceptions pass untouched.
template <class Fn>
auto nested(const char* key, Fn&& read) {
  try {
    return read();
  } catch (const Platform::JsonError& error) {
    throw error.nestedIn(key);
  }
}

// patternPayload decides the case and checks the payload, then the matching alternative is filled.
// The lambdas spell out their return type because each builds a different alternative and both
// must become the same variant.
struct MonthlyReader {
  static Recurrence::MonthlyPattern decode(const Platform::Json& json) {
    bool isNth = false;
    const Platform::Json& payload = patternPayload(json, isNth);
    if (isNth) {
      return nested("nthWeekday", [&]() -> Recurrence::MonthlyPattern {
        return Recurrence::MonthlyNthWeekday{readPosition(payload), readWeekday(payload)};
      });
    }
    return nested("dayOfMonth", [&]() -> Recurrence::MonthlyPattern {
      // The day list has no descriptive name in the JSON; it sits under "_0", the key monthlyJson
      // writes.
      return Recurrence::MonthlyDayOfMonth{Platform::require<std::vector<std::int64_t>>(payload, "_0")};
    });
  }
};

// Works like MonthlyReader, but both cases carry a month, and "dayOfMonth" holds a single day
// instead of a list. The month is read first, so a bad one is reported before the other fields.
struct YearlyReader {
  static Recurrence::YearlyPattern decode(const Platform::Json& json) {
    bool isNth = false;
    const Platform::Json& payload = patternPayload(json, isNth);
    if (isNth) {
      return nested("nthWeekday", [&]() -> Recurrence::YearlyPattern {
        const auto month = Platform::require<std::int64_t>(payload, "month");
        return Recurrence::YearlyNthWeekday{month, readPosition(payload), readWeekday(payload)};
      });
    }
    return nested("dayOfMonth", [&]() -> Recurrence::YearlyPattern {
      const auto month = Platform::require<std::int64_t>(payload, "month");
      return Recurrence::YearlyDayOfMonth{month, Platform::require<std::int64_t>(payload, "day")};
    });
  }
};

// Writes the shape that MonthlyReader reads, one case key with its payload below it, such as
// {"dayOfMonth": {"_0": [1, 15]}}.
Platform::Json monthlyJson(const Recurrence::MonthlyPattern& pattern) {
  if (const auto* days = std::get_if<Recurrence::MonthlyDayOfMonth>(&pattern)) {
    Platform::Json inner = Platform::Json::object();
    inner["_0"] = days->days;
    return Platform::Json{{"dayOfMonth", inner}};
  }
  const auto& nth = std::get<Recurrence::MonthlyNthWeekday>(pattern);
  Platform::Json inner = Platform::Json::object();
  inner["position"] = rawValue(nth.position);
  inner["weekday"] = std::string(rawValue(nth.weekday));
  return Platform::Json{{"nthWeekday", inner}};
}

Platform::Json yearlyJson(const Recurrence::YearlyPattern& pattern) {
  if (const auto* day = std::get_if<Recurrence::YearlyDayOfMonth>(&pattern)) {
    Platform::Json inner = Platform::Json::object();
    inner["month"] = day->month;
    inner["day"] = day->day;
    return Platform::Json{{"dayOfMonth", inner}};
  }
  const auto& nth = std::get<Recurrence::YearlyNthWeekday>(pattern);
  Platform::Json inner = Platform::Json::object();
  inner["month"] = nth.month;
  inner["position"] = rawValue(nth.position);
  inner["weekday"] = std::string(rawValue(nth.weekday));
  return Platform::Json{{"nthWeekday", inner}};
}

}  // namespace

std::string_view rawValue(RecurrenceType type) {
  switch (type) {
    case RecurrenceType::daily:
      return "daily";
    case RecurrenceType::weekly:
      return "weekly";
    case RecurrenceType::monthly:
      return "monthly";
    case RecurrenceType::yearly:
      return "yearly";
  }
  return "daily";
}

std::optional<RecurrenceType> recurrenceTypeFromRawValue(std::string_view text) {
  for (const RecurrenceType type : {RecurrenceType::daily, RecurrenceType::weekly,
                                    RecurrenceType::monthly, RecurrenceType::yearly}) {
    if (rawValue(type) == text) {
      return type;
    }
  }
  return std::nullopt;
}

std::string_view rawValue(Recurrence::Frequency frequency) {
  return rawValue(recurrenceType(frequency));
}

std::optional<Recurrence::Frequency> frequencyFromRawValue(std::string_view text) {
  const auto type = recurrenceTypeFromRawValue(text);
  if (!type) {
    return std::nullopt;
  }
  return frequency(*type);
}

// The casts here and in frequency() hold only while both enums number their cases alike; a case
// added to one must go into the other at the same place.
RecurrenceType recurrenceType(Recurrence::Frequency frequency) {
  return static_cast<RecurrenceType>(static_cast<int>(frequency));
}

Recurrence::Frequency frequency(RecurrenceType type) {
  return static_cast<Recurrence::Frequency>(static_cast<int>(type));
}

std::optional<Recurrence::OrdinalPosition> ordinalPositionFromRawValue(std::int64_t value) {
  for (const auto position : allOrdinalPositions) {
    if (rawValue(position) == value) {
      return position;
    }
  }
  return std::nullopt;
}

Recurrence::Recurrence(Frequency frequency_, std::int64_t interval, std::set<Weekday> weeklyDays_,
                       std::optional<MonthlyPattern> monthly_, std::optional<YearlyPattern> yearly_)
    : frequency(frequency_),
      weeklyDays(std::move(weeklyDays_)),
      monthly(std::move(monthly_)),
      yearly(std::move(yearly_)),
      interval_(clampInterval(interval)) {}

void Recurrence::setInterval(std::int64_t interval) { interval_ = clampInterval(interval); }

Recurrence Recurrence::weeklyRule(const std::vector<Weekday>& days, std::int64_t interval) {
  return Recurrence(Frequency::weekly, interval, std::set<Weekday>(days.begin(), days.end()));
}

// Builds a rule from the older type, periodicity and day texts. What a day text means depends on
// the type: a weekday, a day number, or one "month-day" entry of which only the first in the list
// is read. A daily rule ignores the list. Today's month and day come from the caller and serve
// only where the list gives no usable date.
Recurrence Recurrence::fromLegacy(RecurrenceType type, std::int64_t periodicity,
                                  const std::vector<std::string>& days, std::int64_t todayMonth,
                                  std::int64_t todayDay) {
  // Qualified because the member frequency hides the function of that name inside the class.
  Recurrence rule(ZelCore::frequency(type), periodicity);
  switch (type) {
    case RecurrenceType::daily:
      break;
    case RecurrenceType::weekly:
      for (const std::string& entry : days) {
        if (const auto weekday = weekdayFromRawValue(entry)) {
          rule.weeklyDays.insert(*weekday);
        }
      }
      break;
    case RecurrenceType::monthly: {
      MonthlyDayOfMonth pattern;
      for (const std::string& entry : days) {
        if (const auto value = RRuleText::parseInteger(entry)) {
          pattern.days.push_back(*value);
        }
      }
      // A monthly rule keeps at least one day: from the list ["x"] on the 12th it becomes [12].
      if (pattern.days.empty()) {
        pattern.days.push_back(todayDay);
      }
      rule.monthly = pattern;
      break;
    }
    case RecurrenceType::yearly: {
      YearlyDayOfMonth pattern{todayMonth, todayDay};
      if (!days.empty()) {
        std::vector<std::string_view> pieces;
        std::string_view rest = days.front();
        while (true) {
          const auto dash = rest.find('-');
          const std::string_view piece = rest.substr(0, dash);
          // Empty pieces are dropped, so "03-15" and "03--15" both give "03" and "15".
          if (!piece.empty()) {
            pieces.push_back(piece);
          }
          if (dash == std::string_view::npos) {
            break;
          }
          rest.remove_prefix(dash + 1);
        }
        if (pieces.size() == 2) {
          const auto month = RRuleText::parseInteger(pieces[0]);
          const auto day = RRuleText::parseInteger(pieces[1]);
          // Both must parse: "03-15" gives month 3, day 15, while "03-x" keeps today's date whole
          // instead of mixing in the 3.
          if (month && day) {
            pattern = YearlyDayOfMonth{*month, *day};
          }
        }
      }
      rule.yearly = pattern;
      break;
    }
  }
  return rule;
}

// Derives the older day texts from the rule. Only the part that matches the frequency is read, so
// a yearly pattern held by a monthly rule does not show, and a monthly or yearly rule without its
// pattern gives an empty list.
std::vector<std::string> Recurrence::legacyDays() const {
  std::vector<std::string> days;
  switch (frequency) {
    case Frequency::daily:
      break;
    case Frequency::weekly:
      for (const Weekday weekday : weeklyDays) {
        days.emplace_back(rawValue(weekday));
      }
      // The set yields weekdays in its own order; the list is put in the order of their texts.
      std::sort(days.begin(), days.end());
      break;
    case Frequency::monthly:
      if (!monthly) {
        break;
      }
      if (const auto* list = std::get_if<MonthlyDayOfMonth>(&*monthly)) {
        for (const std::int64_t day : list->days) {
          days.push_back(std::to_string(day));
        }
        // Sorted as text, not as numbers: days 2 and 10 come out as "10", "2".
        std::sort(days.begin(), days.end());
      } else {
        const auto& nth = std::get<MonthlyNthWeekday>(*monthly);
        days.push_back(fmt::format("{}{}", rawValue(nth.position), rawValue(nth.weekday)));
      }
      break;
    case Frequency::yearly:
      if (!yearly) {
        break;
      }
      if (const auto* day = std::get_if<YearlyDayOfMonth>(&*yearly)) {
        // Only the month is padded: 5 March is "03-5".
        days.push_back(fmt::format("{:02}-{}", day->month, day->day));
      } else {
        const auto& nth = std::get<YearlyNthWeekday>(*yearly);
        days.push_back(
            fmt::format("{:02}-{}{}", nth.month, rawValue(nth.position), rawValue(nth.weekday)));
      }
      break;
  }
  return days;
}

Platform::Json Recurrence::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["frequency"] = std::string(rawValue(frequency));
  json["interval"] = interval_;
  Platform::Json weekdays = Platform::Json::array();
  for (const Weekday weekday : weeklyDays) {
    weekdays.push_back(std::string(rawValue(weekday)));
  }
  json["weeklyDays"] = weekdays;
  if (monthly) json["monthly"] = monthlyJson(*monthly);
  if (yearly) json["yearly"] = yearlyJson(*yearly);
  json["type"] = std::string(rawValue(recurrenceType(frequency)));
  json["periodicity"] = interval_;
  json["days"] = legacyDays();
  return json;
}

Recurrence Recurrence::decode(const Platform::Json& json) {
  Platform::requireObject(json);
  // This key alone tells the two forms apart; when it is there, type, periodicity and days are not
  // read.
  if (const auto frequencyText = Platform::optional<std::string>(json, "frequency")) {
    const auto parsed = frequencyFromRawValue(*frequencyText);
    if (!parsed) {
      throw wrongValue("frequency", "\"" + *frequencyText + "\" is no frequency");
    }
    Recurrence rule(*parsed, Platform::valueOr<std::int64_t>(json, "interval", 1));
    // The list is first read as strings to check its shape; each entry is then decoded from its
    // JSON node with its index in the key, such as weeklyDays[2].
    if (const auto names = Platform::optional<std::vector<std::string>>(json, "weeklyDays")) {
      for (std::size_t i = 0; i < names->size(); ++i) {
        rule.weeklyDays.insert(
            decodeWeekday(json.at("weeklyDays").at(i), fmt::format("weeklyDays[{}]", i)));
      }
    }
    // Null counts as absent. Both patterns are read whatever the frequency is, so a rule keeps one
    // it does not use.
    if (json.contains("monthly") && !json.at("monthly").is_null()) {
      rule.monthly = nested("monthly", [&] { return MonthlyReader::decode(json.at("monthly")); });
    }
    if (json.contains("yearly") && !json.at("yearly").is_null()) {
      rule.yearly = nested("yearly", [&] { return YearlyReader::decode(json.at("yearly")); });
    }
    return rule;
  }
  const std::string typeText = Platform::require<std::string>(json, "type");
  const auto type = recurrenceTypeFromRawValue(typeText);
  if (!type) {
    throw wrongValue("type", "\"" + typeText + "\" is no repeat type");
  }
  // Today's month and day are left to their default arguments; a missing periodicity means 1 and
  // missing days mean an empty list.
  return fromLegacy(*type, Platform::valueOr<std::int64_t>(json, "periodicity", 1),
                    Platform::valueOr<std::vector<std::string>>(json, "days", {}));
}

}  // namespace ZelCore

std::size_t std::hash<ZelCore::Recurrence>::operator()(
    const ZelCore::Recurrence& rule) const noexcept {
  std::size_t seed = 0;
  ZelCore::hashCombine(seed, static_cast<int>(rule.frequency));
  ZelCore::hashCombine(seed, rule.interval());
  // The set is ordered, so its members always fold in the same order.
  ZelCore::hashCombine(seed, rule.weeklyDays.size());
  for (const ZelCore::Weekday weekday : rule.weeklyDays) {
    ZelCore::hashCombine(seed, weekday);
  }
  // Presence goes in before the value, so a missing pattern still leaves its mark.
  ZelCore::hashCombine(seed, rule.monthly.has_value());
  if (rule.monthly) {
    ZelCore::hashCombine(seed, rule.monthly->index());
    if (const auto* days = std::get_if<ZelCore::Recurrence::MonthlyDayOfMonth>(&*rule.monthly)) {
      ZelCore::hashCombine(seed, days->days);
    } else {
      const auto& nth = std::get<ZelCore::Recurrence::MonthlyNthWeekday>(*rule.monthly);
      ZelCore::hashCombine(seed, ZelCore::rawValue(nth.position));
      ZelCore::hashCombine(seed, nth.weekday);
    }
  }
  ZelCore::hashCombine(seed, rule.yearly.has_value());
  if (rule.yearly) {
    // The index of the case goes in first, which tells a day of the month from an nth weekday even
    // if their numbers match.
    ZelCore::hashCombine(seed, rule.yearly->index());
    if (const auto* day = std::get_if<ZelCore::Recurrence::YearlyDayOfMonth>(&*rule.yearly)) {
      ZelCore::hashCombine(seed, day->month);
      ZelCore::hashCombine(seed, day->day);
    } else {
      const auto& nth = std::get<ZelCore::Recurrence::YearlyNthWeekday>(*rule.yearly);
      ZelCore::hashCombine(seed, nth.month);
      ZelCore::hashCombine(seed, ZelCore::rawValue(nth.position));
      ZelCore::hashCombine(seed, nth.weekday);
    }
  }
  return seed;
}
