/*
 * Checks what happens to an account's local data when its session ends or another account arrives.
 * The fixture plants traces of a user ID, a test then signs out, deletes, signs in or ends the
 * session, and the helpers look at what is left. The shared cloudDataOwner value ties the cases
 * together: it names the account the data belongs to, and a sign-in compares itself with it before
 * claiming the data.
 */
#include "app/Tests/Data/Firebase/Authentication/AuthTestSupport.hpp"

#include <filesystem>
#include <vector>

#include "app/Sources/Data/Firebase/Authentication/AccountDataTeardown.hpp"
#include "app/Sources/Data/Firebase/Authentication/CloudDataOwnerKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreListenerStore.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/PremiumUsage.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Cloud/AuthStateChange.hpp"

namespace Vorna::AuthTesting {
namespace {

// What a signed-in account leaves on this computer: both listener groups attached, the escrow
// key and recovery code in the keyring, a usage counter, an export in the caches and the record.
class AccountTeardownTest : public AuthTest {
 protected:
  // Takes any user ID, so a test can plant data of an account that never signed in here, such as
  // "grace-uid". It does not touch the owner value; a test that needs a certain owner sets it
  // itself.
  void leaveTracesOf(const std::string& uid) {
    attach(*facade->cloudSyncListenerStore);
    attach(*facade->accountListenerStore);
    KeychainHelper::saveRecoveryCode(adaCode, uid);
    KeychainHelper::saveEscrowKey(KeychainHelper::EscrowKey{}, uid);
    // The count has to differ from zero, because tracesRemain takes zero as no usage left.
    Platform::Shared(SharedKeys::premiumUsage).set(PremiumUsage{1234, Platform::Date(5)});
    Platform::writeFileAtomically(exportFile(), "{}");
    auto info = UserInfo::blank();
    info.userID = uid;
    Platform::Shared(SharedKeys::userInfo).set(info);
  }
  // Attaching takes two steps: the group hands out a ticket, and the registrations are given back
  // with it. One registration that does nothing is enough to make the group's count rise. The
  // function returns void because ASSERT_TRUE needs that.
  static void attach(FirestoreListenerStore& group) {
    const auto ticket = group.beginAttaching();
    ASSERT_TRUE(ticket);
    std::vector<Platform::Cloud::Registration> registrations;
    registrations.emplace_back([] {});
    group.finishAttaching(*ticket, std::move(registrations));
  }
  static std::filesystem::path exportFile() { return Platform::AppPaths::cacheDirectory() / "Export" / "AppData.json"; }
  std::size_t attachedListeners() const {
    return facade->cloudSyncListenerStore->registrationCount() + facade->accountListenerStore->registrationCount();
  }
  // True as soon as one trace is left, so a false result proves that all five are gone. Listeners
  // are left out and counted by attachedListeners, since a session can lose its listeners and
  // still keep its data.
  bool tracesRemain(const std::string& uid) {
    return item(uid) || item(KeychainHelper::recoveryCodeItemName(uid)) || std::filesystem::exists(exportFile()) ||
           Platform::Shared(SharedKeys::userInfo).value().userID == uid ||
           Platform::Shared(SharedKeys::premiumUsage).value().tokensUsed != 0;
  }
  std::string owner() { return Platform::Shared(SharedKeys::cloudDataOwner).value(); }
};

TEST_F(AccountTeardownTest, SignOutAndDeletionLeaveNothingOfTheAccount) {
  for (const bool deleting : {false, true}) {
    SCOPED_TRACE(deleting ? "account deletion" : "sign-out");
    // Sign-out leaves the account on the server and deletion removes it, so the account is added
    // only when it is missing.
    if (!server.state().userByEmail(adaEmail)) addAda();
    ASSERT_TRUE(run(client->signInWithEmail(adaEmail, adaPassword)));
    const std::string uid = *run(client->currentUserID());
    EXPECT_EQ(owner(), uid);  // every sign-in claims the data
    leaveTracesOf(uid);
    // Without this check the later EXPECT_FALSE would also pass if nothing had been planted.
    ASSERT_TRUE(tracesRemain(uid));

    if (deleting) {
      ASSERT_TRUE(run(client->deleteAccount(adaPassword)));
    } else {
      run(client->signOut());
    }
    EXPECT_FALSE(tracesRemain(uid));
    EXPECT_EQ(attachedListeners(), 0u);
    EXPECT_EQ(owner(), "");
    EXPECT_FALSE(shownWarning().has_value()) << shownWarning()->title;
  }
}

TEST_F(AccountTeardownTest, ASignInRemovesOnlyAnotherAccountsData) {
  // The two flags give three cases; with both false the data belongs to the account that signs in.
  struct Row {
    const char* name;
    bool ownedByOther;  // else owned by nobody, or by the one signing in
    bool ownedByNobody;
  };
  for (const Row row : {Row{"owned by nobody", false, true}, Row{"owned by the same account", false, false},
                        Row{"owned by another account", true, false}}) {
    SCOPED_TRACE(row.name);
    if (!server.state().userByEmail(adaEmail)) addAda();
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    // This first sign-in is only for learning the user ID. The sign-out after it clears the
    // ground, so the traces checked later are the ones planted below.
    ASSERT_TRUE(run(client->signInWithEmail(adaEmail, adaPassword)));
    const std::string ada = *run(client->currentUserID());
    run(client->signOut());

    const std::string previous = row.ownedByOther ? "grace-uid" : ada;
    leaveTracesOf(previous);
    // Set after the first sign-in and sign-out, because both change the owner. In the "owned by
    // nobody" row the traces are still Ada's, but the owner is the empty text.
    Platform::Shared(SharedKeys::cloudDataOwner).set(row.ownedByNobody ? std::string() : previous);
    Platform::Shared(SharedKeys::warning).set(std::nullopt);

    ASSERT_TRUE(run(client->signInWithEmail(adaEmail, adaPassword)));
    EXPECT_EQ(owner(), ada);
    // For "owned by another account" the flag is true, so no trace of "grace-uid" may remain; in
    // the other two rows the planted traces must still be there.
    EXPECT_EQ(tracesRemain(previous), !row.ownedByOther);
    if (row.ownedByOther) {
      ASSERT_TRUE(shownWarning());
      EXPECT_EQ(shownWarning()->title, AccountDataTeardown::previousAccountMessage);
    } else {
      EXPECT_FALSE(shownWarning().has_value());
    }
    run(client->signOut());
  }
}

// The program ended while a sign-in as another account waited for the question before the
// owner's data goes: at the next start that session is signed out again, never used on the
// owner's data, which stays.
TEST_F(AccountTeardownTest, ASessionKeptWhileItsSignInWaitedIsSignedOutAtTheNextStartAndTheDataStays) {
  // The sign-in below goes straight to the identity client and not through the auth client, so the
  // session is kept while the owner stays "grace-uid".
  addAda();
  leaveTracesOf("grace-uid");
  Platform::Shared(SharedKeys::cloudDataOwner).set(std::string("grace-uid"));
  run(cloud->auth->signIn(adaEmail, adaPassword));
  // The next start: a new identity client reads the kept session from the keyring.
  cloud->auth = Platform::Cloud::Auth::make(
      {cloud->auth->configuration(), std::make_shared<Platform::HttpClient>(), keychain, clock});
  run(client->startAuthStateListener());
  // Lets the work queued by the listener's start finish before the session is looked at.
  loop.runUntilIdle();
  EXPECT_EQ(cloud->auth->currentUser(), std::nullopt);
  EXPECT_EQ(run(client->currentUserID()), std::nullopt);
  EXPECT_EQ(run(client->refreshAuthState()).authenticationState, AuthenticationState::unauthenticated);
  EXPECT_EQ(owner(), "grace-uid");
  EXPECT_TRUE(tracesRemain("grace-uid"));
  EXPECT_FALSE(shownWarning().has_value()) << shownWarning()->title;
}

TEST_F(AccountTeardownTest, ASessionTheServiceEndedKeepsTheDataAndOnlyDetachesTheListeners) {
  const std::string uid = addAda();
  ASSERT_TRUE(run(client->signInWithEmail(adaEmail, adaPassword)));
  leaveTracesOf(uid);
  // The change is built by hand and given to the manager, so the case needs no revoked session on
  // the server.
  Platform::Cloud::AuthStateChange ended;
  ended.reason = Platform::Cloud::AuthStateChange::Reason::endedByService;
  manager->handleAuthStateChange(ended);
  loop.runUntilIdle();
  EXPECT_EQ(attachedListeners(), 0u);
  // Unlike a sign-out, the end of a session by the service was not asked for by the user, so the
  // keyring item, the export and the owner all stay.
  EXPECT_TRUE(item(uid));
  EXPECT_TRUE(std::filesystem::exists(exportFile()));
  EXPECT_EQ(owner(), uid);
  ASSERT_TRUE(shownWarning());
  EXPECT_EQ(shownWarning()->title, AuthStateManager::sessionEndedMessage);
}

}  // namespace
}  // namespace Vorna::AuthTesting
