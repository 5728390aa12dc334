/*
 * Turns a frequency or a preset's label into a default rule with an interval of 1. Both functions
 * end in Recurrence::defaultRule and differ in where the frequency and the anchor date come from.
 */
#include "app/Sources/TaskEditor/RecurrenceRules.hpp"

#include <cctype>
#include <string>

namespace Vorna {

using ZelCore::Recurrence;

Recurrence quickRule(Recurrence::Frequency frequency, const ZelCore::TaskDo& task, Platform::Date now,
                     const Platform::Calendar& calendar) {
  const Platform::Date anchor = task.effectiveStartDate(now).value_or(now);
  return Recurrence::defaultRule(ZelCore::recurrenceType(frequency), anchor, 1, calendar);
}

std::optional<Recurrence> recurrencePreset(std::string_view label, std::optional<Platform::Date> anchor,
                                           Platform::Date now, const Platform::Calendar& calendar) {
  // The labels are ASCII; a plain lower-casing is enough.
  std::string lowered(label);
  // The cast to unsigned char is needed: tolower is undefined for negative values, which non-ASCII
  // bytes can be.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto frequency = ZelCore::frequencyFromRawValue(lowered);
  if (!frequency) return std::nullopt;
  return Recurrence::defaultRule(ZelCore::recurrenceType(*frequency), anchor.value_or(now), 1, calendar);
}

}  // namespace Vorna
