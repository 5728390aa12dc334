/*
 * Maps each deletion scope and dialog mode to its fixed title, icon name and catalogue keys. The
 * views returned point to string literals, so they stay valid for the whole run, while the two
 * full keys are built as new strings from keyPart and modeWord.
 */
#include "app/Sources/Components/RecurringDeletionOption.hpp"

namespace Vorna {

namespace {
std::string_view modeWord(RecurringScopeMode mode) { return mode == RecurringScopeMode::delete_ ? "delete" : "edit"; }
}  // namespace

std::string_view title(RecurringDeletionOption option) {
  switch (option) {
    case RecurringDeletionOption::thisEvent: return "This event";
    case RecurringDeletionOption::thisAndFollowing: return "This and following events";
    case RecurringDeletionOption::allEvents: return "All events";
  }
  // Reached only by a value outside the enumeration, since the switch handles all three options.
  return "This event";
}

std::string_view icon(RecurringDeletionOption option) {
  switch (option) {
    case RecurringDeletionOption::thisEvent: return "calendar";
    case RecurringDeletionOption::thisAndFollowing: return "calendar.badge.clock";
    case RecurringDeletionOption::allEvents: return "calendar.badge.exclamationmark";
  }
  return "calendar";
}

std::string_view keyPart(RecurringDeletionOption option) {
  switch (option) {
    case RecurringDeletionOption::thisEvent: return "this_event";
    case RecurringDeletionOption::thisAndFollowing: return "this_and_following";
    case RecurringDeletionOption::allEvents: return "all_events";
  }
  return "this_event";
}

std::string descriptionKey(RecurringDeletionOption option, RecurringScopeMode mode) {
  // For thisAndFollowing and delete_ this gives
  // "recurring_event.scope.this_and_following.delete_description". Changing a key part or mode
  // word changes the catalogue key looked up.
  return "recurring_event.scope." + std::string(keyPart(option)) + "." + std::string(modeWord(mode)) + "_description";
}

std::string headerKey(RecurringScopeMode mode) { return "recurring_event.scope." + std::string(modeWord(mode)) + "_header"; }

}  // namespace Vorna
