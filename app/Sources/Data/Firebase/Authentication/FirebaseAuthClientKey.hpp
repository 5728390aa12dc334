/*
 * Declares the dependency key through which the account client is looked up, shared as a pointer
 * to const.
 */
#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class FirebaseAuthClient;

// The dependency key "firebaseAuthClient".
struct FirebaseAuthClientKey {
  using Value = std::shared_ptr<const FirebaseAuthClient>;
  static constexpr std::string_view name = "firebaseAuthClient";
  static Value liveValue();
};

}  // namespace Vorna
