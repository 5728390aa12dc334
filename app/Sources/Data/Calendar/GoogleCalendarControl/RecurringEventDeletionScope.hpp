#pragma once

namespace Vorna {

// Which occurrences of a repeating Google event a deletion takes: the one chosen, the whole
// series, or the one chosen and every later one.
enum class RecurringEventDeletionScope { thisInstanceOnly, allEvents, thisAndFollowing };

}  // namespace Vorna
