/*
 * Gives each Google calendar error case its two texts: the sentence the exception carries as
 * what(), and the bare case name. Both switches go without a default, so a compiler that warns
 * about unhandled enum values can point at a new case that has no text yet.
 */
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"

#include <string>

namespace Vorna {

namespace {

std::string describe(GoogleCalendarError::Case errorCase) {
  switch (errorCase) {
    case GoogleCalendarError::Case::failedToFetchEvents:
      return "The Google Calendar events could not be fetched.";
    case GoogleCalendarError::Case::failedToUpdateEvent:
      return "The Google Calendar event could not be updated.";
    case GoogleCalendarError::Case::noAccountsAvailable:
      return "No Google account is connected.";
    case GoogleCalendarError::Case::failedToDeleteEvent:
      return "The Google Calendar event could not be deleted.";
    case GoogleCalendarError::Case::noAccountEmailInEvent:
      return "The event names no Google account.";
    // Leaves the switch for the return below, so every path yields a string; a value outside the
    // enum would get that text too.
    case GoogleCalendarError::Case::invalidRecurrenceRule:
      break;
  }
  return "The repeat rule is not one the calendar can keep.";
}

}  // namespace

GoogleCalendarError::GoogleCalendarError(Case errorCase) : std::runtime_error(describe(errorCase)), case_(errorCase) {}

// The view points at string literals, so it stays valid for the whole program.
std::string_view GoogleCalendarError::name(Case errorCase) {
  switch (errorCase) {
    case Case::failedToFetchEvents:
      return "failedToFetchEvents";
    case Case::failedToUpdateEvent:
      return "failedToUpdateEvent";
    case Case::noAccountsAvailable:
      return "noAccountsAvailable";
    case Case::failedToDeleteEvent:
      return "failedToDeleteEvent";
    case Case::noAccountEmailInEvent:
      return "noAccountEmailInEvent";
    case Case::invalidRecurrenceRule:
      break;
  }
  return "invalidRecurrenceRule";
}

}  // namespace Vorna
