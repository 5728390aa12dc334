#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Keychain/FolderKeychain.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Keychain/KeychainError.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Keychain/SecretServiceKeychain.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"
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

// One service for the process: the session bus connection the library keeps stays closed once its
// bus has gone, so a second service in the same process could not be reached.
PrivateSecretService& service() {
  static PrivateSecretService shared;
  return shared;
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

// Data folders on one keyring: the folder that held a workspace when the items had no folder keeps
// them under their names, so its user stays signed in; a folder made since, and a second old one,
// start with no item and keep their own. A folder keeps its items over restarts.
TEST(SecretServiceKeychain, eachDataFolderOnOneKeyringUsesOnlyTheItemsItMade) {
  if (!service().unavailableReason().empty()) GTEST_SKIP() << "no Secret Service for the test: " << service().unavailableReason();
  const Platform::Testing::TemporaryFolder root;
  const Platform::Testing::ScopedEnvironment restored{{"VORNA_HOME", std::getenv("VORNA_HOME")}};
  const auto old = root.path() / "old";
  const auto secondOld = root.path() / "second-old";
  const auto fresh = root.path() / "fresh";
  Platform::writeFileAtomically(old / "settings.json", "{}");
  Platform::writeFileAtomically(secondOld / "settings.json", "{}");
  // What the program kept before folders had items of their own.
  Platform::SecretServiceKeychain keyring;
  keyring.write("cloudSession-vorna", bytes("ada"));

  const auto keychainOf = [](const std::filesystem::path& folder) {
    ::setenv("VORNA_HOME", folder.c_str(), 1);
    return Platform::KeychainKey::liveValue();
  };
  {
    const auto first = keychainOf(old);
    EXPECT_EQ(first->read("cloudSession-vorna"), bytes("ada"));
    const auto made = keychainOf(fresh);
    EXPECT_EQ(made->read("cloudSession-vorna"), std::nullopt);
    const auto second = keychainOf(secondOld);
    EXPECT_EQ(second->read("cloudSession-vorna"), std::nullopt);

    made->write("cloudSession-vorna", bytes("grace"));
    second->write("cloudSession-vorna", bytes("alan"));
    EXPECT_EQ(first->read("cloudSession-vorna"), bytes("ada"));
    EXPECT_EQ(made->read("cloudSession-vorna"), bytes("grace"));
    EXPECT_EQ(second->read("cloudSession-vorna"), bytes("alan"));

    // A sign-out in one folder takes nobody else's item.
    made->remove("cloudSession-vorna");
    EXPECT_EQ(first->read("cloudSession-vorna"), bytes("ada"));
    EXPECT_EQ(second->read("cloudSession-vorna"), bytes("alan"));
    first->remove("cloudSession-vorna");
    EXPECT_EQ(second->read("cloudSession-vorna"), bytes("alan"));
    first->write("cloudSession-vorna", bytes("ada again"));
    made->write("cloudSession-vorna", bytes("grace again"));
  }
  // The next starts, in another order.
  {
    const auto made = keychainOf(fresh);
    const auto second = keychainOf(secondOld);
    const auto first = keychainOf(old);
    EXPECT_EQ(made->read("cloudSession-vorna"), bytes("grace again"));
    EXPECT_EQ(second->read("cloudSession-vorna"), bytes("alan"));
    EXPECT_EQ(first->read("cloudSession-vorna"), bytes("ada again"));
    EXPECT_EQ(keyring.read("cloudSession-vorna"), bytes("ada again"));
  }
}

// Last of the tests on the service: it leaves the keyring locked.
TEST(SecretServiceKeychain, storesReplacesAndRemovesItemsOnARealSecretService) {
  if (!service().unavailableReason().empty()) GTEST_SKIP() << "no Secret Service for the test: " << service().unavailableReason();
  Platform::SecretServiceKeychain keychain;
  checkStoreContract(keychain);

  // A locked keyring is told apart from a missing item, for reads and writes alike.
  keychain.write("vorna-locked", bytes("code"));
  ASSERT_TRUE(service().lockDefaultCollection());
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

// An old folder that first meets a locked keyring settles nothing: it still takes the plain names
// once the keyring opens.
TEST(FolderKeychain, aLockedKeyringAtTheFirstStartSettlesNothing) {
  const Platform::Testing::TemporaryFolder folder;
  Platform::writeFileAtomically(folder.path() / "settings.json", "{}");
  const auto keyring = std::make_shared<InMemoryKeychain>();
  keyring->write("item", bytes("kept"));
  keyring->setState(InMemoryKeychain::State::locked);
  {
    Platform::FolderKeychain keychain(keyring, folder.path());
    EXPECT_EQ(errorKind([&] { (void)keychain.read("item"); }), KeychainError::Kind::locked);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / Platform::FolderKeychain::idFileName));
  keyring->setState(InMemoryKeychain::State::available);
  Platform::FolderKeychain keychain(keyring, folder.path());
  EXPECT_EQ(keychain.read("item"), bytes("kept"));
}
