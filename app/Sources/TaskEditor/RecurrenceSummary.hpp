#pragma once

#include <optional>
#include <string>

#include "core/Sources/Models/Recurrence.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// The detail line under a quick repeat choice, for the anchor the rule would start from: nothing
// for daily, "Every Monday", "On the 15th", "On March 15th".
struct RecurrenceSummary {
  static std::optional<std::string> text(
      ZelCore::Recurrence::Frequency frequency, Platform::Date anchor,
      const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

  RecurrenceSummary() = delete;
};

}  // namespace Vorna
