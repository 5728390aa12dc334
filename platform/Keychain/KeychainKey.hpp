#pragma once

#include <memory>
#include <string_view>

#include "platform/Keychain/KeychainStore.hpp"

namespace Platform {

// `keychain`: live, the Secret Service with the data folder's own items (FolderKeychain); in tests an
// empty in-memory keychain, fresh per test base.
struct KeychainKey {
  using Value = std::shared_ptr<KeychainStore>;
  static constexpr std::string_view name = "keychain";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Platform
