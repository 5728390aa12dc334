#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainError.hpp"
#include "platform/Keychain/SecretServiceKeychain.hpp"
#include "platform/Tests/Keychain/PrivateSecretService.hpp"

using Platform::InMemoryKeychain;
using Platform::KeychainError;
using Platform::KeychainStore;

namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

KeychainError::Kind errorKind(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const KeychainError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "no KeychainError";
  return KeychainError::Kind::failed;
}

// What every keychain does, whichever store is behind it.
void checkStoreContract(KeychainStore& store) {
  EXPECT_EQ(store.read("vorna-contract-missing"), std::nullopt);
  store.remove("vorna-contract-missing");  // nothing there: no error

  store.write("vorna-contract", bytes("first"));
  EXPECT_EQ(store.read("vorna-contract"), bytes("first"));
  store.write("vorna-contract", bytes("second"));
  EXPECT_EQ(store.read("vorna-contract"), bytes("second"));

  // Bytes that are not UTF-8 come back as they were written.
  const std::vector<std::uint8_t> raw{0xff, 0x00, 0xc3, 0x28};
  store.write("vorna-contract-raw", raw);
  EXPECT_EQ(store.read("vorna-contract-raw"), raw);

  // Names are exact: a prefix or another case is another item.
  EXPECT_EQ(store.read("vorna-contrac"), std::nullopt);
  EXPECT_EQ(store.read("Vorna-contract"), std::nullopt);

  store.remove("vorna-contract");
  EXPECT_EQ(store.read("vorna-contract"), std::nullopt);
  EXPECT_EQ(store.read("vorna-contract-raw"), raw);
  store.remove("vorna-contract-raw");
}

}  // namespace

// Declared first: it must see the process before any connection to a bus was made.
TEST(SecretServiceKeychain, withoutAReachableServiceEveryOperationFailsAsUnavailable) {
  const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorna-no-bus", 1);
  Platform::SecretServiceKeychain keychain;
  EXPECT_EQ(errorKind([&] { (void)keychain.read("x"); }), KeychainError::Kind::unavailable);
  EXPECT_EQ(errorKind([&] { keychain.write("x", bytes("secret")); }), KeychainError::Kind::unavailable);
  EXPECT_EQ(errorKind([&] { keychain.remove("x"); }), KeychainError::Kind::unavailable);
  if (saved) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

TEST(SecretServiceKeychain, storesReplacesAndRemovesItemsOnARealSecretService) {
  PrivateSecretService service;
  if (!service.unavailableReason().empty()) GTEST_SKIP() << "no Secret Service for the test: " << service.unavailableReason();
  Platform::SecretServiceKeychain keychain;
  checkStoreContract(keychain);

  // A locked keyring is told apart from a missing item, for reads and writes alike.
  keychain.write("vorna-locked", bytes("code"));
  ASSERT_TRUE(service.lockDefaultCollection());
  EXPECT_EQ(errorKind([&] { (void)keychain.read("vorna-locked"); }), KeychainError::Kind::locked);
  EXPECT_EQ(errorKind([&] { keychain.write("vorna-locked", bytes("other")); }), KeychainError::Kind::locked);
}

TEST(InMemoryKeychain, keepsItemsLikeTheSystemKeychain) {
  InMemoryKeychain keychain;
  checkStoreContract(keychain);
  EXPECT_EQ(keychain.count(), 0u);
}

TEST(InMemoryKeychain, aLockedOrUnreachableKeychainFailsEveryOperationAndKeepsItsItems) {
  const struct {
    InMemoryKeychain::State state;
    KeychainError::Kind kind;
  } cases[] = {{InMemoryKeychain::State::locked, KeychainError::Kind::locked},
               {InMemoryKeychain::State::unavailable, KeychainError::Kind::unavailable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    InMemoryKeychain keychain;
    keychain.write("item", bytes("kept"));
    keychain.setState(c.state);
    EXPECT_EQ(errorKind([&] { (void)keychain.read("item"); }), c.kind);
    EXPECT_EQ(errorKind([&] { (void)keychain.read("missing"); }), c.kind);
    EXPECT_EQ(errorKind([&] { keychain.write("item", bytes("new")); }), c.kind);
    EXPECT_EQ(errorKind([&] { keychain.remove("item"); }), c.kind);
    keychain.setState(InMemoryKeychain::State::available);
    EXPECT_EQ(keychain.read("item"), bytes("kept"));
  }
}

TEST(InMemoryKeychain, aFailedWriteKeepsTheOldValue) {
  InMemoryKeychain keychain;
  keychain.write("item", bytes("old"));
  keychain.setFailsWrites(true);
  EXPECT_EQ(errorKind([&] { keychain.write("item", bytes("new")); }), KeychainError::Kind::failed);
  EXPECT_EQ(errorKind([&] { keychain.remove("item"); }), KeychainError::Kind::failed);
  EXPECT_EQ(keychain.read("item"), bytes("old"));
}
