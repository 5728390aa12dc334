/*
 * Exercises the account manager and the auth client over it against the local fake service. Most
 * tests bring about a situation in the service or the keyring, run one operation to its end, and
 * then compare its result with the shared values authState, warning and cloudSync. Being signed in
 * and being authenticated are kept apart throughout: a user whose recovery code is not at hand has
 * a session but counts as unauthenticated. The last test needs no fixture and checks the choice of
 * error texts alone.
 */
#include "app/Tests/Data/Firebase/Authentication/AuthTestSupport.hpp"

#include <gmock/gmock.h>

#include "app/Sources/Utils/AuthErrorMessage.hpp"
#include "platform/AppleSignIn/AppleSignIn.hpp"
#include "platform/Cloud/AuthError.hpp"
#include "platform/Cloud/AuthStateChange.hpp"

namespace Vorna::AuthTesting {
namespace {

using Platform::Cloud::AuthError;

TEST_F(AuthTest, ARefreshReadsTheAccountAndItsRecoveryCode) {
  struct Case {
    const char* name;
    bool signedIn;
    std::optional<std::string> keyringCode;
    AuthenticationState expected;
    std::optional<std::string> expectedCode;
  };
  // The code tells two unauthenticated states apart: nullopt means nobody is signed in, an empty
  // text means a user is signed in without a usable code. An empty keyring entry and the text
  // "Error" both count as no code.
  const Case cases[] = {
      {"nobody signed in", false, std::nullopt, AuthenticationState::unauthenticated, std::nullopt},
      {"no code on this computer", true, std::nullopt, AuthenticationState::unauthenticated, ""},
      {"an empty code", true, "", AuthenticationState::unauthenticated, ""},
      {"the error marker", true, "Error", AuthenticationState::unauthenticated, ""},
      {"a code", true, adaCode, AuthenticationState::authenticated, adaCode},
  };
  const std::string uid = addAda();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The keyring lives through all the rounds, so the code of the round before must go first.
    KeychainHelper::deleteRecoveryCode(uid);
    if (c.keyringCode) KeychainHelper::saveRecoveryCode(*c.keyringCode, uid);
    if (c.signedIn) {
      // Signing in at the identity client leaves the reading of the account to the refresh below.
      run(cloud->auth->signIn(adaEmail, adaPassword));
    } else {
      cloud->auth->signOut();
    }
    const AuthState state = run(manager->refreshAuthState());
    EXPECT_EQ(state.authenticationState, c.expected);
    EXPECT_EQ(state.recoveryCode, c.expectedCode);
    EXPECT_EQ(state.email, c.signedIn ? adaEmail : "");
    EXPECT_EQ(state.user.id, c.signedIn ? uid : "");
    // The refresh returns the state and also publishes it, and the two must agree.
    EXPECT_EQ(shownState(), state);
  }
}

TEST_F(AuthTest, TheRecoveryCodeComesFromTheCacheElseTheKeyring) {
  const std::string uid = addAda();
  run(cloud->auth->signIn(adaEmail, adaPassword));
  run(manager->refreshAuthState());
  // Nothing kept yet: the keyring is asked again, and nothing is found.
  EXPECT_EQ(run(client->recoveryCode()), std::nullopt);
  // Saved after the refresh, so finding it shows that an earlier miss is not remembered.
  KeychainHelper::saveRecoveryCode(adaCode, uid);
  EXPECT_EQ(run(client->recoveryCode()), adaCode);

  // A code set for this run is answered without the keyring.
  run(client->setRecoveryCode("ABCDEFGHIJKLMNOPQRSTUVXYZabcdefg"));
  // With the keyring locked, an answer can only come from the code held in memory.
  keychain->setState(Platform::InMemoryKeychain::State::locked);
  EXPECT_EQ(run(client->recoveryCode()), "ABCDEFGHIJKLMNOPQRSTUVXYZabcdefg");

  // The error marker is no code: the keyring (locked now) is asked and nothing comes back.
  run(client->setRecoveryCode("Error"));
  EXPECT_EQ(run(client->recoveryCode()), std::nullopt);
  // Setting the marker also takes the manager back to unauthenticated, though the session itself
  // is untouched.
  EXPECT_EQ(run(manager->fields()).authenticationState, AuthenticationState::unauthenticated);
}

TEST_F(AuthTest, SignUpMakesASignedInAccountThatStillNeedsItsCode) {
  EXPECT_TRUE(run(client->signUp(adaEmail, adaPassword)));
  const auto created = server.state().userByEmail(adaEmail);
  ASSERT_TRUE(created);
  const auto state = shownState();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->authenticationState, AuthenticationState::unauthenticated);
  // Empty and not nullopt: the new account is signed in, but no code has been made for it.
  EXPECT_EQ(state->recoveryCode, "");
  EXPECT_EQ(run(client->currentUserID()), created->uid);
  EXPECT_EQ(run(client->email()), adaEmail);
  // The password is kept nowhere on this computer.
  EXPECT_EQ(item(created->uid), std::nullopt);

  // A second sign-up with the address fails with the service's error and no warning.
  const auto again = failure<AuthError>(client->signUp(adaEmail, adaPassword));
  // Stops here if the sign-up did not fail, since the lines below dereference the error.
  ASSERT_TRUE(again);
  EXPECT_EQ(again->code(), AuthError::Code::emailAlreadyInUse);
  EXPECT_EQ(authErrorMessage(*again), "The email address is already in use by another account.");
  EXPECT_EQ(shownWarning(), std::nullopt);
}

TEST_F(AuthTest, AWrongPasswordFailsAlikeInBothEnumerationModes) {
  const std::string uid = addAda();
  KeychainHelper::saveRecoveryCode(adaCode, uid);
  // The mode decides how much the service reveals about a refused sign-in. The person must read
  // the same text either way; the last test of this file shows that wrongPassword and
  // invalidCredential share it.
  for (const bool protection : {true, false}) {
    SCOPED_TRACE(protection ? "protected" : "unprotected");
    server.state().setEnumerationProtection(protection);
    const auto refused = failure<AuthError>(client->signInWithEmail(adaEmail, "wrong password"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(authErrorMessage(*refused), "The email and password do not match. Please try again.");
    ASSERT_TRUE(shownWarning());
    EXPECT_EQ(shownWarning()->title, "Error signing in");
    EXPECT_EQ(shownState()->authenticationState, AuthenticationState::unauthenticated);
    // A refused attempt must not leave the address behind in the manager's fields.
    EXPECT_EQ(run(manager->fields()).user.email, "");
  }
  EXPECT_TRUE(run(client->signInWithEmail(adaEmail, adaPassword)));
  EXPECT_EQ(shownState()->authenticationState, AuthenticationState::authenticated);
  EXPECT_EQ(shownState()->recoveryCode, adaCode);
  // Nothing is stored under the bare user ID, so the password was not kept there.
  EXPECT_EQ(item(uid), std::nullopt);
}

TEST_F(AuthTest, SignOutForgetsTheUserAndTurnsCloudSyncOff) {
  const std::string uid = addAda();
  KeychainHelper::saveRecoveryCode(adaCode, uid);
  run(client->signInWithEmail(adaEmail, adaPassword));
  // Switched on by hand so that the sign-out has something to turn off.
  Platform::Shared(SharedKeys::cloudSync).set(true);
  run(client->signOut());
  EXPECT_EQ(cloud->auth->currentUser(), std::nullopt);
  EXPECT_EQ(shownState()->authenticationState, AuthenticationState::unauthenticated);
  EXPECT_FALSE(Platform::Shared(SharedKeys::cloudSync).value());
  // No client goes on writing as the previous user.
  EXPECT_EQ(run(client->currentUserID()), std::nullopt);
  EXPECT_EQ(run(manager->fields()).recoveryCode, std::nullopt);

  // A keyring that refuses to let the session go: the warning, and nothing else changes. (The
  // sign-out above removed the recovery code with the account's other keyring items.)
  KeychainHelper::saveRecoveryCode(adaCode, uid);
  run(client->signInWithEmail(adaEmail, adaPassword));
  // The first sign-out turned sync off; it must be on again for the check below to show that a
  // failed sign-out leaves it alone.
  Platform::Shared(SharedKeys::cloudSync).set(true);
  // Set only after the sign-in, because keeping the session needs a keyring that accepts writes.
  keychain->setFailsWrites(true);
  run(client->signOut());
  ASSERT_TRUE(shownWarning());
  EXPECT_EQ(shownWarning()->title, "Error signing out");
  EXPECT_TRUE(Platform::Shared(SharedKeys::cloudSync).value());
  EXPECT_EQ(shownState()->authenticationState, AuthenticationState::authenticated);
  // The failed sign-out leaves the user signed in, so the state shown and the session still agree.
  EXPECT_EQ(run(client->currentUserID()), uid);
}

TEST_F(AuthTest, APasswordResetGoesToTheService) {
  addAda();
  run(client->sendPasswordReset(adaEmail));
  ASSERT_EQ(server.state().outbox().size(), 1u);
  // With the protection on, the service does not give away that an address is unknown, so the
  // error checked below needs it off.
  server.state().setEnumerationProtection(false);
  const auto unknown = failure<AuthError>(client->sendPasswordReset("nobody@example.com"));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(authErrorMessage(*unknown), "No account found with this email. Please sign up first.");
}

// One row of the deletion test: what goes in, then whether the account goes and which text the
// warning carries. removalFailure is thrown by the data removal; nullopt lets it succeed.
struct DeletionCase {
  const char* name;
  std::string password;
  bool appleLinked;
  std::optional<AuthError> removalFailure;
  bool deleted;
  std::optional<std::string> message;
};

TEST_F(AuthTest, DeletionReauthenticatesRemovesTheDataThenTheAccount) {
  const DeletionCase cases[] = {
      {"the right password", adaPassword, false, std::nullopt, true, std::nullopt},
      {"a wrong password", "wrong password", false, std::nullopt, false, "The password is invalid."},
      {"linked to the sign-in this desktop lacks", adaPassword, true, std::nullopt, false,
       std::string(AuthStateManager::appleAccountMessage)},
      {"offline", adaPassword, false, AuthError::unreachable(), false,
       std::string(AuthStateManager::offlineDeletionMessage)},
  };
  server.state().setEnumerationProtection(false);
  for (const DeletionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    // Only the first row deletes the account, so the second row adds it again and the later ones
    // find it.
    if (!server.state().userByEmail(adaEmail)) addAda();
    const auto signedIn = run(cloud->auth->signIn(adaEmail, adaPassword));
    // The provider is added to this copy only. The manager decides by the account it is handed, so
    // the server needs no linked account.
    Platform::Cloud::User account = signedIn.user;
    if (c.appleLinked) account.providerIDs.push_back(std::string(Platform::AppleSignIn::providerID));
    std::vector<std::string> removed;
    // Stands in for the removal of the user's data and notes whose data it was asked to remove.
    // The body reads its captures through the lambda object, as coroutines do, so that object must
    // live until the coroutine ends.
    auto removal = [&removed, failing = c.removalFailure](std::string userID) -> Platform::Async<void> {
      if (failing) throw *failing;
      removed.push_back(userID);
      co_return;
    };
    EXPECT_EQ(run(manager->deleteAccount(account, c.password, removal)), c.deleted);
    EXPECT_EQ(server.state().userByEmail(adaEmail).has_value(), !c.deleted);
    // Exactly one removal on success and none otherwise. The wrong password and the linked
    // provider must stop the deletion before any data goes; in the offline row the removal throws
    // before it notes anything.
    EXPECT_EQ(removed.size(), c.deleted ? 1u : 0u);
    if (c.message) {
      ASSERT_TRUE(shownWarning());
      EXPECT_EQ(shownWarning()->title, "Error deleting account");
      EXPECT_EQ(shownWarning()->description, c.message);
      // A deletion that fails leaves the user signed in and free to try again.
      EXPECT_EQ(cloud->auth->currentUser()->uid, account.uid);
    } else {
      EXPECT_EQ(shownWarning(), std::nullopt);
    }
  }
}

TEST_F(AuthTest, DeletionWithNobodySignedInReachesNothing) {
  EXPECT_FALSE(run(client->deleteAccount(adaPassword)));
  EXPECT_EQ(shownWarning(), std::nullopt);
  // Counting requests proves that the refusal is made locally and not by the service.
  EXPECT_EQ(server.requestCount("/v1/accounts:delete"), 0u);
}

TEST_F(AuthTest, TheListenerIsInstalledOnceAndFollowsTheSession) {
  const std::string uid = addAda();
  KeychainHelper::saveRecoveryCode(adaCode, uid);
  run(client->startAuthStateListener());
  run(client->startAuthStateListener());
  // Starting the listener publishes a state at once, even with nobody signed in.
  EXPECT_EQ(shownState()->authenticationState, AuthenticationState::unauthenticated);

  run(cloud->auth->signIn(adaEmail, adaPassword));
  // The listener's work runs on the loop, so the state is looked at only once the loop is idle.
  loop.runUntilIdle();
  EXPECT_TRUE(run(manager->fields()).listening);
  ASSERT_TRUE(shownState());
  EXPECT_EQ(shownState()->authenticationState, AuthenticationState::authenticated);
  EXPECT_EQ(shownState()->user.id, uid);

  // The service ends the session: the warning comes, then the signed-out state.
  server.state().revokeRefreshTokens(uid);
  // The client learns of the revocation through this token request: it fails with sessionEnded,
  // and the listener then handles the change on the loop.
  const auto ended = failure<AuthError>(cloud->auth->idToken(true));
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->code(), AuthError::Code::sessionEnded);
  loop.runUntilIdle();
  ASSERT_TRUE(shownWarning());
  EXPECT_EQ(shownWarning()->title, AuthStateManager::sessionEndedMessage);
  EXPECT_EQ(shownWarning()->type, WarningType::warning);
  EXPECT_EQ(run(client->currentUserID()), std::nullopt);
}

TEST_F(AuthTest, ALockedKeyringSaysTheSignInCannotBeRestored) {
  // Locked before the listener starts, because the warning comes from the attempt to read the kept
  // session.
  keychain->setState(Platform::InMemoryKeychain::State::locked);
  run(client->startAuthStateListener());
  ASSERT_TRUE(shownWarning());
  EXPECT_EQ(shownWarning()->title, FirebaseAuthClient::keyringUnavailableMessage);
  EXPECT_EQ(shownWarning()->type, WarningType::warning);
}

TEST(AuthErrorMessage, ChoosesTheTextByTheCode) {
  struct Case {
    AuthError::Code code;
    const char* expected;
  };
  // The message given in is the same for each row, so the result shows which codes replace it.
  // tooManyRequests has no text of its own here and passes the service's words through.
  const Case cases[] = {
      {AuthError::Code::emailAlreadyInUse, "The email address is already in use by another account."},
      {AuthError::Code::invalidEmail, "Invalid email address. Make sure to use a valid email."},
      {AuthError::Code::wrongPassword, "The email and password do not match. Please try again."},
      {AuthError::Code::invalidCredential, "The email and password do not match. Please try again."},
      {AuthError::Code::userNotFound, "No account found with this email. Please sign up first."},
      {AuthError::Code::weakPassword, "Your password is too weak. Please use a stronger password."},
      {AuthError::Code::tooManyRequests, "the service's own words"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(authErrorMessage(AuthError(c.code, "the service's own words")), c.expected);
  }
  // An exception that is not an AuthError has no code to go by, so its own message is shown.
  EXPECT_EQ(authErrorMessage(std::runtime_error("Something else")), "Something else");
}

}  // namespace
}  // namespace Vorna::AuthTesting
