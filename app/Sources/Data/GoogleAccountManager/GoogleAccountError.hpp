#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Vorna {

// The errors of the Google account manager. The description is for the log; callers choose their
// own wording for the user.
class GoogleAccountError : public std::runtime_error {
 public:
  enum class Case {
    syncTokenExpired,  // carries the calendar and the account
    accountNotFound,
    authenticationFailed,
    tokenExpired,
    calendarAccessDenied,
    configurationError,  // Google sign-in is not set up in this copy of the program
    refreshTokenMissing,
    destinationCalendarNotFound,
    insufficientCalendarAccess,
    invalidEventTypeForMove,
  };

  explicit GoogleAccountError(Case errorCase);
  static GoogleAccountError syncTokenExpired(std::string calendarID, std::string email);

  Case errorCase() const { return case_; }
  const std::string& calendarID() const { return calendarID_; }
  const std::string& email() const { return email_; }
  // The case's name ("accountNotFound").
  static std::string_view name(Case errorCase);

 private:
  Case case_;
  std::string calendarID_;
  std::string email_;
};

}  // namespace Vorna
