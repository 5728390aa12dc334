/*
 * Wraps the Secret Service keychain in a FolderKeychain on the data directory for live use, and
 * gives tests a new, separate in-memory store on each call.
 */
#include "platform/Keychain/KeychainKey.hpp"

#include "platform/Base/AppPaths.hpp"
#include "platform/Keychain/FolderKeychain.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/SecretServiceKeychain.hpp"

namespace Platform {

KeychainKey::Value KeychainKey::liveValue() {
  return std::make_shared<FolderKeychain>(std::make_shared<SecretServiceKeychain>(), AppPaths::dataDirectory());
}

KeychainKey::Value KeychainKey::testValue() { return std::make_shared<InMemoryKeychain>(); }

}  // namespace Platform
