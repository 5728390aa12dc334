/*
 * Gives each kind of failure a fixed sentence and builds exception messages from it. Both
 * constructors go through describe, so what() starts with the kind's sentence, followed by the
 * status or the transport error's own text when there is one.
 */
#include "platform/OAuth/OAuthError.hpp"

#include "platform/Base/Format.hpp"

namespace Platform {
namespace {

// Status 0 means there is none: invalidGrant with 400 ends in "(status 400)", while cancelled with
// 0 gives its bare sentence.
std::string message(OAuthError::Kind kind, int status) {
  if (status != 0) return fmt::format("{} (status {})", describe(kind), status);
  return std::string(describe(kind));
}

}  // namespace

// The base class is initialised before the members, so the message is made from the parameters and
// not from kind_ or status_.
OAuthError::OAuthError(Kind kind, int status) : std::runtime_error(message(kind, status)), kind_(kind), status_(status) {}

// HttpError's message names the method and the address with secrets redacted, never a header or a body.
OAuthError::OAuthError(const HttpError& networkError)
    : std::runtime_error(fmt::format("{}: {}", describe(Kind::network), networkError.what())),
      kind_(Kind::network),
      networkError_(networkError) {}

std::string_view describe(OAuthError::Kind kind) {
  // Without a default label, compilers can warn when a new kind has no sentence.
  switch (kind) {
    case OAuthError::Kind::browserUnavailable: return "No web browser could be opened for the Google sign-in";
    case OAuthError::Kind::accessDenied: return "The Google sign-in was denied";
    case OAuthError::Kind::authorizationFailed: return "Google did not complete the sign-in";
    case OAuthError::Kind::randomUnavailable: return "No secure random bytes were available for the Google sign-in";
    case OAuthError::Kind::cancelled: return "The Google sign-in was cancelled";
    case OAuthError::Kind::timedOut: return "The Google sign-in timed out";
    case OAuthError::Kind::invalidGrant: return "Google refused the sign-in; sign in again";
    case OAuthError::Kind::clientRejected: return "Google refused this program's client id or secret";
    case OAuthError::Kind::tokenEndpointFailed: return "Google's token service failed";
    case OAuthError::Kind::invalidResponse: return "Google's token service sent a reply that could not be read";
    case OAuthError::Kind::network: return "Google's token service could not be reached";
    case OAuthError::Kind::noRefreshToken: return "The Google account holds no refresh token; sign in again";
    case OAuthError::Kind::invalidState: return "The stored Google sign-in could not be read";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "The Google sign-in failed";
}

}  // namespace Platform
