/*
 * Describes a quick repeat choice by filling a localized pattern with the weekday, day or month of
 * the anchor date.
 */
#include "app/Sources/TaskEditor/RecurrenceSummary.hpp"

#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna {

std::optional<std::string> RecurrenceSummary::text(ZelCore::Recurrence::Frequency frequency, Platform::Date anchor,
                                                   const Platform::Calendar& calendar) {
  using Frequency = ZelCore::Recurrence::Frequency;
  switch (frequency) {
    case Frequency::daily:
      // Daily means the same for whatever anchor, so there is no detail to show.
      return std::nullopt;
    case Frequency::weekly:
      return Platform::localizedFormat("Every %@", ZelCore::weekdayName(anchor, calendar));
    case Frequency::monthly:
      return Platform::localizedFormat("On the %@", ZelCore::ordinalDayString(anchor, calendar));
    case Frequency::yearly:
      // The month fills the first place and the day the second.
      return Platform::localizedFormat("On %@ %@", ZelCore::monthName(anchor, calendar),
                                       ZelCore::ordinalDayString(anchor, calendar));
  }
  return std::nullopt;
}

}  // namespace Vorna
