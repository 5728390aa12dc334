#pragma once

#include <optional>
#include <string>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform::Cloud {

// What a client of a signed-in service needs of the identity client: the user's ID token for a
// request, and who is signed in. A service that answers "unauthenticated" asks once more with
// forceRefresh and retries once.
class TokenProvider {
 public:
  virtual ~TokenProvider() = default;

  // The current ID token; refreshed first when it expires within five minutes or when
  // `forceRefresh`. Refreshes are shared: callers that ask while one runs await the same one.
  // Throws AuthError: notSignedIn without a session, sessionEnded when the service ended it (the
  // session is then signed out), networkError when the token service cannot be reached.
  [[nodiscard]] virtual Async<std::string> idToken(bool forceRefresh = false) = 0;

  // The signed-in user's id, from memory; nothing when signed out.
  virtual std::optional<std::string> currentUID() const = 0;
};

}  // namespace Platform::Cloud
