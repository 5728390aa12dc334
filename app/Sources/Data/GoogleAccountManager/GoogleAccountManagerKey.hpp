#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class GoogleAccountManager;

// One manager for the process; a fresh one per read in tests.
struct GoogleAccountManagerKey {
  using Value = std::shared_ptr<GoogleAccountManager>;
  static constexpr std::string_view name = "googleAccountManager";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
