#include "platform/Cloud/AuthError.hpp"

#include <utility>

#include "platform/Base/Format.hpp"
#include "platform/Base/Json.hpp"

namespace Platform::Cloud {
namespace {

struct KnownMessage {
  std::string_view message;
  AuthError::Code code;
  std::string_view description;
};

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
};

constexpr std::string_view sessionEndedMessages[] = {"TOKEN_EXPIRED", "USER_NOT_FOUND", "INVALID_REFRESH_TOKEN",
                                                     "USER_DISABLED"};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

AuthError::AuthError(Code code, std::string description)
    : std::runtime_error(description), code_(code), description_(std::move(description)) {}

AuthError AuthError::unreachable() {
  return AuthError(Code::networkError, "The account service could not be reached. Check your connection.");
}

AuthError AuthError::fromServerMessage(std::string_view message, bool onRefresh) {
  // The service may add a detail after a colon: "WEAK_PASSWORD : Password should be …".
  const auto colon = message.find(':');
  const std::string_view name = trimmed(message.substr(0, colon));
  const std::string_view detail = colon == std::string_view::npos ? std::string_view() : trimmed(message.substr(colon + 1));
  if (onRefresh) {
    for (const auto ended : sessionEndedMessages) {
      if (name == ended) return AuthError(Code::sessionEnded, "Your session has ended. Sign in again.");
    }
  }
  for (const auto& known : knownMessages) {
    if (name != known.message) continue;
    if (known.code == Code::weakPassword && !detail.empty()) return AuthError(known.code, std::string(detail));
    return AuthError(known.code, std::string(known.description));
  }
  const std::string_view shown = trimmed(message);
  return AuthError(Code::internalError, shown.empty() ? "The account service failed." : std::string(shown));
}

AuthError AuthError::malformedReply() {
  return AuthError(Code::internalError, "The account service answered in a form this program does not read.");
}

AuthError AuthError::fromErrorReply(std::string_view body, int status, bool onRefresh) {
  const Json json = Json::parse(body, nullptr, false);
  if (json.is_object()) {
    const auto error = json.find("error");
    if (error != json.end() && error->is_object()) {
      const auto message = error->find("message");
      if (message != error->end() && message->is_string() && !message->get_ref<const std::string&>().empty()) {
        return fromServerMessage(message->get_ref<const std::string&>(), onRefresh);
      }
    }
  }
  return AuthError(Code::internalError, fmt::format("The account service failed (status {}).", status));
}

}  // namespace Platform::Cloud
