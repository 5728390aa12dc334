#include "platform/Keychain/KeychainKey.hpp"

#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/SecretServiceKeychain.hpp"

namespace Platform {

KeychainKey::Value KeychainKey::liveValue() { return std::make_shared<SecretServiceKeychain>(); }

KeychainKey::Value KeychainKey::testValue() { return std::make_shared<InMemoryKeychain>(); }

}  // namespace Platform
