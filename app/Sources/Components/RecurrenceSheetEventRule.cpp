/*
 * Turns an event's first repeat line into a draft for the sheet, or into a read-only summary. The
 * choice rests on a round trip: the line is parsed, written out again from the parsed rule, and
 * both texts are compared in canonical form. Whatever the parsed rule cannot hold is missing from
 * the second text, so the two differ and the line stays read-only.
 */
#include "app/Sources/Components/RecurrenceSheetEventRule.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/Sources/Models/EventRecurrence.hpp"
#include "core/Sources/Models/Recurrence.hpp"

namespace Vorna {

namespace {

using ZelCore::Recurrence;
using Parts = std::map<std::string, std::string>;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // A missing separator counts as the end of the text, which makes start pass text.size() and ends
  // the loop. Empty pieces are dropped: "A;;B" gives "A" and "B".
  while (start <= text.size()) {
    const auto end = std::min(text.find(separator, start), text.size());
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string out;
  for (const auto& p : pieces) out += (out.empty() ? "" : ",") + p;
  return out;
}

// The line's parts in one form, so that two spellings of one rule compare equal: names and
// values upper-cased, lists sorted, a lone positioned weekday ("-1FR") as a weekday and a set
// position, the default interval left out. The end of the series is not compared.
Parts canonical(std::string_view line) {
  std::string body = upper(line);
  // Removed after upper-casing, so a lower-case "rrule:" prefix goes too.
  if (body.rfind("RRULE:", 0) == 0) body.erase(0, 6);
  Parts parts;
  for (const auto& part : split(body, ';')) {
    const auto equals = part.find('=');
    if (equals == std::string::npos) {
      // A part without "=" is kept under its own text, so it still counts in the comparison
      // instead of vanishing.
      parts[part] = "";
      continue;
    }
    std::string name = part.substr(0, equals);
    std::string value = part.substr(equals + 1);
    if (name == "COUNT" || name == "UNTIL") continue;
    if (name == "INTERVAL" && value == "1") continue;
    if (name == "BYDAY" || name == "BYMONTHDAY") {
      auto pieces = split(value, ',');
      for (auto& p : pieces) {
        // "+1MO" and "1MO" mean the same day, so the plus sign is dropped before sorting.
        if (!p.empty() && p.front() == '+') p.erase(0, 1);
      }
      if (name == "BYMONTHDAY") {
        std::sort(pieces.begin(), pieces.end(), [](const std::string& a, const std::string& b) {
          return std::strtoll(a.c_str(), nullptr, 10) < std::strtoll(b.c_str(), nullptr, 10);
        });
      } else {
        std::sort(pieces.begin(), pieces.end());
      }
      value = joined(pieces);
    }
    parts[name] = value;
  }
  // "BYDAY=-1FR" is four characters long, so it splits into position "-1" and day "FR", giving
  // BYDAY=FR and BYSETPOS=-1. A list such as "1MO,3MO" has a comma and stays as it is, and so does
  // a day beside an existing BYSETPOS, which would otherwise be overwritten.
  if (const auto day = parts.find("BYDAY"); day != parts.end() && !parts.contains("BYSETPOS") &&
                                            day->second.find(',') == std::string::npos && day->second.size() > 2) {
    const std::string position = day->second.substr(0, day->second.size() - 2);
    day->second = day->second.substr(day->second.size() - 2);
    parts["BYSETPOS"] = position;
  }
  return parts;
}

}  // namespace

bool RecurrenceSheetEventRule::isEditable(std::string_view line) {
  const auto rule = Recurrence::parse(line);
  return rule && canonical(line) == canonical(rule->rruleString());
}

RecurrenceSheetEventRule RecurrenceSheetEventRule::open(const std::optional<std::vector<std::string>>& lines,
                                                        Platform::Date anchor, const Platform::Calendar& calendar) {
  using Frequency = Recurrence::Frequency;
  const auto rule = lines && !lines->empty() ? Recurrence::parse(lines->front()) : std::nullopt;
  if (!rule) return {TaskRecurrenceDraftState(anchor, Frequency::daily, calendar), std::nullopt};
  const std::string& line = lines->front();
  if (!isEditable(line)) {
    const auto event = ZelCore::EventRecurrence::parse(line);
    // The draft still carries the line's frequency. The raw line serves as the summary when
    // EventRecurrence cannot parse it.
    return {TaskRecurrenceDraftState(anchor, rule->frequency, calendar), event ? event->humanDescription() : line};
  }
  TaskRecurrenceDraftState draft = TaskRecurrenceDraftState::initFromRecurrence(*rule, anchor, calendar);
  // A weekly line without days repeats on the event's own weekday.
  if (rule->frequency == Frequency::weekly && rule->weeklyDays.empty()) {
    // Only the days are borrowed from a fresh weekly draft, so the interval read from the line is
    // kept.
    draft.weeklyDays = TaskRecurrenceDraftState(anchor, Frequency::weekly, calendar).weeklyDays;
  }
  return {std::move(draft), std::nullopt};
}

}  // namespace Vorna
