/*
 * Implements the account client twice: a live version that works through the auth manager and the
 * cloud platform, and base-class defaults that work without either. Most live calls go straight to
 * the manager; starting, signing out and deleting combine several steps, and their order decides
 * whose local data is removed. The stored data owner links those steps: it is compared with the
 * restored session at start and names the account to tear down afterwards. The defaults touch only
 * the shared "authState", the cloud sync flag and the keychain, and refuse sign-in, sign-up and
 * password reset with NotConfigured.
 */
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"

#include <chrono>
#include <mutex>

#include "app/Sources/Data/Firebase/Authentication/AccountDataRemoval.hpp"
#include "app/Sources/Data/Firebase/Authentication/AccountDataTeardown.hpp"
#include "app/Sources/Data/Firebase/Authentication/CloudDataOwnerKey.hpp"
#include "app/Sources/Data/Firebase/Authentication/AuthStateManager.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/CloudSyncStatusKeys.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

const Platform::Logger& authClientLogger() {
  static const Platform::Logger instance{"FirebaseAuthClient"};
  return instance;
}

// Handed to waitForPendingWrites as its time limit, so that signing out does not depend on the
// queue emptying.
constexpr std::chrono::seconds signOutQueueWait{5};

std::shared_ptr<AuthStateManager> manager() { return Platform::Dependency<AuthStateManagerKey>{}(); }
std::shared_ptr<const CloudPlatform> cloud() { return Platform::Dependency<CloudPlatformKey>{}(); }
// Reads the shared value anew at each call and returns a copy; an empty string means that the
// local data has no owner.
std::string owner() { return Platform::Shared(SharedKeys::cloudDataOwner).value(); }

// The account whose data the teardown removes: the one that owns the local data, else the one
// that just left (data never synced has no owner, and its keyring items still go).
std::string ownerAfterSignOut(const std::optional<std::string>& leaving) {
  // With owner "a" and leaving "b" the result is "a"; with no owner and leaving "b" it is "b";
  // with neither it is empty, and the teardown is called with that empty id.
  std::string kept = owner();
  if (kept.empty() && leaving) kept = *leaving;
  return kept;
}

// Forwards to the manager; signs out, resets passwords and restores the session itself.
class ManagedAuthClient final : public FirebaseAuthClient {
 public:
  Platform::Async<std::optional<std::string>> currentUserID() const override { return manager()->currentUserID(); }
  Platform::Async<std::optional<std::string>> recoveryCode() const override { return manager()->loadRecoveryCode(); }
  Platform::Async<std::optional<std::string>> email() const override { return manager()->registeredEmail(); }
  Platform::Async<void> setRecoveryCode(std::string code) const override {
    return manager()->setRecoveryCode(std::move(code));
  }
  Platform::Async<AuthState> refreshAuthState() const override { return manager()->refreshAuthState(); }
  Platform::Async<bool> signInWithEmail(std::string email, std::string password) const override {
    return manager()->signInWithEmail(std::move(email), std::move(password));
  }
  Platform::Async<std::optional<std::uint64_t>> signInAskingBeforeTeardown(std::string email,
                                                                           std::string password) const override {
    return manager()->signInAskingBeforeTeardown(std::move(email), std::move(password));
  }
  Platform::Async<void> continueAccountSwitch() const override { return manager()->continueAccountSwitch(); }
  Platform::Async<void> cancelAccountSwitch() const override { return manager()->cancelAccountSwitch(); }
  Platform::Async<bool> signUp(std::string email, std::string password) const override {
    return manager()->signUp(std::move(email), std::move(password));
  }
  Platform::Async<std::optional<std::uint64_t>> signUpAskingBeforeTeardown(std::string email,
                                                                           std::string password) const override {
    return manager()->signUpAskingBeforeTeardown(std::move(email), std::move(password));
  }

  // Restores the session and settles it against the data's owner before the manager starts
  // listening, so a session that must not be used is ended before the listener is installed.
  Platform::Async<void> startAuthStateListener() const override {
    {
      // The lock covers only the test and set of the flag and is released before the first
      // co_await, so no mutex is held while the coroutine is suspended. A second caller returns at
      // once, even if the first is still restoring.
      const std::lock_guard lock(mutex_);
      if (started_) co_return;
      started_ = true;
    }
    const auto platform = cloud();
    if (platform && platform->auth) {
      auto restoring = platform->auth->restoreSession();
      const auto restored = co_await std::move(restoring);
      // The order of the branches matters. An unreadable keyring is tested first, because a
      // missing user then says nothing about whether the session was removed. With owner "a": no
      // user counts as a lost sign-in, user "b" is signed out again, and user "a" passes through
      // untouched. With no owner, either outcome passes through.
      if (restored.persistence == Platform::Cloud::Auth::Persistence::memoryOnly) {
        authClientLogger().error("The kept session could not be read: the keyring is locked or not available");
        WarningHelper::showWarning(keyringUnavailableMessage, std::nullopt, WarningType::warning);
      } else if (!restored.user && !owner().empty()) {
        // The data still has its owner, so this computer never signed it out here: the kept
        // session went with a sign-out elsewhere. The data stays for the owner's next sign-in.
        authClientLogger().notice("The kept session of the data's owner is no longer in the keyring");
        Platform::Shared(SharedKeys::signInLost).set(true);
        WarningHelper::showWarning(sessionRemovedMessage, std::nullopt, WarningType::warning);
      } else if (restored.user && !owner().empty() && owner() != restored.user->uid) {
        // Every sign-in that went through made its account the data's owner: this one was still
        // waiting for the question before the owner's data goes when the program ended.
        authClientLogger().notice("The kept session never took the local data; it is signed out again");
        // A failure to end the session is only logged, so the listener is still installed below.
        try {
          platform->auth->signOut();
        } catch (const std::exception& error) {
          authClientLogger().error("Ending the kept session failed: {}", Platform::priv(std::string(error.what())));
        }
      }
    }
    // Reached after every outcome above, including when no cloud platform is configured.
    co_await manager()->startListening();
  }

  // Runs in a fixed order: wait for queued writes, end the service session, forget the user,
  // refresh the shared state, turn sync off, and remove the local data last. The queue has to be
  // waited for while the account is still signed in.
  Platform::Async<void> signOut() const override {
    const auto platform = cloud();
    if (platform && platform->database) {
      // An error from the wait is logged and the sign-out goes on; writes that are still queued do
      // not block it.
      try {
        auto waiting = platform->database->waitForPendingWrites(signOutQueueWait);
        co_await std::move(waiting);
      } catch (const std::exception& error) {
        authClientLogger().error("Waiting for the queued cloud writes failed: {}", Platform::priv(std::string(error.what())));
      }
    }
    if (platform && platform->auth) {
      std::optional<std::string> failure;
      try {
        platform->auth->signOut();
      } catch (const std::exception& error) {
        failure = error.what();
      }
      if (failure) {
        authClientLogger().error("Error signing out: {}", Platform::priv(*failure));
        WarningHelper::showWarning("Error signing out", std::nullopt, WarningType::error);
        // Leaving here keeps the manager's user, the sync flag and the local data as they were,
        // since everything that clears them comes later.
        co_return;
      }
    }
    // One manager is held for all three calls below, because a separate lookup may give another
    // instance, as the key's test value does.
    const auto accounts = manager();
    auto asking = accounts->currentUserID();
    // The id has to be read before forgetAccount() clears it; it is the fallback for the teardown
    // when the data has no owner.
    const auto signedOut = co_await std::move(asking);
    co_await accounts->forgetAccount();
    co_await accounts->refreshAuthState();
    Platform::Shared(SharedKeys::cloudSync).withLock([](bool& value) { value = false; });
    // The profile page asked first when writes were still queued, so removing them is the user's choice.
    auto removing = AccountDataTeardown::run(ownerAfterSignOut(signedOut));
    co_await std::move(removing);
  }

  Platform::Async<void> sendPasswordReset(std::string email) const override {
    const auto platform = cloud();
    if (!platform || !platform->auth) throw AuthStateManager::NotConfigured();
    auto sending = platform->auth->sendPasswordReset(std::move(email));
    co_await std::move(sending);
  }

  // Deletes through the manager and removes the local data only once that has succeeded, so a
  // failed deletion leaves this computer's data in place.
  Platform::Async<bool> deleteAccount(std::string password) const override {
    const auto platform = cloud();
    if (!platform || !platform->auth) co_return false;
    const auto account = platform->auth->currentUser();
    if (!account) co_return false;
    // Capturing the shared pointer by value keeps the platform alive for as long as the manager
    // holds the callback, which it runs between re-authentication and deletion.
    auto removal = [platform](std::string userID) { return AccountDataRemoval::run(*platform, std::move(userID)); };
    auto deleting = manager()->deleteAccount(*account, std::move(password), std::move(removal));
    if (!co_await std::move(deleting)) co_return false;
    // The account was read before the deletion, so its id is still at hand here although the
    // account is gone.
    auto removing = AccountDataTeardown::run(ownerAfterSignOut(account->uid));
    co_await std::move(removing);
    co_return true;
  }

 private:
  // Both fields are mutable because the client is handed out as a pointer to const while starting
  // has to record that it ran.
  mutable std::mutex mutex_;
  mutable bool started_ = false;
};

}  // namespace

// Tries the shared state first and the keychain second. A code found in the keychain is written
// back only if a state exists, so the lookup never creates one for a signed-out program.
Platform::Async<std::optional<std::string>> FirebaseAuthClient::recoveryCode() const {
  Platform::Shared auth{SharedKeys::authState};
  if (const auto state = auth.value(); state && state->recoveryCode && !state->recoveryCode->empty() &&
                                       *state->recoveryCode != "Error") {
    co_return state->recoveryCode;
  }
  auto asking = currentUserID();
  const auto userID = co_await std::move(asking);
  if (!userID) co_return std::nullopt;
  std::string code;
  try {
    code = KeychainHelper::getRecoveryCode(*userID);
  } catch (const std::exception& error) {
    authClientLogger().error("Failed to load recovery code from Keychain: {}", Platform::priv(std::string(error.what())));
    co_return std::nullopt;
  }
  // An empty string and the text "Error" both count as no code, the same test as for the shared
  // state above, so neither is written into it.
  if (code.empty() || code == "Error") co_return std::nullopt;
  auth.withLock([&code](std::optional<AuthState>& state) {
    if (state) state->recoveryCode = code;
  });
  co_return code;
}

Platform::Async<std::optional<std::string>> FirebaseAuthClient::email() const {
  auto asking = currentUserID();
  if (!co_await std::move(asking)) co_return std::nullopt;
  const Platform::Shared auth{SharedKeys::authState};
  const auto state = auth.value();
  if (!state || state->email.empty()) co_return std::nullopt;
  co_return state->email;
}

Platform::Async<void> FirebaseAuthClient::setRecoveryCode(std::string code) const {
  Platform::Shared auth{SharedKeys::authState};
  auth.withLock([&code](std::optional<AuthState>& state) {
    // Without a state or with an empty user id the code is dropped, so it cannot end up attached
    // to nobody.
    if (state && !state->user.userID.empty()) state->recoveryCode = std::move(code);
  });
  co_return;
}

Platform::Async<void> FirebaseAuthClient::startAuthStateListener() const { co_return; }

// With no account to rebuild from, this overwrites whatever the shared state held with the
// signed-out state.
Platform::Async<AuthState> FirebaseAuthClient::refreshAuthState() const {
  AuthState state = AuthState::signedOut();
  Platform::Shared auth{SharedKeys::authState};
  auth.withLock([&](std::optional<AuthState>& value) { value = state; });
  co_return state;
}

Platform::Async<bool> FirebaseAuthClient::signInWithEmail(std::string, std::string) const {
  throw AuthStateManager::NotConfigured();
  // The unreachable co_return makes this function a coroutine, so the error reaches the caller
  // when it awaits the result and not at the call itself. The other refusing defaults do the same.
  co_return false;
}

// Calls the virtual signInWithEmail, so a subclass that overrides only that one gets this variant
// too. It never holds a sign-in: it either throws or returns nothing, which means that the sign-in
// went through.
Platform::Async<std::optional<std::uint64_t>> FirebaseAuthClient::signInAskingBeforeTeardown(std::string email,
                                                                                             std::string password) const {
  auto signing = signInWithEmail(std::move(email), std::move(password));
  co_await std::move(signing);
  co_return std::nullopt;
}

// Nothing to do, because the default sign-in and sign-up never leave an account held; the same
// goes for the cancel below.
Platform::Async<void> FirebaseAuthClient::continueAccountSwitch() const { co_return; }

Platform::Async<void> FirebaseAuthClient::cancelAccountSwitch() const { co_return; }

Platform::Async<bool> FirebaseAuthClient::signUp(std::string, std::string) const {
  throw AuthStateManager::NotConfigured();
  co_return false;
}

Platform::Async<std::optional<std::uint64_t>> FirebaseAuthClient::signUpAskingBeforeTeardown(std::string email,
                                                                                             std::string password) const {
  auto creating = signUp(std::move(email), std::move(password));
  co_await std::move(creating);
  co_return std::nullopt;
}

// Goes through the virtual refreshAuthState, so an override decides what is published. No local
// data is removed here, unlike in the live client.
Platform::Async<void> FirebaseAuthClient::signOut() const {
  auto refreshing = refreshAuthState();
  co_await std::move(refreshing);
  Platform::Shared(SharedKeys::cloudSync).withLock([](bool& value) { value = false; });
}

Platform::Async<void> FirebaseAuthClient::sendPasswordReset(std::string) const {
  throw AuthStateManager::NotConfigured();
  co_return;
}

Platform::Async<bool> FirebaseAuthClient::deleteAccount(std::string) const { co_return false; }

// Each call makes a new client with its own started flag, so starting once is guaranteed per
// client and not across several.
std::shared_ptr<FirebaseAuthClient> FirebaseAuthClient::live() { return std::make_shared<ManagedAuthClient>(); }

FirebaseAuthClientKey::Value FirebaseAuthClientKey::liveValue() { return FirebaseAuthClient::live(); }

}  // namespace Vorna
