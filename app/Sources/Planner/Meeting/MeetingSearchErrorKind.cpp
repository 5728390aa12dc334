/*
 * Sorts a failed people search by the type of error the failure carries: first a Google People
 * error, then a Google account error. A failure of neither type is generic.
 */
#include "app/Sources/Planner/Meeting/MeetingSearchErrorKind.hpp"

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"

namespace Vorna {

AttendeeSearchError meetingSearchErrorKind(const Platform::Failure& failure) {
  if (const auto* people = failure.as<GooglePeopleError>()) {
    using Code = GooglePeopleError::Code;
    return people->code() == Code::missingScope || people->code() == Code::unauthorized
               ? AttendeeSearchError::needsReconnect
               : AttendeeSearchError::generic;
  }
  if (const auto* account = failure.as<GoogleAccountError>()) {
    using Case = GoogleAccountError::Case;
    switch (account->errorCase()) {
      case Case::accountNotFound:
      case Case::authenticationFailed:
      case Case::tokenExpired:
      case Case::configurationError:
      case Case::refreshTokenMissing:
        return AttendeeSearchError::needsReconnect;
      // Account errors not listed above stay generic, so a newly added case offers no reconnect
      // until it is listed here.
      default:
        return AttendeeSearchError::generic;
    }
  }
  return AttendeeSearchError::generic;
}

}  // namespace Vorna
