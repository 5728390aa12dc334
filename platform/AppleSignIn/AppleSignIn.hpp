#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform::AppleSignIn {

// The third-party identity sheet some accounts were made with. This desktop has no system sheet
// for it, and its web flow needs an HTTPS redirect on a registered domain and a server this
// program does not run: every request ends with NotAvailable, before anything is shown or sent.
class NotAvailable : public std::runtime_error {
 public:
  static constexpr std::string_view message = "Sign in with Apple is not available on Linux.";
  NotAvailable() : std::runtime_error(std::string(message)) {}
};

// The identifier of the provider in an account's list of linked providers.
inline constexpr std::string_view providerID = "apple.com";

// Whether a sign-in sheet can be shown here: never on this desktop.
bool isAvailable();

// Asks for a fresh credential; always throws NotAvailable here.
[[noreturn]] void requestCredential();

}  // namespace Platform::AppleSignIn
