#pragma once

// The two ready-made repeat rules of the task editor: the quick rule of the repeat menu and the
// preset of the preset list.

#include <optional>
#include <string_view>

#include "core/Sources/Models/Recurrence.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// The frequency's default rule, every 1, anchored on the task's effective start date seen from
// `now`, or on `now` when it has none.
ZelCore::Recurrence quickRule(ZelCore::Recurrence::Frequency frequency, const ZelCore::TaskDo& task,
                              Platform::Date now,
                              const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

// "daily", "weekly", "monthly", "yearly" in any case of letters: that frequency's default rule,
// every 1, anchored on `anchor` or on `now`; any other label ("Custom..." too) gives nothing.
std::optional<ZelCore::Recurrence> recurrencePreset(
    std::string_view label, std::optional<Platform::Date> anchor, Platform::Date now,
    const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

}  // namespace Vorna
