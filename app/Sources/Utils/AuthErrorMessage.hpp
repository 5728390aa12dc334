#pragma once

#include <exception>
#include <string>

namespace Vorna {

// What the account screens say about a failed sign-up or sign-in, chosen by the identity error's
// code; any other error (or code) gives the error's own description. A wrong password and an
// unknown address answered alike by the service (17004) read as a wrong password.
std::string authErrorMessage(const std::exception& error);

}  // namespace Vorna
