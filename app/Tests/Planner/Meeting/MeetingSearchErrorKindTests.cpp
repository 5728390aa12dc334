/*
 * Checks how meetingSearchErrorKind sorts failures into the two kinds used here, needsReconnect
 * and generic. A table pairs each error, wrapped by Platform::Failure::of, with its expected kind,
 * and one loop runs the whole table. The errors come from the two Google error types and from a
 * plain std::runtime_error, which covers a failure of neither type.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"
#include "app/Sources/Planner/Meeting/MeetingSearchErrorKind.hpp"

namespace Vorna {
namespace {

TEST(MeetingSearchErrorKind, AsksToReconnectOnlyForRefusedCredentials) {
  using People = GooglePeopleError::Code;
  using Account = GoogleAccountError::Case;
  const auto reconnect = AttendeeSearchError::needsReconnect;
  const auto generic = AttendeeSearchError::generic;
  // The error's type counts as well as its code: accountNotFound gives generic from
  // GooglePeopleError but needsReconnect from GoogleAccountError. An expired token asks for a
  // reconnect, while an expired sync token does not.
  const std::vector<std::pair<Platform::Failure, AttendeeSearchError>> rows{
      {Platform::Failure::of(GooglePeopleError(People::missingScope)), reconnect},
      {Platform::Failure::of(GooglePeopleError(People::unauthorized)), reconnect},
      {Platform::Failure::of(GooglePeopleError::requestFailed(500)), generic},
      {Platform::Failure::of(GooglePeopleError(People::accountNotFound)), generic},
      {Platform::Failure::of(GooglePeopleError(People::invalidResponse)), generic},
      {Platform::Failure::of(GoogleAccountError(Account::accountNotFound)), reconnect},
      {Platform::Failure::of(GoogleAccountError(Account::authenticationFailed)), reconnect},
      {Platform::Failure::of(GoogleAccountError(Account::tokenExpired)), reconnect},
      {Platform::Failure::of(GoogleAccountError(Account::configurationError)), reconnect},
      {Platform::Failure::of(GoogleAccountError(Account::refreshTokenMissing)), reconnect},
      {Platform::Failure::of(GoogleAccountError::syncTokenExpired("c", "a@example.com")), generic},
      {Platform::Failure::of(GoogleAccountError(Account::calendarAccessDenied)), generic},
      {Platform::Failure::of(GoogleAccountError(Account::destinationCalendarNotFound)), generic},
      {Platform::Failure::of(GoogleAccountError(Account::insufficientCalendarAccess)), generic},
      {Platform::Failure::of(GoogleAccountError(Account::invalidEventTypeForMove)), generic},
      {Platform::Failure::of(std::runtime_error("network down")), generic},
  };
  for (const auto& [failure, kind] : rows) {
    // All rows share one assertion, so the trace is what tells which error failed.
    SCOPED_TRACE(failure.debugDescription());
    EXPECT_EQ(meetingSearchErrorKind(failure), kind);
  }
}

}  // namespace
}  // namespace Vorna
