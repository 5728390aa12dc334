#include "platform/CalendarStore/RRuleCheck.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <libical/ical.h>

#include "platform/CalendarStore/IcalSupport.hpp"

namespace Platform {

namespace {

// Lines longer than this are no repeat rule anyone writes; libical is not asked to read them.
constexpr std::size_t maximumLineLength = 4096;

std::string uppercased(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

// The parts of a rule by name, empty parts skipped and the values libical leaves out as defaults
// (INTERVAL=1, WKST=MO) dropped; nothing when a part has no "=" or a name appears twice.
std::optional<std::map<std::string, std::string>> partsOf(std::string_view line) {
  std::map<std::string, std::string> parts;
  while (!line.empty()) {
    const std::size_t end = std::min(line.find(';'), line.size());
    const std::string_view part = line.substr(0, end);
    line.remove_prefix(std::min(end + 1, line.size()));
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    std::string name = uppercased(part.substr(0, equals));
    std::string value = uppercased(part.substr(equals + 1));
    if ((name == "INTERVAL" && value == "1") || (name == "WKST" && value == "MO")) value.clear();
    if (!parts.emplace(std::move(name), std::move(value)).second) return std::nullopt;
  }
  std::erase_if(parts, [](const auto& part) { return part.second.empty(); });
  return parts;
}

}  // namespace

bool isWellFormedRRule(std::string_view line) {
  if (line.size() >= 6 && uppercased(line.substr(0, 6)) == "RRULE:") line.remove_prefix(6);
  if (line.empty() || line.size() > maximumLineLength) return false;
  if (line.find('\0') != std::string_view::npos) return false;
  const std::string text(line);
  icalerror_clear_errno();
  icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
  const bool failed = icalerrno != ICAL_NO_ERROR || rule.freq == ICAL_NO_RECURRENCE;
  icalerror_clear_errno();
  if (failed) {
    std::free(rule.rscale);  // NOLINT: libical hands the scale out from strdup
    return false;
  }
  const std::string written = Ical::take(icalrecurrencetype_as_string_r(&rule));
  std::free(rule.rscale);  // NOLINT: as above
  const auto asked = partsOf(line);
  const auto kept = partsOf(written);
  return asked && kept && asked->contains("FREQ") && *asked == *kept;
}

}  // namespace Platform
