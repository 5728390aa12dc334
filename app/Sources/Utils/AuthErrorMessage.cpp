#include "app/Sources/Utils/AuthErrorMessage.hpp"

#include "platform/Cloud/AuthError.hpp"

namespace Vorna {

std::string authErrorMessage(const std::exception& error) {
  const auto* identity = dynamic_cast<const Platform::Cloud::AuthError*>(&error);
  if (identity == nullptr) return error.what();
  switch (identity->numericCode()) {
    case 17007: return "The email address is already in use by another account.";
    case 17008: return "Invalid email address. Make sure to use a valid email.";
    case 17004:
    case 17009: return "The email and password do not match. Please try again.";
    case 17011: return "No account found with this email. Please sign up first.";
    case 17026: return "Your password is too weak. Please use a stronger password.";
    default: return identity->description();
  }
}

}  // namespace Vorna
