#include "app/Sources/Utils/AuthErrorMessage.hpp"

#include <string_view>

#include "platform/Cloud/AuthError.hpp"

namespace Vorna {

namespace {

// The screens' own sentence for a code, and the one answer of the service it words; the service's
// other answers of that code keep the identity client's sentence.
struct Sentence {
  int code;
  std::string_view serviceCode;
  std::string_view text;
};

constexpr Sentence sentences[] = {
    {17007, "EMAIL_EXISTS", "The email address is already in use by another account."},
    {17008, "INVALID_EMAIL", "Invalid email address. Make sure to use a valid email."},
    {17004, "INVALID_LOGIN_CREDENTIALS", "The email and password do not match. Please try again."},
    {17009, "INVALID_PASSWORD", "The email and password do not match. Please try again."},
    {17011, "EMAIL_NOT_FOUND", "No account found with this email. Please sign up first."},
    {17026, "WEAK_PASSWORD", "Your password is too weak. Please use a stronger password."},
};

}  // namespace

std::string authErrorMessage(const std::exception& error) {
  const auto* identity = dynamic_cast<const Platform::Cloud::AuthError*>(&error);
  if (identity == nullptr) return error.what();
  const std::string& answered = identity->serviceCode();
  for (const auto& sentence : sentences) {
    if (sentence.code == identity->numericCode() && (answered.empty() || answered == sentence.serviceCode)) {
      return std::string(sentence.text);
    }
  }
  return identity->description();
}

}  // namespace Vorna
