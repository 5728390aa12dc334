#pragma once

#include <exception>
#include <string>

namespace Vorna {

// What the account screens say about a failed sign-up or sign-in, chosen by the identity error's
// code and the service's answer; any other error, code or answer gives the error's own
// description, so every answer keeps its own sentence (MISSING_PASSWORD shares 17009 with
// INVALID_PASSWORD and reads "Enter your password."). A wrong password and an unknown address
// answered alike by the service (17004) read as a wrong password.
std::string authErrorMessage(const std::exception& error);

}  // namespace Vorna
