/*
 * Turns the account service's error replies into an AuthError with a code for the program and a
 * sentence for the user. A reply body is searched for its error message, whose leading name is
 * looked up in a table. Failures of a token refresh are checked against a separate list first,
 * because there the same name can mean that the session is over. What matches nothing still yields
 * a readable internalError, so malformed or unknown input does not escape as a parsing exception.
 */
#include "platform/Cloud/AuthError.hpp"

#include <algorithm>
#include <utility>

#include "platform/Base/Format.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform::Cloud {
namespace {

// One row: the service's name for an error, the code callers branch on, and the sentence shown to
// the user.
struct KnownMessage {
  std::string_view message;
  AuthError::Code code;
  std::string_view description;
};

// Names are compared whole and case-sensitively, and none occurs twice, so the order of the rows
// does not matter.
constexpr KnownMessage knownMessages[] = {
    {"EMAIL_EXISTS", AuthError::Code::emailAlreadyInUse, "The email address is already in use by another account."},
    {"INVALID_EMAIL", AuthError::Code::invalidEmail, "The email address is badly formatted."},
    {"INVALID_PASSWORD", AuthError::Code::wrongPassword, "The password is invalid."},
    {"EMAIL_NOT_FOUND", AuthError::Code::userNotFound, "There is no account with this email address."},
    {"WEAK_PASSWORD", AuthError::Code::weakPassword, "The password is too weak."},
    {"INVALID_LOGIN_CREDENTIALS", AuthError::Code::invalidCredential, "The email or password is incorrect."},
    {"USER_DISABLED", AuthError::Code::userDisabled, "This account has been disabled."},
    {"TOO_MANY_ATTEMPTS_TRY_LATER", AuthError::Code::tooManyRequests, "Too many attempts. Try again later."},
    {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", AuthError::Code::requiresRecentLogin,
     "This action needs a recent sign-in. Sign in again."},
    {"OPERATION_NOT_ALLOWED", AuthError::Code::internalError,
     "Signing in with an email and a password is turned off for this account service."},
    {"PASSWORD_LOGIN_DISABLED", AuthError::Code::internalError,
     "Signing in with an email and a password is turned off for this account service."},
    {"ADMIN_ONLY_OPERATION", AuthError::Code::internalError,
     "This account service does not let this program create accounts."},
    {"MISSING_PASSWORD", AuthError::Code::wrongPassword, "Enter your password."},
    {"MISSING_EMAIL", AuthError::Code::invalidEmail, "Enter your email address."},
    {"INVALID_ID_TOKEN", AuthError::Code::sessionEnded, "Your session has ended. Sign in again."},
    {"TOKEN_EXPIRED", AuthError::Code::sessionEnded, "Your session has ended. Sign in again."},
    {"INVALID_REFRESH_TOKEN", AuthError::Code::internalError, "Your session could not be renewed. Sign in again."},
    {"MISSING_REFRESH_TOKEN", AuthError::Code::internalError, "Your session could not be renewed. Sign in again."},
    {"INVALID_GRANT_TYPE", AuthError::Code::internalError, "Your session could not be renewed. Sign in again."},
    {"USER_NOT_FOUND", AuthError::Code::userNotFound, "This account no longer exists."},
    {"EXPIRED_OOB_CODE", AuthError::Code::internalError, "This link has expired. Ask for a new one."},
    {"INVALID_OOB_CODE", AuthError::Code::internalError, "This link is no longer valid. Ask for a new one."},
    {"QUOTA_EXCEEDED", AuthError::Code::tooManyRequests, "Too many attempts. Try again later."},
    {"RESET_PASSWORD_EXCEED_LIMIT", AuthError::Code::tooManyRequests, "Too many attempts. Try again later."},
    {"INVALID_API_KEY", AuthError::Code::internalError,
     "The account service does not accept this program's key. Check the cloud settings."},
    {"PROJECT_NOT_FOUND", AuthError::Code::internalError,
     "The account service does not know this program's project. Check the cloud settings."},
};

// Consulted only for a refresh, ahead of the table. USER_DISABLED, for example, is userDisabled on
// a sign-in but sessionEnded here, which makes the client drop its session.
constexpr std::string_view sessionEndedMessages[] = {"TOKEN_EXPIRED", "USER_NOT_FOUND", "INVALID_REFRESH_TOKEN",
                                                     "USER_DISABLED"};

// "OPERATION_NOT_ALLOWED": capitals, digits and underscores only.
bool isServiceCode(std::string_view name) {
  // True for an empty name as well, so the caller deals with that case first.
  return std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

const Logger& errorLog() {
  static const Logger instance("AuthError");
  return instance;
}

// Strips spaces and tabs, not line breaks. The result points into the caller's text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// The base class is built first and copies the description; only then is the string moved into the
// member.
AuthError::AuthError(Code code, std::string description, std::string serviceCode)
    : std::runtime_error(description), code_(code), description_(std::move(description)), serviceCode_(std::move(serviceCode)) {}

AuthError AuthError::unreachable() {
  return AuthError(Code::networkError, "The account service could not be reached. Check your connection.");
}

// Tries the refresh list, then the table, then falls back on the form of the message.
AuthError AuthError::fromServerMessage(std::string_view message, bool onRefresh) {
  // The service may add a detail after a colon: "WEAK_PASSWORD : Password should be …".
  const auto colon = message.find(':');
  // Without a colon the position is npos and the name is the whole message. "WEAK_PASSWORD : Too
  // short" gives the name "WEAK_PASSWORD" and the detail "Too short"; trimming removes the space
  // that would spoil the comparison.
  const std::string_view name = trimmed(message.substr(0, colon));
  const std::string_view detail = colon == std::string_view::npos ? std::string_view() : trimmed(message.substr(colon + 1));
  // Returns before the log line below, so an ended session is not logged here.
  if (onRefresh) {
    for (const auto ended : sessionEndedMessages) {
      if (name == ended) return AuthError(Code::sessionEnded, "Your session has ended. Sign in again.");
    }
  }
  // The service's own code goes to the log only; the user reads a sentence.
  if (!name.empty()) errorLog().notice("The account service answered {}", pub(std::string(trimmed(message))));
  for (const auto& known : knownMessages) {
    if (name != known.message) continue;
    // Only a weak password shows the service's own detail, as it can say what the password lacks.
    // Without a detail, and for the other codes, the table's sentence is used.
    const std::string detailed = known.code == Code::weakPassword && !detail.empty() ? std::string(detail)
                                                                                      : std::string(known.description);
    return AuthError(known.code, detailed, std::string(known.message));
  }
  // The message was empty or blank, or began with a colon.
  if (name.empty()) return AuthError(Code::internalError, "The account service failed.");
  // A code of the service's own that is not in the table is no sentence; a sentence stays.
  if (isServiceCode(name)) {
    // An unlisted name such as "SOME_NEW_CODE" gets this general sentence instead of being shown
    // to the user.
    return AuthError(Code::internalError, "The account service refused the request. Try again later.");
  }
  // Keeps the whole message and not just `name`, so a sentence containing a colon is not cut
  // short.
  return AuthError(Code::internalError, std::string(trimmed(message)));
}

AuthError AuthError::malformedReply() {
  return AuthError(Code::internalError, "The account service answered in a form this program does not read.");
}

// Expects {"error": {"message": "..."}} and checks the type at each level before going deeper,
// since a proxy or a failing server may answer with something else.
AuthError AuthError::fromErrorReply(std::string_view body, int status, bool onRefresh) {
  // With exceptions turned off, a body that is not JSON gives a discarded value, which is not an
  // object and so falls through to the status message.
  const Json json = Json::parse(body, nullptr, false);
  if (json.is_object()) {
    const auto error = json.find("error");
    if (error != json.end() && error->is_object()) {
      const auto message = error->find("message");
      // The string check must come before get_ref, which throws on another type. An empty message
      // counts as missing.
      if (message != error->end() && message->is_string() && !message->get_ref<const std::string&>().empty()) {
        return fromServerMessage(message->get_ref<const std::string&>(), onRefresh);
      }
    }
  }
  // The status is all that is known here: a 502 with an HTML page reads "The account service
  // failed (status 502)."
  return AuthError(Code::internalError, fmt::format("The account service failed (status {}).", status));
}

}  // namespace Platform::Cloud
