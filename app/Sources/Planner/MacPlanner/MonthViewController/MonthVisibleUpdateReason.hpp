#pragma once

namespace Vorna {

// Why the month grid refreshes its visible cells. Only a store synchronisation reports how many
// cells it changed.
enum class MonthVisibleUpdateReason { storeSync, daySelection, scroll, refresh };

}  // namespace Vorna
