#pragma once

// Which occurrences of a repeating calendar event an edit or a deletion applies to, and what the
// scope dialog says of each, by whether it deletes or edits.

#include <string>
#include <string_view>

#include "app/Sources/Components/RecurringScopeMode.hpp"

namespace Vorna {

enum class RecurringDeletionOption { thisEvent, thisAndFollowing, allEvents };

inline constexpr RecurringDeletionOption allRecurringDeletionOptions[] = {
    RecurringDeletionOption::thisEvent, RecurringDeletionOption::thisAndFollowing, RecurringDeletionOption::allEvents};

// "This event", "This and following events", "All events".
std::string_view title(RecurringDeletionOption option);
// "calendar", "calendar.badge.clock", "calendar.badge.exclamationmark".
std::string_view icon(RecurringDeletionOption option);
// "this_event", "this_and_following", "all_events".
std::string_view keyPart(RecurringDeletionOption option);
// "recurring_event.scope.<key part>.<delete|edit>_description".
std::string descriptionKey(RecurringDeletionOption option, RecurringScopeMode mode);
// "recurring_event.scope.<delete|edit>_header".
std::string headerKey(RecurringScopeMode mode);

}  // namespace Vorna
