/*
 * Builds the account errors, whose text is a fixed prefix and the case's name, as in "Google
 * account error: tokenExpired".
 */
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"

#include <utility>

namespace Vorna {

GoogleAccountError::GoogleAccountError(Case errorCase)
    : std::runtime_error("Google account error: " + std::string(name(errorCase))), case_(errorCase) {}

// The calendar and e-mail stay out of the error text and are read through their accessors; the
// plain constructor leaves both empty, even for this case.
GoogleAccountError GoogleAccountError::syncTokenExpired(std::string calendarID, std::string email) {
  GoogleAccountError error(Case::syncTokenExpired);
  error.calendarID_ = std::move(calendarID);
  error.email_ = std::move(email);
  return error;
}

std::string_view GoogleAccountError::name(Case errorCase) {
  switch (errorCase) {
    case Case::syncTokenExpired: return "syncTokenExpired";
    case Case::accountNotFound: return "accountNotFound";
    case Case::authenticationFailed: return "authenticationFailed";
    case Case::tokenExpired: return "tokenExpired";
    case Case::calendarAccessDenied: return "calendarAccessDenied";
    case Case::configurationError: return "configurationError";
    case Case::refreshTokenMissing: return "refreshTokenMissing";
    case Case::destinationCalendarNotFound: return "destinationCalendarNotFound";
    case Case::insufficientCalendarAccess: return "insufficientCalendarAccess";
    // Leaves the switch for the return below, which also covers a value outside the enum. Having
    // no default lets compilers warn about an unnamed new case.
    case Case::invalidEventTypeForMove: break;
  }
  return "invalidEventTypeForMove";
}

}  // namespace Vorna
