#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform::Cloud {

// Every way an identity call fails, with the numeric code the account screens read and a
// description fit to show.
class AuthError : public std::runtime_error {
 public:
  enum class Code : int {
    invalidCredential = 17004,    // INVALID_LOGIN_CREDENTIALS
    userDisabled = 17005,
    emailAlreadyInUse = 17007,
    invalidEmail = 17008,
    wrongPassword = 17009,
    tooManyRequests = 17010,
    userNotFound = 17011,
    requiresRecentLogin = 17014,
    networkError = 17020,
    sessionEnded = 17021,         // the refresh token no longer counts
    userMismatch = 17024,         // a re-authentication signed in as someone else
    weakPassword = 17026,
    notSignedIn = 17067,
    keychainError = 17995,        // the session could not be removed from the keyring
    internalError = 17999,        // anything else the service answered
  };

  AuthError(Code code, std::string description, std::string serviceCode = {});

  Code code() const { return code_; }
  // The service's own name for the failure ("MISSING_PASSWORD"), for the errors it answered with
  // one; several share a code (MISSING_PASSWORD and INVALID_PASSWORD are both wrongPassword).
  const std::string& serviceCode() const { return serviceCode_; }
  int numericCode() const { return static_cast<int>(code_); }
  const std::string& description() const { return description_; }

  // The error of a service's message ("EMAIL_EXISTS", "WEAK_PASSWORD : Password should be …");
  // `onRefresh` maps the token service's own refusals to sessionEnded.
  static AuthError fromServerMessage(std::string_view message, bool onRefresh = false);
  // The error of a service's error reply ({"error":{"message"}}); a body without a message gives
  // internalError naming the status.
  static AuthError fromErrorReply(std::string_view body, int status, bool onRefresh = false);
  static AuthError unreachable();
  // A reply this program cannot read.
  static AuthError malformedReply();

 private:
  Code code_;
  std::string description_;
  std::string serviceCode_;
};

}  // namespace Platform::Cloud
