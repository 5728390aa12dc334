#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class AuthStateManager;

// The dependency key "authStateManager": live, one manager for the whole run; in tests a new one
// on each access.
struct AuthStateManagerKey {
  using Value = std::shared_ptr<AuthStateManager>;
  static constexpr std::string_view name = "authStateManager";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
