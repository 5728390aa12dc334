/*
 * Checks how the account list is kept as one JSON text in the keyring: reading it, repairing it,
 * changing it and failing on it. The tests write the item directly or through the manager, run an
 * operation, and then compare the raw text, because what an operation leaves behind matters as
 * much as what it returns. The rule behind most cases is that readable accounts are kept and a
 * text that yields none is never overwritten. The in-memory keyring can also be told to be locked,
 * unreachable or unable to write.
 */
#include <gmock/gmock.h>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleAccountTestSupport.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Keychain/KeychainError.hpp"

namespace Vorna {
namespace {

using GoogleAccountTesting::account;
using ::testing::ElementsAre;
using State = Platform::InMemoryKeychain::State;

// An element with the optional keys present too. The tests below use it next to elements that lack
// them.
const std::string complete =
    R"({"email":"ada@example.com","accessToken":"a","refreshToken":"r","expiresAt":0,"authState":"AAE=","label":"L"})";

class GoogleAccountStoreTest : public GoogleAccountTesting::GoogleAccountTest {};

// There are three ways out. A list that reads completely is left as it is, a list with some bad
// elements is rewritten with the good ones, and a text that gives no account though it is not an
// empty list is an error and stays untouched.
TEST_F(GoogleAccountStoreTest, StoredTextsReadAsTheirAccountsAndDamageIsRepairedOrLeftInPlace) {
  struct Row {
    const char* name;
    std::optional<std::string> stored;
    std::vector<std::string> emails;  // empty with `fails`
    bool fails;
    std::optional<std::string> afterwards;  // the item after the load; `stored` when unset
  };
  const std::string second = R"({"email":"bob@example.com","accessToken":"b","refreshToken":"","expiresAt":5})";
  // The repair writes the manager's own encoding, which need not match the handwritten text letter
  // by letter. Passing the element through decode and encode gives the text to expect.
  const std::string secondAlone = GoogleAccount::encodeList(GoogleAccount::decodeList("[" + second + "]"));
  // "[]" is a valid empty list, but a list whose elements all fail to read is an error. Treating
  // it as empty would let the next write wipe out whatever it held.
  const Row rows[] = {
      {"no item", std::nullopt, {}, false, std::nullopt},
      {"an empty list", "[]", {}, false, std::nullopt},
      {"whole", "[" + complete + "," + second + "]", {"ada@example.com", "bob@example.com"}, false, std::nullopt},
      {"first without expiresAt", R"([{"email":"x@example.com","accessToken":"a","refreshToken":"r"},)" + second + "]",
       {"bob@example.com"}, false, secondAlone},
      {"a number and an array among them", "[1,[2]," + second + ",null]", {"bob@example.com"}, false, secondAlone},
      {"authState not base64", R"([{"email":"x","accessToken":"a","refreshToken":"r","expiresAt":1,"authState":"!!"},)" +
                                   second + "]",
       {"bob@example.com"}, false, secondAlone},
      {"not an array", R"({"email":"ada@example.com"})", {}, true, std::nullopt},
      {"no element reads", R"([{"email":1},{"accessToken":"a"}])", {}, true, std::nullopt},
      {"not JSON", "[{\"email\":", {}, true, std::nullopt},
      {"not UTF-8", "[\"\xff\"]", {}, true, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the previous row's text, which the "no item" row would otherwise read.
    keychain->remove(GoogleAccountManager::accountsKey);
    if (row.stored) setItem(*row.stored);
    if (row.fails) {
      EXPECT_TRUE(failure<Platform::JsonError>(manager->loadAccounts()).has_value());
      // Nothing can be added or removed over it, and the text stays for a person to rescue.
      EXPECT_TRUE(failure<Platform::JsonError>(manager->upsertAccount(account("new@example.com"))).has_value());
      EXPECT_TRUE(failure<Platform::JsonError>(manager->removeAccount("ada@example.com", false)).has_value());
    } else {
      std::vector<std::string> emails;
      for (const auto& loaded : run(manager->loadAccounts())) emails.push_back(loaded.email);
      EXPECT_EQ(emails, row.emails);
    }
    // For the failing rows this runs after three refused operations, so the text must have
    // survived them all. For "no item" both values are unset: loading must not create an item.
    EXPECT_EQ(item(), row.afterwards ? row.afterwards : row.stored);
  }
}

TEST_F(GoogleAccountStoreTest, OptionalKeysDefaultAndEveryFieldRoundTrips) {
  // The first element has no label and no authState and still reads. A missing expiresAt, by
  // contrast, makes an element unreadable in the test above.
  setItem(R"([{"email":"ada@example.com","accessToken":"a","refreshToken":"r","expiresAt":0},)" + complete + "]");
  const auto loaded = run(manager->loadAccounts());
  ASSERT_EQ(loaded.size(), 2U);
  EXPECT_EQ(loaded[0].label, "");
  EXPECT_EQ(loaded[0].authState, std::nullopt);
  EXPECT_EQ(loaded[0].expiresAt, Platform::Date(0));  // 2001-01-01 00:00:00 UTC
  EXPECT_EQ(loaded[1].authState, (std::vector<std::uint8_t>{0, 1}));
  EXPECT_EQ(loaded[1].label, "L");
  // Covers both forms at once: the account with defaults and the one with its optional fields
  // filled must come back equal after encoding and decoding.
  EXPECT_EQ(GoogleAccount::decodeList(GoogleAccount::encodeList(loaded)), loaded);
}

TEST_F(GoogleAccountStoreTest, CaseVariantsOfAnAddressAreOneAccount) {
  run(manager->upsertAccount(account("ada@example.com")));
  EXPECT_EQ(item(), GoogleAccount::encodeList({account("ada@example.com")}));

  // A later sign-in as "Ada@…" replaces the account and keeps the ID token's text.
  run(manager->upsertAccount(account("bob@example.com")));
  run(manager->upsertAccount(account("Ada@Example.com", 1)));
  // The replaced account keeps its place: Ada stays ahead of Bob although she was written last.
  EXPECT_THAT(storedEmails(), ElementsAre("Ada@Example.com", "bob@example.com"));

  // The answer is true when a stored account matches. The new spelling is stored exactly as given,
  // here with its leading space; only the comparison ignores space and case.
  EXPECT_TRUE(run(manager->updateExistingAccount(account(" ADA@example.com", 2))));
  EXPECT_THAT(storedEmails(), ElementsAre(" ADA@example.com", "bob@example.com"));
  const std::string before = *item();
  // Unlike upsertAccount, this never adds: an unknown address gives false and the text stays the
  // same.
  EXPECT_FALSE(run(manager->updateExistingAccount(account("carol@example.com"))));
  EXPECT_EQ(item(), before);

  run(manager->removeAccount("  ADA@EXAMPLE.COM\n", false));
  EXPECT_THAT(storedEmails(), ElementsAre("bob@example.com"));
  // Removing an address that is not stored is not an error and changes nothing.
  run(manager->removeAccount("nobody@example.com", false));
  EXPECT_THAT(storedEmails(), ElementsAre("bob@example.com"));
  run(manager->removeAccount("bob@example.com", false));
  EXPECT_EQ(item(), "[]");
}

// In every row the three changing operations must end with the keyring's own error and leave the
// item as it was.
TEST_F(GoogleAccountStoreTest, ALockedOrFailingKeyringEndsTheOperationAndWritesNothing) {
  setItem(GoogleAccount::encodeList({account("ada@example.com")}));
  const std::string before = *item();
  struct Row {
    const char* name;
    State state;
    bool failsWrites;
    Platform::KeychainError::Kind expected;
  };
  const Row rows[] = {
      {"locked", State::locked, false, Platform::KeychainError::Kind::locked},
      {"unreachable", State::unavailable, false, Platform::KeychainError::Kind::unavailable},
      {"failing writes", State::available, true, Platform::KeychainError::Kind::failed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    keychain->setState(row.state);
    keychain->setFailsWrites(row.failsWrites);
    using Error = Platform::KeychainError;
    // With only writes failing, the list can still be read, so loading succeeds and just the
    // changes are refused.
    if (row.failsWrites) {
      EXPECT_EQ(run(manager->loadAccounts()).size(), 1U);
    } else {
      EXPECT_EQ(failure<Error>(manager->loadAccounts())->kind(), row.expected);
    }
    EXPECT_EQ(failure<Error>(manager->upsertAccount(account("bob@example.com")))->kind(), row.expected);
    EXPECT_EQ(failure<Error>(manager->updateExistingAccount(account("ada@example.com", 1)))->kind(), row.expected);
    EXPECT_EQ(failure<Error>(manager->removeAccount("ada@example.com", true))->kind(), row.expected);
    // item() reads through the same keyring, so it has to be usable again before the text can be
    // compared.
    keychain->setState(State::available);
    keychain->setFailsWrites(false);
    EXPECT_EQ(item(), before);
  }

  SCOPED_TRACE("a repair that cannot be written still gives the kept accounts");
  // Dropping the opening bracket and putting "[1," in front gives a list whose first element is
  // unreadable and whose second is Ada.
  const std::string damaged = "[1," + before.substr(1);
  setItem(damaged);
  keychain->setFailsWrites(true);
  EXPECT_EQ(run(manager->loadAccounts()), std::vector{account("ada@example.com")});
  keychain->setFailsWrites(false);
  // The damaged text is still there, so the next load finds it and can repair it then.
  EXPECT_EQ(item(), damaged);
}

// The environment variable is looked at for each operation, not once when the manager is made: the
// same manager goes over to the other item while it is set and returns to the first when it is
// gone.
TEST_F(GoogleAccountStoreTest, AFakeServiceRunKeepsItsAccountsInItsOwnItem) {
  setItem(GoogleAccount::encodeList({account("real@example.com")}));
  ::setenv("VORNA_GOOGLE_SERVICE", "http://127.0.0.1:9", 1);
  run(manager->upsertAccount(account("fake@example.com")));
  EXPECT_EQ(run(manager->loadAccounts()), std::vector{account("fake@example.com")});
  ::unsetenv("VORNA_GOOGLE_SERVICE");
  EXPECT_EQ(item(GoogleAccountManager::fakeAccountsKey), GoogleAccount::encodeList({account("fake@example.com")}));
  EXPECT_EQ(run(manager->loadAccounts()), std::vector{account("real@example.com")});
}

}  // namespace
}  // namespace Vorna
