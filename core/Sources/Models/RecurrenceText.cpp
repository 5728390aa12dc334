// The repeat rule's text forms: RRULE-shaped rule text, the legacy bar text, and the summaries.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

#include <fmt/format.h>

#include "core/Sources/Models/RRuleText.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace ZelCore {

using Platform::localized;
using Platform::localizedFormat;

namespace {

// These are the six ASCII whitespace characters. The direct comparison does not depend on the
// locale and stays defined for negative char values, which std::isspace does not accept.
bool isTrimmedSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Narrows the view from both ends without copying, so the result points into the caller's text and
// must not outlive it. Text made up of whitespace alone shrinks to an empty view.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isTrimmedSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isTrimmedSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The ASCII upper case of `c`; rule texts are read without regard to case.
char upperASCII(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `text` reads `upper` (upper-case ASCII) in any case.
bool equalsIgnoringCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  // The equal lengths checked above let one index run over both views.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (upperASCII(text[i]) != upper[i]) return false;
  }
  return true;
}

// Whether `text` holds `upper` (upper-case ASCII) in any case.
bool containsIgnoringCase(std::string_view text, std::string_view upper) {
  // The sum on the left keeps the bound right for short text. Written as `text.size() -
  // upper.size()`, it would wrap round to a huge unsigned number.
  for (std::size_t at = 0; at + upper.size() <= text.size(); ++at) {
    if (equalsIgnoringCase(text.substr(at, upper.size()), upper)) return true;
  }
  return false;
}

// Calls `each` with every non-empty piece of `text` between separators, as `split` below gives them.
template <class Each>
void forEachPiece(std::string_view text, char separator, Each&& each) {
  std::size_t start = 0;
  // The loop runs one step past the last character, so the end of the text closes the final piece
  // as a separator would. In "MO,,FR" the second comma finds `i` equal to `start`, so the callback
  // gets "MO" and then "FR".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != separator) continue;
    if (i > start) each(text.substr(start, i - start));
    start = i + 1;
  }
}

void appendInteger(std::string& out, std::int64_t value) {
  // A signed 64-bit number takes at most 20 characters with its sign, so to_chars cannot run out
  // of room and its error code is not needed. It writes no terminating null; `end` gives the
  // length.
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

// Splits like the standard library of the program's first platform: empty pieces are dropped and
// do not count towards `maxSplits`; the last piece keeps any further separators.
std::vector<std::string_view> split(std::string_view text, char separator,
                                    std::size_t maxSplits = std::string_view::npos) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != separator) continue;
    const bool appended = i > start;
    if (appended) pieces.push_back(text.substr(start, i - start));
    start = i + 1;
    // Counting just after an append means a dropped empty piece cannot end the loop. With a limit
    // of 2, "a|b|c|d" gives "a", "b" and the remainder "c|d", so the result can hold one piece
    // more than the limit. The default limit is never reached.
    if (appended && pieces.size() == maxSplits) break;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

// Serves both directions: rruleString writes these words and parse compares input with them. They
// must stay upper case, because equalsIgnoringCase folds just its first argument.
std::string_view frequencyWord(Recurrence::Frequency frequency) {
  switch (frequency) {
    case Recurrence::Frequency::daily:
      return "DAILY";
    case Recurrence::Frequency::weekly:
      return "WEEKLY";
    case Recurrence::Frequency::monthly:
      return "MONTHLY";
    case Recurrence::Frequency::yearly:
      return "YEARLY";
  }
  return "DAILY";
}

struct OrdinalWeekday {
  Recurrence::OrdinalPosition position;
  Weekday weekday;
};

// Of a rule's BYDAY list only the first day counts for the monthly and yearly patterns: "FR" with
// BYSETPOS, or "-1FR" on its own.
std::optional<OrdinalWeekday> ordinalWeekday(std::optional<std::string_view> first,
                                             std::optional<std::int64_t> setPosition) {
  if (!first) return std::nullopt;
  // A set position goes with a bare code, as rruleString writes it. If the code or the position is
  // not recognised, control falls through to the numbered form below instead of failing.
  if (setPosition) {
    const auto weekday = weekdayFromRRuleCode(*first);
    const auto position = ordinalPositionFromRawValue(*setPosition);
    if (weekday && position) return OrdinalWeekday{*position, *weekday};
  }
  // A numbered day needs at least one character before its two-letter code. The check also keeps
  // `size() - 2` from wrapping. "-1FR" is then cut into "-1" and "FR".
  if (first->size() < 3) return std::nullopt;
  const auto weekday = weekdayFromRRuleCode(first->substr(first->size() - 2));
  const auto number = RRuleText::parseInteger(first->substr(0, first->size() - 2));
  if (!weekday || !number) return std::nullopt;
  const auto position = ordinalPositionFromRawValue(*number);
  if (!position) return std::nullopt;
  return OrdinalWeekday{*position, *weekday};
}

std::string decimal(std::int64_t value) { return std::to_string(value); }

}  // namespace

// Read and written for every repeating task the store loads or saves, so both go without a piece
// list or a string per field.
std::string Recurrence::rruleString() const {
  std::string out;
  out.reserve(64);
  out += "RRULE:FREQ=";
  out += frequencyWord(frequency);
  // An interval of 1 is left out, and parse puts it back as its default when the field is absent.
  if (interval_ > 1) {
    out += ";INTERVAL=";
    appendInteger(out, interval_);
  }
  switch (frequency) {
    case Frequency::daily:
      break;
    case Frequency::weekly:
      // An empty set writes no BYDAY at all. Walking the fixed table instead of the set gives
      // equal sets the same text, whatever order the set iterates in: Monday and Friday always
      // give "FR,MO".
      if (!weeklyDays.empty()) {
        // The days in the order of their codes, as the rule text has always listed them.
        static constexpr Weekday byCode[] = {Weekday::friday,   Weekday::monday,  Weekday::saturday, Weekday::sunday,
                                             Weekday::thursday, Weekday::tuesday, Weekday::wednesday};
        out += ";BYDAY=";
        bool first = true;
        for (const Weekday weekday : byCode) {
          if (!weeklyDays.contains(weekday)) continue;
          if (!first) out += ',';
          out += rruleCode(weekday);
          first = false;
        }
      }
      break;
    case Frequency::monthly:
      // Without a pattern the text ends after the frequency and interval, and parse likewise
      // leaves `monthly` unset when it finds no usable day fields.
      if (!monthly) break;
      if (const auto* nth = std::get_if<MonthlyNthWeekday>(&*monthly)) {
        out += ";BYDAY=";
        out += rruleCode(nth->weekday);
        out += ";BYSETPOS=";
        appendInteger(out, rawValue(nth->position));
      } else {
        // This is a copy, so sorting leaves the rule's own list as it was. Days 15, 1 and -1 are
        // written as "-1,1,15".
        auto days = std::get<MonthlyDayOfMonth>(*monthly).days;
        if (!days.empty()) {
          std::sort(days.begin(), days.end());
          out += ";BYMONTHDAY=";
          for (std::size_t i = 0; i < days.size(); ++i) {
            if (i > 0) out += ',';
            appendInteger(out, days[i]);
          }
        }
      }
      break;
    case Frequency::yearly:
      if (!yearly) break;
      if (const auto* day = std::get_if<YearlyDayOfMonth>(&*yearly)) {
        out += ";BYMONTH=";
        appendInteger(out, day->month);
        out += ";BYMONTHDAY=";
        appendInteger(out, day->day);
      } else {
        const auto& nth = std::get<YearlyNthWeekday>(*yearly);
        out += ";BYMONTH=";
        appendInteger(out, nth.month);
        out += ";BYDAY=";
        out += rruleCode(nth.weekday);
        out += ";BYSETPOS=";
        appendInteger(out, rawValue(nth.position));
      }
      break;
  }
  return out;
}

// Collects the fields first and builds the rule afterwards, so their order in the text does not
// matter. Unknown fields are skipped, and a repeated field replaces the earlier one. Nothing is
// returned unless a known frequency was read.
std::optional<Recurrence> Recurrence::parse(std::string_view text) {
  std::string_view body = trimmed(text);
  if (body.size() >= 6 && equalsIgnoringCase(body.substr(0, 6), "RRULE:")) body.remove_prefix(6);

  std::optional<Frequency> parsedFrequency;
  std::int64_t interval = 1;
  // This view and `firstDay` point into `text`. The finished rule keeps neither, since the codes
  // are turned into weekdays before returning.
  std::optional<std::string_view> byDay;  // the list of the last BYDAY, as written
  std::vector<std::int64_t> byMonthDay;
  std::optional<std::int64_t> byMonth;
  std::optional<std::int64_t> bySetPosition;

  forEachPiece(body, ';', [&](std::string_view part) {
    const auto equals = part.find('=');
    // A part with no name or no value is skipped whole, so "INTERVAL=" leaves the interval already
    // read in place, while "INTERVAL=x" sets it back to 1.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == part.size()) return;
    const std::string_view name = part.substr(0, equals);
    const std::string_view value = part.substr(equals + 1);
    if (equalsIgnoringCase(name, "FREQ")) {
      // Clearing first lets a later unknown word cancel an earlier good one:
      // "FREQ=DAILY;FREQ=HOURLY" yields no rule.
      parsedFrequency.reset();
      for (const Frequency candidate :
           {Frequency::daily, Frequency::weekly, Frequency::monthly, Frequency::yearly}) {
        if (equalsIgnoringCase(value, frequencyWord(candidate))) parsedFrequency = candidate;
      }
    } else if (equalsIgnoringCase(name, "INTERVAL")) {
      interval = RRuleText::parseInteger(value).value_or(1);
    } else if (equalsIgnoringCase(name, "BYDAY")) {
      byDay = value;
    } else if (equalsIgnoringCase(name, "BYMONTHDAY")) {
      byMonthDay.clear();
      forEachPiece(value, ',', [&](std::string_view piece) {
        // Unreadable entries are dropped one by one, so "1,x,15" keeps 1 and 15. The numbers are
        // not range-checked here.
        if (const auto day = RRuleText::parseInteger(piece)) byMonthDay.push_back(*day);
      });
    } else if (equalsIgnoringCase(name, "BYMONTH")) {
      byMonth = RRuleText::parseInteger(value);
    } else if (equalsIgnoringCase(name, "BYSETPOS")) {
      bySetPosition = RRuleText::parseInteger(value);
    }
  });
  if (!parsedFrequency) return std::nullopt;

  std::optional<std::string_view> firstDay;
  if (byDay) {
    forEachPiece(*byDay, ',', [&](std::string_view piece) {
      // The walk cannot be stopped from the callback, so the test keeps the first piece and
      // ignores the rest.
      if (!firstDay) firstDay = piece;
    });
  }
  Recurrence rule(*parsedFrequency, interval);
  switch (*parsedFrequency) {
    case Frequency::daily:
      break;
    case Frequency::weekly:
      if (byDay) {
        forEachPiece(*byDay, ',', [&](std::string_view piece) {
          // Unrecognised codes are skipped. If none is recognised, the rule still comes back, as a
          // weekly one with no days.
          if (const auto weekday = weekdayFromRRuleCode(piece)) rule.weeklyDays.insert(*weekday);
        });
      }
      break;
    case Frequency::monthly:
      // The weekday pattern wins when a rule has both kinds of field; month days are used if no
      // ordinal weekday can be made.
      if (const auto nth = ordinalWeekday(firstDay, bySetPosition)) {
        rule.monthly = MonthlyNthWeekday{nth->position, nth->weekday};
      } else if (!byMonthDay.empty()) {
        rule.monthly = MonthlyDayOfMonth{std::move(byMonthDay)};
      }
      break;
    case Frequency::yearly:
      // Without a readable month the day fields are ignored and `yearly` stays unset.
      if (!byMonth) break;
      if (const auto nth = ordinalWeekday(firstDay, bySetPosition)) {
        rule.yearly = YearlyNthWeekday{*byMonth, nth->position, nth->weekday};
      } else {
        // One day is kept, the first listed, and a missing list means the 1st: "BYMONTH=3" alone
        // becomes 1 March.
        rule.yearly = YearlyDayOfMonth{*byMonth, byMonthDay.empty() ? 1 : byMonthDay.front()};
      }
      break;
  }
  return rule;
}

std::optional<Recurrence> Recurrence::fromStoredText(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  // Text holding "FREQ=" is committed to the rule form: if parse rejects it, the legacy form is
  // not tried.
  if (containsIgnoringCase(*text, "FREQ=")) return parse(*text);
  return fromLegacyText(*text);
}

std::optional<Recurrence> Recurrence::fromLegacyText(std::string_view text) {
  // The layout is type, periodicity, then optional days. Because split drops empty pieces, an
  // empty field shifts later ones left: in "a||b", "b" is read as the periodicity.
  const auto pieces = split(text, '|', 2);
  if (pieces.size() < 2) return std::nullopt;
  const auto type = recurrenceTypeFromRawValue(pieces[0]);
  if (!type) return std::nullopt;
  const auto periodicity = RRuleText::parseInteger(pieces[1]);
  if (!periodicity) return std::nullopt;
  std::vector<std::string> days;
  if (pieces.size() > 2) {
    for (const std::string_view day : split(pieces[2], ',')) days.emplace_back(day);
  }
  return fromLegacy(*type, *periodicity, days);
}

std::string Recurrence::summary() const {
  // The singular wording has its own catalogue keys. Other intervals go to the plural formats
  // below, so a weekly rule with interval 3 uses "Every %lld weeks".
  if (interval_ == 1) {
    switch (frequency) {
      case Frequency::daily:
        return localized("Every day");
      case Frequency::weekly:
        return localized("Every week");
      case Frequency::monthly:
        return localized("Every month");
      case Frequency::yearly:
        return localized("Every year");
    }
  }
  switch (frequency) {
    case Frequency::daily:
      return localizedFormat("Every %lld days", interval_);
    case Frequency::weekly:
      return localizedFormat("Every %lld weeks", interval_);
    case Frequency::monthly:
      return localizedFormat("Every %lld months", interval_);
    case Frequency::yearly:
      break;
  }
  return localizedFormat("Every %lld years", interval_);
}

// Gives the days that summary leaves out. It reads just the pattern belonging to the current
// frequency and returns nothing if that pattern is unset or empty.
std::optional<std::string> Recurrence::fullDescription() const {
  switch (frequency) {
    case Frequency::daily:
      return std::nullopt;
    case Frequency::weekly: {
      if (weeklyDays.empty()) return std::nullopt;
      // Sorting needs random access, so the set is copied into a vector. The order is by raw
      // weekday value, unlike the code order used in the rule text.
      std::vector<Weekday> days(weeklyDays.begin(), weeklyDays.end());
      std::sort(days.begin(), days.end(),
                [](Weekday a, Weekday b) { return rawValue(a) < rawValue(b); });
      std::vector<std::string> names;
      for (const Weekday weekday : days) names.push_back(shortLocalizedName(weekday));
      return localizedFormat("on %@", fmt::format("{}", fmt::join(names, ", ")));
    }
    case Frequency::monthly: {
      if (!monthly) return std::nullopt;
      if (const auto* nth = std::get_if<MonthlyNthWeekday>(&*monthly)) {
        return localizedFormat("on the %@ %@", localizedName(nth->position),
                               localizedName(nth->weekday));
      }
      auto days = std::get<MonthlyDayOfMonth>(*monthly).days;
      if (days.empty()) return std::nullopt;
      std::sort(days.begin(), days.end());
      std::vector<std::string> words;
      for (const std::int64_t day : days) {
        // Day -1 stands for the month's last day and sorts ahead of positive days, so 15 and -1
        // read "last day, 15".
        words.push_back(day == -1 ? localized("last day") : decimal(day));
      }
      return localizedFormat("on the %@", fmt::format("{}", fmt::join(words, ", ")));
    }
    case Frequency::yearly:
      break;
  }
  if (!yearly) return std::nullopt;
  if (const auto* nth = std::get_if<YearlyNthWeekday>(&*yearly)) {
    return localizedFormat("on the %@ %@ of %@", localizedName(nth->position),
                           localizedName(nth->weekday), monthName(nth->month));
  }
  const auto& day = std::get<YearlyDayOfMonth>(*yearly);
  if (day.day == -1) return localizedFormat("on the last day of %@", monthName(day.month));
  return localizedFormat("on %@ %lld", monthName(day.month), day.day);
}

std::string Recurrence::monthName(std::int64_t month) {
  static constexpr std::array<std::string_view, 12> names = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // The check must come before the cast and the array access. parse does not limit BYMONTH, so a
  // value such as 13 can arrive here and gets the general word.
  if (month < 1 || month > 12) return localized("Month");
  return localized(names[static_cast<std::size_t>(month - 1)]);
}

std::string localizedName(Recurrence::OrdinalPosition position) {
  switch (position) {
    case Recurrence::OrdinalPosition::first:
      return localized("First");
    case Recurrence::OrdinalPosition::second:
      return localized("Second");
    case Recurrence::OrdinalPosition::third:
      return localized("Third");
    case Recurrence::OrdinalPosition::fourth:
      return localized("Fourth");
    case Recurrence::OrdinalPosition::last:
      break;
  }
  return localized("Last");
}

}  // namespace ZelCore
