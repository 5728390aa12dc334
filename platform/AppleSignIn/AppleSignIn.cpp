/*
 * Reports that Apple sign-in cannot be used and refuses requests.
 */
#include "platform/AppleSignIn/AppleSignIn.hpp"

namespace Platform::AppleSignIn {

bool isAvailable() { return false; }

void requestCredential() { throw NotAvailable(); }

}  // namespace Platform::AppleSignIn
