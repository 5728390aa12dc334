/*
 * Exercises KeychainHelper's static calls for passwords, API keys, recovery codes and escrow keys
 * against a keychain held in memory. A KeychainFixture places that keychain in the dependency
 * scope, where the static calls find it without being handed one, so the fixture must live as long
 * as the calls do. failure() turns a thrown KeychainError into its case, which lets the tests
 * compare outcomes as plain values. Between them they separate a missing item from malformed
 * content, a locked or unreachable keyring and a failed write.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>

#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"

using Vorna::KeychainHelper;
using ErrorCase = KeychainHelper::KeychainError::Case;

namespace {

// Members are initialised in the order they are declared, and the initialiser of scope reads
// keychain, so keychain must stay first. The test keeps the same shared object that the helper
// uses and can lock it, make its writes fail or count its items.
struct KeychainFixture {
  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<Platform::KeychainKey>(keychain);
    return values;
  }()};
};

// An operation that unexpectedly succeeds gives nullopt, which equals no case and so fails the
// comparison. Other exception types are not caught here and fail the test by themselves.
std::optional<ErrorCase> failure(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const KeychainHelper::KeychainError& error) {
    return error.errorCase();
  }
  return std::nullopt;
}

}  // namespace

TEST(KeychainHelper, savesReadsAndDeletesItemsByName) {
  KeychainFixture f;
  KeychainHelper::saveRecoveryCode("code-1", "user");
  KeychainHelper::save("user", "password");
  // ForKey is a type of its own, which keeps this overload apart from save(name, password). The
  // order differs as well: here the secret comes first and the name second.
  KeychainHelper::save("sk-1", KeychainHelper::ForKey{"openAiKey"});
  EXPECT_EQ(KeychainHelper::getRecoveryCode("user"), "code-1");
  EXPECT_EQ(KeychainHelper::getPassword("RecoveryCode-user"), "code-1");  // the item's name
  EXPECT_EQ(KeychainHelper::getPassword("user"), "password");
  EXPECT_EQ(KeychainHelper::getApiKey("openAiKey"), "sk-1");

  KeychainHelper::saveRecoveryCode("code-2", "user");
  EXPECT_EQ(KeychainHelper::getRecoveryCode("user"), "code-2");
  // The items are RecoveryCode-user, user and openAiKey. Saving code-2 replaced the first; had it
  // added an item, the count would be 4.
  EXPECT_EQ(f.keychain->count(), 3u);

  KeychainHelper::saveRecoveryCode("anonymous", "");
  EXPECT_EQ(KeychainHelper::getPassword("RecoveryCode-"), "anonymous");

  // The recovery code and the password of one user are separate items, so deleting the code must
  // leave the password readable.
  KeychainHelper::deleteRecoveryCode("user");
  KeychainHelper::remove("nothing-here");  // deleting a missing item does nothing
  EXPECT_EQ(failure([] { (void)KeychainHelper::getRecoveryCode("user"); }), ErrorCase::noRecoveryCode);
  EXPECT_EQ(KeychainHelper::getPassword("user"), "password");
}

TEST(KeychainHelper, eachReadHasItsOwnMissingCase) {
  KeychainFixture f;
  // The byte 0xff cannot occur in UTF-8. It is written straight to the keychain because the
  // helper's own save calls take text.
  const std::vector<std::uint8_t> invalid{0x61, 0xff, 0x62};
  f.keychain->write("broken", invalid);
  const struct {
    std::function<void()> read;
    ErrorCase expected;
  } cases[] = {
      {[] { (void)KeychainHelper::getPassword("missing"); }, ErrorCase::noPassword},
      {[] { (void)KeychainHelper::getApiKey("missing"); }, ErrorCase::noApiKey},
      {[] { (void)KeychainHelper::getRecoveryCode("missing"); }, ErrorCase::noRecoveryCode},
      {[] { (void)KeychainHelper::getPassword("broken"); }, ErrorCase::noPassword},  // not UTF-8
      {[] { (void)KeychainHelper::getRecoveryCode("broken"); }, ErrorCase::noRecoveryCode},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.read), c.expected);
}

TEST(KeychainHelper, aLockedOrUnreachableKeyringIsNeverTakenForAMissingItem) {
  const struct {
    Platform::InMemoryKeychain::State state;
    ErrorCase expected;
  } cases[] = {{Platform::InMemoryKeychain::State::locked, ErrorCase::locked},
               {Platform::InMemoryKeychain::State::unavailable, ErrorCase::unavailable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.expected));
    // A new fixture for each row starts with a usable keyring; the code must be saved before
    // setState, while writing still works.
    KeychainFixture f;
    KeychainHelper::saveRecoveryCode("code", "user");
    f.keychain->setState(c.state);
    EXPECT_EQ(failure([] { (void)KeychainHelper::getRecoveryCode("user"); }), c.expected);
    // No API key was saved, yet the state of the keyring is reported and not noApiKey: whether an
    // item exists cannot be known while the keyring is closed.
    EXPECT_EQ(failure([] { (void)KeychainHelper::getApiKey("openAiKey"); }), c.expected);
    EXPECT_EQ(failure([] { KeychainHelper::saveRecoveryCode("new", "user"); }), c.expected);
    EXPECT_EQ(failure([] { KeychainHelper::deleteRecoveryCode("user"); }), c.expected);
  }
}

TEST(KeychainHelper, aFailedSaveIsReportedAndKeepsTheOldSecret) {
  KeychainFixture f;
  KeychainHelper::saveRecoveryCode("old", "user");
  // If saving removed the old item before writing the new one, the refused write would lose both,
  // and the read below would not find "old".
  f.keychain->setFailsWrites(true);
  EXPECT_EQ(failure([] { KeychainHelper::saveRecoveryCode("new", "user"); }), ErrorCase::unknown);
  f.keychain->setFailsWrites(false);
  EXPECT_EQ(KeychainHelper::getRecoveryCode("user"), "old");
}

// The escrow key item holds the 64 hex digits of the password's digest; anything else is no key.
TEST(KeychainHelper, escrowKeyItemHoldsTheDigestAndRefusesAnythingElse) {
  KeychainFixture f;
  const auto key = ZelCore::CryptoUtils::symmetricKey("analytical-engine");
  // An escrow key is stored under the bare user name, the same item that getPassword reads. For
  // one name, a password and an escrow key therefore share a single place.
  KeychainHelper::saveEscrowKey(key, "user");
  EXPECT_EQ(KeychainHelper::getPassword("user"), ZelCore::CryptoUtils::sha256("analytical-engine"));
  EXPECT_EQ(KeychainHelper::escrowKey("user"), key);

  const std::string digest = ZelCore::CryptoUtils::sha256("x");
  std::string upper = digest;
  // The parameter is unsigned char because std::toupper is undefined for negative values other
  // than EOF.
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Case does not matter, but length and alphabet do: dropping a digit leaves 63, adding one makes
  // 65, and the "g" row has the right length with one character that is not hexadecimal.
  const struct {
    std::string text;
    bool isKey;
  } texts[] = {{digest, true}, {upper, true}, {digest.substr(1), false}, {digest + "0", false},
               {"g" + digest.substr(1), false}, {"", false}, {"analytical-engine", false}};
  for (const auto& t : texts) EXPECT_EQ(KeychainHelper::parseEscrowKey(t.text).has_value(), t.isKey) << t.text;

  KeychainHelper::save("plain", "analytical-engine");  // an old password item is not a key
  // An item that is not a key and an item that does not exist give the same case, so a caller
  // cannot tell the two apart by it.
  EXPECT_EQ(failure([] { (void)KeychainHelper::escrowKey("plain"); }), ErrorCase::noEscrowKey);
  EXPECT_EQ(failure([] { (void)KeychainHelper::escrowKey("nobody"); }), ErrorCase::noEscrowKey);
}
