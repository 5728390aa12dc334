#pragma once

#include <memory>
#include <optional>
#include <stdexcept>

#include "app/Sources/Data/Firebase/FirestoreClients/PremiumUsage.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The failure of the usage client: nobody is signed in ("User ID is nil or empty").
class UsageFirestoreClientError : public std::runtime_error {
 public:
  UsageFirestoreClientError() : std::runtime_error("User ID is nil or empty") {}
};

// The user's assistant token counter (collection "usage", the document id the user id), mirrored
// into the shared "premiumUsage". Needs a signed-in user, not cloud sync.
class UsageFirestoreClient {
 public:
  virtual ~UsageFirestoreClient() = default;

  // Follows the user's usage document into "premiumUsage". Nothing when nobody is signed in.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const = 0;
  // Reads the counter, starts it afresh when its last reset lies in another calendar month, and
  // publishes it; (0, now) without a document, creating none. Throws UsageFirestoreClientError
  // with nobody signed in, and the read's and decoding's errors.
  [[nodiscard]] virtual Platform::Async<PremiumUsage> syncUsage() const = 0;
  // Writes (0, now) as the whole document and publishes it. Throws UsageFirestoreClientError with
  // nobody signed in and an encoding error.
  [[nodiscard]] virtual Platform::Async<void> resetUsage() const = 0;

  static std::shared_ptr<UsageFirestoreClient> live();
};

}  // namespace Vorna
