/*
 * Checks the sentence a user sees for a failed sign-in or sign-up, from two directions. The first
 * test builds errors from a code and a message of their own; the second starts from the raw answer
 * of the service, turns it into an error and asks for its sentence. Both compare whole strings, so
 * any change of wording has to be made here too.
 */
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
    // Six of the codes get a placeholder message, which must not come through: their sentence
    // depends on the code alone. For tooManyRequests and networkError the error already carries
    // the expected text.
    const AuthError error(c.code, c.code == AuthError::Code::tooManyRequests ? "Too many attempts; try again later."
                                  : c.code == AuthError::Code::networkError  ? "The network could not be reached."
                                                                             : "the service's own words");
    // A scoped enum has no stream output of its own, so a failure prints the code's number.
    EXPECT_EQ(authErrorMessage(error), c.message) << static_cast<int>(c.code);
  }
  // An error of another type has no code to look up, so its what() text is the result.
  EXPECT_EQ(authErrorMessage(std::runtime_error("The disk is full.")), "The disk is full.");
}

// The service's answers: a code that shares its number with another (MISSING_PASSWORD and
// INVALID_PASSWORD are both 17009) keeps its own sentence.
TEST(AuthErrorMessage, EveryServiceAnswerKeepsItsOwnSentence) {
  const struct {
    std::string_view answer;
    std::string message;
  } cases[] = {
      {"MISSING_PASSWORD", "Enter your password."},
      {"MISSING_EMAIL", "Enter your email address."},
      {"INVALID_PASSWORD", "The email and password do not match. Please try again."},
      {"INVALID_LOGIN_CREDENTIALS", "The email and password do not match. Please try again."},
      {"INVALID_EMAIL", "Invalid email address. Make sure to use a valid email."},
      {"EMAIL_EXISTS", "The email address is already in use by another account."},
      {"EMAIL_NOT_FOUND", "No account found with this email. Please sign up first."},
      {"USER_NOT_FOUND", "This account no longer exists."},
      {"WEAK_PASSWORD : Password should be at least 6 characters",
       "Your password is too weak. Please use a stronger password."},
      {"QUOTA_EXCEEDED", "Too many attempts. Try again later."},
  };
  for (const auto& c : cases) {
    // The answer may carry more than the bare code: "WEAK_PASSWORD : Password should be..." still
    // yields the weak password sentence, without the service's explanation after the colon.
    EXPECT_EQ(authErrorMessage(AuthError::fromServerMessage(c.answer)), c.message) << c.answer;
  }
}

}  // namespace
}  // namespace Vorna
