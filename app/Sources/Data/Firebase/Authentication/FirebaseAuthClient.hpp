#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The authentication client, as far as the stores need it: who is signed in.
class FirebaseAuthClient {
 public:
  virtual ~FirebaseAuthClient() = default;

  // The signed-in user's id, or nothing when nobody is signed in or the id is empty. Never fails.
  [[nodiscard]] virtual Platform::Async<std::optional<std::string>> currentUserID() const = 0;

  // The live client: the user of the shared "authState" when it says a user is signed in.
  static std::shared_ptr<FirebaseAuthClient> live();
};

// The dependency key "firebaseAuthClient".
struct FirebaseAuthClientKey {
  using Value = std::shared_ptr<const FirebaseAuthClient>;
  static constexpr std::string_view name = "firebaseAuthClient";
  static Value liveValue() { return FirebaseAuthClient::live(); }
};

}  // namespace Vorna
