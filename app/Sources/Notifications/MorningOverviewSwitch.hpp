#pragma once

#include "platform/Shared/SharedSubscription.hpp"

namespace Vorna {

// Switching "morningOverview" off withdraws the pending overviews "morningOverview_1" to
// "morningOverview_7" at once (one removal each), so none fires for the rest of the week. Switching
// it on schedules nothing: the next maintenance run does. Keep the handle for as long as it holds.
[[nodiscard]] Platform::SharedSubscription observeMorningOverviewSwitch();

}  // namespace Vorna
