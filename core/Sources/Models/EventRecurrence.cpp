/*
 * Converts a recurrence rule between the RRULE line, the struct, JSON and a short English
 * sentence. parse and decode build a rule; rruleString, toJson and humanDescription read one
 * without changing it. Reading a line is lenient: pieces it can't use are skipped, and only a line
 * without a known frequency gives nothing. Reading JSON is strict and throws a JsonError for an
 * unknown frequency or weekday. The enum values index the text tables below, so both must stay in
 * the same order.
 */
#include "core/Sources/Models/EventRecurrence.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "core/Sources/Models/RRuleText.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace ZelCore {

namespace {

using Frequency = EventRecurrence::Frequency;
using WeekDay = EventRecurrence::WeekDay;
using OrdinalWeekday = EventRecurrence::OrdinalWeekday;

// Indexed by the numeric value of Frequency, so weekly (1) gives "WEEKLY". Reordering either side
// would change the text written to rules and JSON.
constexpr std::array<std::string_view, 4> frequencyCodes = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
constexpr std::array<std::string_view, 7> weekDayCodes = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
constexpr std::array<std::string_view, 7> weekDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                          "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> weekDayShortKeys = {"Sun", "Mon", "Tue", "Wed",
                                                              "Thu", "Fri", "Sat"};

// Sunday is 0 and Saturday 6, matching the three weekday tables above.
std::size_t index(WeekDay weekday) { return static_cast<std::size_t>(weekday); }

std::string_view trimSpacesAndTabs(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Pieces of `text` between separators, empty ones dropped.
std::vector<std::string_view> splitNonEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // The bound includes text.size() so the last piece is handled too. Without a further separator,
  // find gives npos, min clamps it to the size, and start then passes the end. "MO,,TU" gives "MO"
  // and "TU". The pieces are views into the caller's text and must not outlive it.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

Platform::JsonError wrongValue(std::string_view key, std::string_view detail) {
  return Platform::JsonError(Platform::JsonError::Kind::wrongType, std::string(key),
                             std::string(detail));
}

// The key serves only to name the place in the error; the caller has already picked out the value.
WeekDay readWeekDay(const Platform::Json& value, std::string_view key) {
  const auto text = Platform::JsonReader<std::string>::read(value, key);
  const auto weekday = EventRecurrence::weekDayFromRawValue(text);
  if (!weekday) throw wrongValue(key, fmt::format("unknown weekday \"{}\"", text));
  return *weekday;
}

}  // namespace

std::string_view EventRecurrence::rawValue(Frequency frequency) {
  return frequencyCodes[static_cast<std::size_t>(frequency)];
}

std::optional<Frequency> EventRecurrence::frequencyFromRawValue(std::string_view text) {
  // Searching through rawValue keeps reading and writing on one table. The comparison is exact, so
  // "weekly" is not found.
  for (const auto frequency : allFrequencies) {
    if (rawValue(frequency) == text) return frequency;
  }
  return std::nullopt;
}

std::string_view EventRecurrence::rawValue(WeekDay weekday) { return weekDayCodes[index(weekday)]; }

std::optional<WeekDay> EventRecurrence::weekDayFromRawValue(std::string_view text) {
  for (const auto weekday : allWeekDays) {
    if (rawValue(weekday) == text) return weekday;
  }
  return std::nullopt;
}

std::string_view EventRecurrence::fullName(WeekDay weekday) { return weekDayNames[index(weekday)]; }

std::string EventRecurrence::shortName(WeekDay weekday) {
  return Platform::localized(weekDayShortKeys[index(weekday)]);
}

WeekDay EventRecurrence::fromCalendarWeekday(int weekday) {
  // The input counts from 1 and the array from 0: 3 becomes index 2, Tuesday. The range check must
  // come first, as 0 or 8 would index outside the array.
  if (weekday < 1 || weekday > 7) return WeekDay::sunday;
  return allWeekDays[static_cast<std::size_t>(weekday - 1)];
}

std::optional<OrdinalWeekday> EventRecurrence::parseByDayItem(std::string_view item) {
  item = trimSpacesAndTabs(item);
  // The weekday code is the last two characters and everything before it is the position: "-1FR"
  // splits into "-1" and "FR". The length check keeps the subtractions below from wrapping around.
  if (item.size() < 2) return std::nullopt;
  const auto weekday = weekDayFromRawValue(item.substr(item.size() - 2));
  if (!weekday) return std::nullopt;
  const std::string_view prefix = item.substr(0, item.size() - 2);
  if (prefix.empty()) return OrdinalWeekday::every(*weekday);
  const auto position = RRuleText::parseInteger(prefix);
  // A prefix that isn't a number rejects the whole item instead of passing it off as a plain
  // weekday.
  if (!position) return std::nullopt;
  return OrdinalWeekday::nth(*position, *weekday);
}

std::optional<EventRecurrence> EventRecurrence::parse(std::string_view text) {
  constexpr std::string_view prefix = "RRULE:";
  if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  const auto pieces = splitNonEmpty(text, ';');
  if (pieces.empty()) return std::nullopt;

  // Values are gathered first and combined after the loop, because the keys may come in any order,
  // BYSETPOS before BYDAY for example. A repeated key replaces the earlier value, except BYDAY,
  // whose items add up.
  std::optional<Frequency> frequency;
  std::int64_t interval = 1;
  std::vector<WeekDay> plain;
  std::vector<OrdinalWeekday> positioned;
  std::optional<std::int64_t> count;
  std::optional<Platform::Date> until;
  std::optional<std::int64_t> setPosition;

  for (const std::string_view piece : pieces) {
    // The key ends at the first "=" that has text before it.
    const std::size_t keyStart = piece.find_first_not_of('=');
    // A piece made only of "=" has no key. The next check also drops a piece with no "=" after its
    // key or with nothing behind it, such as "COUNT=". For "=FREQ=DAILY" the key starts at 1 and
    // ends at 5.
    if (keyStart == std::string_view::npos) continue;
    const std::size_t equals = piece.find('=', keyStart);
    if (equals == std::string_view::npos || equals + 1 == piece.size()) continue;
    const std::string_view key = piece.substr(keyStart, equals - keyStart);
    const std::string_view value = piece.substr(equals + 1);

    if (key == "FREQ") {
      // An unknown value clears the frequency, even one set by an earlier FREQ, and the parse then
      // ends with nothing.
      frequency = frequencyFromRawValue(value);
    } else if (key == "INTERVAL") {
      // An interval that can't be read as a number counts as 1, the same as a missing one.
      interval = RRuleText::parseInteger(value).value_or(1);
    } else if (key == "BYDAY") {
      for (const std::string_view item : splitNonEmpty(value, ',')) {
        const auto parsed = parseByDayItem(item);
        // One unreadable item is dropped and the rest of the list still counts.
        if (!parsed) continue;
        if (parsed->position()) {
          positioned.push_back(*parsed);
        } else {
          plain.push_back(parsed->weekday());
        }
      }
    } else if (key == "BYSETPOS") {
      setPosition = RRuleText::parseInteger(value);
    } else if (key == "COUNT") {
      count = RRuleText::parseInteger(value);
    } else if (key == "UNTIL") {
      until = RRuleText::parseUTCDate(value);
    }
  }

  // A set position turns plain weekdays into positioned ones ("BYDAY=TU;BYSETPOS=2" is the second
  // Tuesday), but only when the line has no positioned weekdays of its own.
  if (setPosition && !plain.empty() && positioned.empty()) {
    for (const WeekDay weekday : plain) positioned.push_back(OrdinalWeekday::nth(*setPosition, weekday));
    // The weekdays have moved to the positioned list; left here as well, they would be written
    // twice by rruleString.
    plain.clear();
  }
  if (!frequency) return std::nullopt;

  EventRecurrence rule;
  rule.frequency = *frequency;
  rule.interval = interval;
  // An empty list leaves the optional unset. The defaulted operator== treats an absent list and an
  // empty one as different, so rules without weekdays must agree on absent.
  if (!plain.empty()) rule.byDay = std::move(plain);
  if (!positioned.empty()) rule.byDayOrdinal = std::move(positioned);
  rule.count = count;
  rule.until = until;
  return rule;
}

std::string EventRecurrence::rruleString() const {
  std::string line = fmt::format("RRULE:FREQ={}", rawValue(frequency));
  // An interval of 1 is left out, since parse assumes it.
  if (interval > 1) line += fmt::format(";INTERVAL={}", interval);

  std::vector<std::string> items;
  // Plain weekdays come first, then positioned ones, in a single list such as "MO,2TU". parse
  // separates them again by whether an item has a position.
  if (byDay) {
    for (const WeekDay weekday : *byDay) items.emplace_back(rawValue(weekday));
  }
  if (byDayOrdinal) {
    for (const OrdinalWeekday& item : *byDayOrdinal) {
      items.push_back(item.position() ? fmt::format("{}{}", *item.position(), rawValue(item.weekday()))
                                      : std::string(rawValue(item.weekday())));
    }
  }
  if (!items.empty()) line += fmt::format(";BYDAY={}", fmt::join(items, ","));

  // At most one end is written. When a rule has both, the count wins, and humanDescription chooses
  // the same way.
  if (count) {
    line += fmt::format(";COUNT={}", *count);
  } else if (until) {
    line += ";UNTIL=" + RRuleText::formatUTCDate(*until);
  }
  return line;
}

std::string EventRecurrence::ordinalWord(std::int64_t position) {
  switch (position) {
    case 1:
      return Platform::localized("1st", "Ordinal: first");
    case 2:
      return Platform::localized("2nd", "Ordinal: second");
    case 3:
      return Platform::localized("3rd", "Ordinal: third");
    case 4:
      return Platform::localized("4th", "Ordinal: fourth");
    case -1:
      return Platform::localized("last", "Ordinal: last (e.g. last Friday)");
    default:
      return std::to_string(position);
  }
}

std::string EventRecurrence::ordinalClause() const {
  std::vector<std::string> items;
  if (byDayOrdinal) {
    for (const OrdinalWeekday& item : *byDayOrdinal) {
      // Items for every such weekday have no ordinal to name and are passed over.
      if (!item.position()) continue;
      items.push_back(fmt::format("{} {}", ordinalWord(*item.position()), fullName(item.weekday())));
    }
  }
  if (items.empty()) return {};
  // The leading space lets the caller append the clause directly to its sentence.
  return fmt::format(" on the {}", fmt::join(items, ", "));
}

std::string EventRecurrence::humanDescription() const {
  std::string text;
  if (interval == 1) {
    constexpr std::array<std::string_view, 4> words = {"Daily", "Weekly", "Monthly", "Yearly"};
    text = words[static_cast<std::size_t>(frequency)];
  } else {
    constexpr std::array<std::string_view, 4> units = {" days", " weeks", " months", " years"};
    text = fmt::format("Every {}{}", interval, units[static_cast<std::size_t>(frequency)]);
  }

  // Weekly rules name only the plain weekdays, monthly and yearly ones only the positioned. A
  // monthly rule with "2TU" ends in "on the 2nd Tuesday", while one with a plain "MO" mentions no
  // weekday.
  switch (frequency) {
    case Frequency::weekly:
      if (byDay && !byDay->empty()) {
        std::vector<std::string> names;
        for (const WeekDay weekday : *byDay) names.push_back(shortName(weekday));
        text += fmt::format(" on {}", fmt::join(names, ", "));
      }
      break;
    case Frequency::monthly:
    case Frequency::yearly:
      text += ordinalClause();
      break;
    case Frequency::daily:
      break;
  }

  if (count) {
    text += fmt::format(" for {} times", *count);
  } else if (until) {
    text += " until " + Platform::DateFormatter::localizedString(*until, Platform::DateFormatter::Style::mediumStyle,
                                                            Platform::DateFormatter::Style::noStyle);
  }
  return text;
}

Platform::Json EventRecurrence::OrdinalWeekday::toJson() const {
  Platform::Json payload = Platform::Json::object();
  // The payload keys depend on the case: {"nth": {"_0": 2, "_1": "TU"}} but {"every": {"_0":
  // "MO"}}. So "_0" is a position in one and a weekday in the other, and decode must look at the
  // outer key first.
  if (position_) {
    payload["_0"] = *position_;
    payload["_1"] = std::string(rawValue(weekday_));
    return Platform::Json{{"nth", std::move(payload)}};
  }
  payload["_0"] = std::string(rawValue(weekday_));
  return Platform::Json{{"every", std::move(payload)}};
}

OrdinalWeekday EventRecurrence::OrdinalWeekday::decode(const Platform::Json& json) {
  Platform::requireObject(json);
  const bool hasEvery = json.contains("every");
  const bool hasNth = json.contains("nth");
  // Equal flags mean that both keys are present or neither is; exactly one must be.
  if (hasEvery == hasNth) throw wrongValue("", "Invalid number of keys found, expected one.");
  if (hasEvery) {
    const auto& payload = json.at("every");
    Platform::requireObject(payload, "every");
    try {
      return every(readWeekDay(Platform::require<Platform::Json>(payload, "_0"), "_0"));
    } catch (const Platform::JsonError& error) {
      // The inner read knows only the payload key, so the outer one is added on the way out.
      throw error.nestedIn("every");
    }
  }
  const auto& payload = json.at("nth");
  Platform::requireObject(payload, "nth");
  try {
    const auto position = Platform::require<std::int64_t>(payload, "_0");
    return nth(position, readWeekDay(Platform::require<Platform::Json>(payload, "_1"), "_1"));
  } catch (const Platform::JsonError& error) {
    throw error.nestedIn("nth");
  }
}

Platform::Json EventRecurrence::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["frequency"] = std::string(rawValue(frequency));
  json["interval"] = interval;
  // Absent optionals get no key at all. Unlike rruleString, this keeps both count and until when
  // both are set.
  if (byDay) {
    Platform::Json days = Platform::Json::array();
    for (const WeekDay weekday : *byDay) days.push_back(std::string(rawValue(weekday)));
    json["byDay"] = std::move(days);
  }
  if (byDayOrdinal) {
    Platform::Json items = Platform::Json::array();
    for (const OrdinalWeekday& item : *byDayOrdinal) items.push_back(item.toJson());
    json["byDayOrdinal"] = std::move(items);
  }
  if (count) json["count"] = *count;
  if (until) json["until"] = Platform::toJson(*until);
  return json;
}

EventRecurrence EventRecurrence::decode(const Platform::Json& json) {
  EventRecurrence rule;
  const auto frequencyText = Platform::require<std::string>(json, "frequency");
  const auto frequency = frequencyFromRawValue(frequencyText);
  // Unlike parse, which skips what it can't read, an unknown code here fails the whole rule.
  if (!frequency) throw wrongValue("frequency", fmt::format("unknown frequency \"{}\"", frequencyText));
  rule.frequency = *frequency;
  rule.interval = Platform::require<std::int64_t>(json, "interval");
  if (const auto days = Platform::optional<Platform::Json>(json, "byDay")) {
    if (!days->is_array()) throw wrongValue("byDay", "expected an array");
    std::vector<WeekDay> weekdays;
    for (std::size_t i = 0; i < days->size(); ++i) {
      // The index goes into the error key, so a bad third weekday is reported as "byDay[2]".
      weekdays.push_back(readWeekDay((*days)[i], fmt::format("byDay[{}]", i)));
    }
    rule.byDay = std::move(weekdays);
  }
  rule.byDayOrdinal = Platform::optional<std::vector<OrdinalWeekday>>(json, "byDayOrdinal");
  rule.count = Platform::optional<std::int64_t>(json, "count");
  rule.until = Platform::optional<Platform::Date>(json, "until");
  return rule;
}

}  // namespace ZelCore
