#include "app/Sources/Utils/AuthErrorMessage.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/Cloud/AuthError.hpp"

namespace Vorna {
namespace {

using Platform::Cloud::AuthError;

TEST(AuthErrorMessage, TheListedCodesHaveTheirTextsAndEveryOtherErrorItsOwn) {
  const struct {
    AuthError::Code code;
    std::string message;
  } cases[] = {
      {AuthError::Code::emailAlreadyInUse, "The email address is already in use by another account."},
      {AuthError::Code::invalidEmail, "Invalid email address. Make sure to use a valid email."},
      {AuthError::Code::wrongPassword, "The email and password do not match. Please try again."},
      {AuthError::Code::invalidCredential, "The email and password do not match. Please try again."},
      {AuthError::Code::userNotFound, "No account found with this email. Please sign up first."},
      {AuthError::Code::weakPassword, "Your password is too weak. Please use a stronger password."},
      {AuthError::Code::tooManyRequests, "Too many attempts; try again later."},
      {AuthError::Code::networkError, "The network could not be reached."},
  };
  for (const auto& c : cases) {
    const AuthError error(c.code, c.code == AuthError::Code::tooManyRequests ? "Too many attempts; try again later."
                                  : c.code == AuthError::Code::networkError  ? "The network could not be reached."
                                                                             : "the service's own words");
    EXPECT_EQ(authErrorMessage(error), c.message) << static_cast<int>(c.code);
  }
  EXPECT_EQ(authErrorMessage(std::runtime_error("The disk is full.")), "The disk is full.");
}

}  // namespace
}  // namespace Vorna
