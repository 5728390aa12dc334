/*
 * Keeps the signed-in account's record, recovery code and sign-in state in fields_, and publishes
 * an AuthState derived from them under the shared authState key. The public coroutines run their
 * work through onActor, where refreshNow asks the identity client for its current user and
 * rebuilds the published value. A sign-in or sign-up ends in holdOrEnter: either the local data is
 * claimed and the session published, or the session is held until continueAccountSwitch or
 * cancelAccountSwitch. Changes the service reports come in through the listener and reach fields_
 * by applyChange.
 */
#include "app/Sources/Data/Firebase/Authentication/AuthStateManager.hpp"

#include <algorithm>
#include <utility>

#include "app/Sources/Data/Firebase/Authentication/AccountDataTeardown.hpp"
#include "app/Sources/Data/Firebase/Authentication/CloudDataOwnerKey.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UnsentRecords.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "platform/AppleSignIn/AppleSignIn.hpp"
#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/AuthError.hpp"
#include "platform/Cloud/AuthStateChange.hpp"
#include "platform/Cloud/CloudError.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

const Platform::Logger& managerLogger() {
  static const Platform::Logger instance{"AuthStateManager"};
  return instance;
}

// A missing code, an empty one and the literal text "Error" all count as no code. refreshNow
// relies on this when it stores an empty string for a failed lookup.
bool usableCode(const std::optional<std::string>& code) { return code && !code->empty() && *code != "Error"; }

// The keyring's code for the user; nothing when it is missing, unreadable or not a usable code.
std::optional<std::string> keyringCode(const std::string& userID) {
  if (userID.empty()) return std::nullopt;
  // A keyring that throws reads the same as one without a code, so a refresh ends as
  // unauthenticated instead of failing.
  try {
    std::optional<std::string> code = KeychainHelper::getRecoveryCode(userID);
    if (usableCode(code)) return code;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Both id fields get the service's uid. A missing email becomes an empty string, which
// registeredEmail later reports as no email.
UserInfo accountRecord(const Platform::Cloud::User& account, Platform::Date memberSince) {
  UserInfo user = UserInfo::blank();
  user.email = account.email.value_or("");
  user.id = account.uid;
  user.userID = account.uid;
  user.memberSince = memberSince;
  return user;
}

// An AuthError caught as std::exception still gives its own description here; other exceptions
// fall back to what().
std::string describeAuthFailure(const std::exception& error) {
  if (const auto* identity = dynamic_cast<const Platform::Cloud::AuthError*>(&error)) return identity->description();
  return error.what();
}

}  // namespace

AuthStateManager::AuthStateManager() : AuthStateManager(Fields{}) {}

// A new manager has registered no listener, whatever the given fields say. A copied true would
// make startListening return without registering one.
AuthStateManager::AuthStateManager(Fields initial) : fields_(std::move(initial)) { fields_.listening = false; }

// Unregisters from the very client the listener was added to, which listenedAuth_ keeps, rather
// than from whatever the dependency yields by now.
AuthStateManager::~AuthStateManager() {
  if (listenedAuth_) listenedAuth_->removeStateListener(listenerID_);
}

// Looked up anew on each call. Null means no cloud platform or no identity client: sign-in and
// sign-up then throw NotConfigured, while a refresh publishes signed out.
std::shared_ptr<Platform::Cloud::Auth> AuthStateManager::auth() const {
  const auto cloud = Platform::Dependency<CloudPlatformKey>{}();
  return cloud ? cloud->auth : nullptr;
}

// Must run on the actor, since it changes fields_ directly. Without an account it publishes signed
// out but leaves the stored record as it is, so callers that want it gone call forgetNow first. An
// account without a usable keyring code is published as unauthenticated, yet with its user and
// email.
AuthState AuthStateManager::refreshNow() {
  const auto identity = auth();
  // A held sign-in reads signed out: no client works as that user before the data is its own.
  const auto account = identity && !fields_.heldAccount ? identity->currentUser() : std::nullopt;
  AuthState state = AuthState::signedOut();
  if (account) {
    fields_.user = accountRecord(*account, account->creationDate.value_or(Platform::Date::now()));
    fields_.authenticationState = AuthenticationState::authenticated;
    // The keyring is read again on every refresh that finds an account and wins over the code in
    // memory. A code set through setRecoveryCode but absent from the keyring is therefore replaced
    // by an empty one here.
    if (const auto code = keyringCode(fields_.user.id)) {
      fields_.recoveryCode = code;
    } else {
      fields_.recoveryCode = std::string();
      fields_.authenticationState = AuthenticationState::unauthenticated;
    }
    state = AuthState(usableCode(fields_.recoveryCode) ? AuthenticationState::authenticated
                                                      : AuthenticationState::unauthenticated,
                      fields_.user.userName, fields_.user.email, "", fields_.recoveryCode, fields_.user);
  }
  Platform::Shared(SharedKeys::authState).withLock([&state](std::optional<AuthState>& value) { value = state; });
  return state;
}

// The captured pointer keeps the manager alive until its turn on the actor has run.
Platform::Async<AuthState> AuthStateManager::refreshAuthState() {
  return onActor([self = shared_from_this()] { return self->refreshNow(); });
}

Platform::Async<std::optional<std::string>> AuthStateManager::registeredEmail() {
  return onActor([self = shared_from_this()]() -> std::optional<std::string> {
    if (self->fields_.user.email.empty()) {
      managerLogger().error("No registered email.");
      return std::nullopt;
    }
    return self->fields_.user.email;
  });
}

// Tries the code in memory first, then the keyring, and remembers what the keyring gave. When
// neither has one, fields_ becomes unauthenticated, but nothing is published until the next
// refresh.
Platform::Async<std::optional<std::string>> AuthStateManager::loadRecoveryCode() {
  return onActor([self = shared_from_this()]() -> std::optional<std::string> {
    if (usableCode(self->fields_.recoveryCode)) return self->fields_.recoveryCode;
    if (auto code = keyringCode(self->fields_.user.id)) {
      self->fields_.recoveryCode = code;
      return code;
    }
    self->fields_.authenticationState = AuthenticationState::unauthenticated;
    managerLogger().error("Failed to load recovery code from Keychain: {}",
                   Platform::priv(std::string("There is no recovery code in the keyring.")));
    return std::nullopt;
  });
}

Platform::Async<std::optional<std::string>> AuthStateManager::currentUserID() {
  return onActor([self = shared_from_this()]() -> std::optional<std::string> {
    if (self->fields_.user.id.empty()) return std::nullopt;
    return self->fields_.user.id;
  });
}

namespace {

// After a sign-in or sign-up: another account's data goes before anything of this one is published
// or written, then the session is published.
Platform::Async<bool> enterAccount(std::shared_ptr<AuthStateManager> self, std::string userID) {
  co_await AccountDataTeardown::claimFor(std::move(userID));
  // Provisional: the refresh that follows sets unauthenticated again when the keyring holds no
  // code for this account.
  co_await self->setAuthenticationState(AuthenticationState::authenticated);
  co_await self->refreshAuthState();
  co_return true;
}

// How many records would go with the local data if someone other than its owner signed in now;
// nothing to count while the data has no owner. Counted before the service is asked: once the
// other account is signed in there, the cloud database's copy and queue are that account's.
Platform::Async<std::uint64_t> recordsOnlyHere(std::string owner) {
  if (owner.empty()) co_return 0;
  auto counting = UnsentRecords::count();
  co_return co_await std::move(counting);
}

// After the service signed `userID` in (or made the account): held for the user's answer while
// `onlyHere` records of another owner's data would go, else the account is entered.
Platform::Async<std::optional<std::uint64_t>> holdOrEnter(std::shared_ptr<AuthStateManager> self, std::string userID,
                                                          const std::string& owner, std::uint64_t onlyHere) {
  // With 3 records owned by "a", a sign-in as "b" is held and 3 is returned, while a sign-in as
  // "a" enters at once because its own data stays. Callers that do not ask pass 0, so their
  // sessions are not held.
  if (onlyHere > 0 && userID != owner) {
    managerLogger().info("The new session waits for the user's answer before another account's data goes");
    co_await self->holdAccount(userID);
    co_return onlyHere;
  }
  // This session replaced any session still held at the service.
  co_await self->holdAccount(std::nullopt);
  auto entering = enterAccount(std::move(self), std::move(userID));
  co_await std::move(entering);
  co_return std::nullopt;
}

// Sign-in with or without the question before another account's data goes: nothing when the
// sign-in went through, else the count of the records that would go, with the session held.
Platform::Async<std::optional<std::uint64_t>> signInOnActor(std::shared_ptr<AuthStateManager> self,
                                                            std::shared_ptr<Platform::Cloud::Auth> identity,
                                                            std::string email, std::string password, bool asks) {
  if (!identity) throw AuthStateManager::NotConfigured();
  // Read before the service is asked and kept for the comparison in holdOrEnter, as claimFor later
  // overwrites the shared value.
  const std::string owner = Platform::Shared(SharedKeys::cloudDataOwner).value();
  std::uint64_t onlyHere = 0;
  if (asks) onlyHere = co_await recordsOnlyHere(owner);
  // A coroutine cannot co_await inside a catch handler, so the error is stored here, the clean-up
  // runs after the block, and the caller still receives the original exception.
  std::exception_ptr failure;
  std::string userID;
  try {
    auto signing = identity->signIn(std::move(email), std::move(password));
    const auto result = co_await std::move(signing);
    managerLogger().info("User sign-in succeeded for auth account {}", Platform::priv(result.user.uid));
    userID = result.user.uid;
  } catch (const std::exception& error) {
    managerLogger().error("Email/password sign-in failed: {}", Platform::priv(describeAuthFailure(error)));
    failure = std::current_exception();
  }
  if (failure) {
    WarningHelper::showWarning("Error signing in", std::nullopt, WarningType::error);
    // fields() returns a copy, so the cleared email takes effect only through setUser. The refresh
    // then decides what is published: if the service still has a current user, the record is
    // filled again from that account.
    auto user = co_await self->fields();
    user.user.email.clear();
    co_await self->setUser(user.user);
    co_await self->setAuthenticationState(AuthenticationState::unauthenticated);
    co_await self->refreshAuthState();
    std::rethrow_exception(failure);
  }
  auto entering = holdOrEnter(std::move(self), std::move(userID), owner, onlyHere);
  co_return co_await std::move(entering);
}

Platform::Async<void> continueOnActor(std::shared_ptr<AuthStateManager> self) {
  // Works on a copy of the fields, so the held id stays readable throughout. With nothing held, as
  // on a second call after the first has finished, it returns at once.
  const auto fields = co_await self->fields();
  if (!fields.heldAccount) co_return;
  // Still held while the other account's data goes, so nothing publishes the new user meanwhile.
  co_await AccountDataTeardown::claimFor(*fields.heldAccount);
  // The hold has to be lifted before the refresh, because refreshNow publishes signed out while an
  // account is held.
  co_await self->holdAccount(std::nullopt);
  co_await self->setAuthenticationState(AuthenticationState::authenticated);
  co_await self->refreshAuthState();
}

// Ends the held session at the service first and lifts the hold afterwards; the other way round, a
// refresh in between could publish the account the user just declined. The local data and its
// owner are not touched. An account created by a sign-up stays at the service, since this only
// signs out.
Platform::Async<void> cancelOnActor(std::shared_ptr<AuthStateManager> self, std::shared_ptr<Platform::Cloud::Auth> identity) {
  const auto fields = co_await self->fields();
  if (!fields.heldAccount) co_return;
  if (identity) {
    try {
      identity->signOut();
    } catch (const std::exception& error) {
      // Still signed in at the service: the session stays held, so nothing works as that user.
      managerLogger().error("Ending the held session failed: {}", Platform::priv(describeAuthFailure(error)));
      WarningHelper::showWarning("Error signing out", std::nullopt, WarningType::error);
      co_return;
    }
  }
  co_await self->holdAccount(std::nullopt);
  co_await self->forgetAccount();
  co_await self->refreshAuthState();
}

// Sign-up with or without the same question: the account is made at the service either way.
Platform::Async<std::optional<std::uint64_t>> signUpOnActor(std::shared_ptr<AuthStateManager> self,
                                                            std::shared_ptr<Platform::Cloud::Auth> identity,
                                                            std::string email, std::string password, bool asks) {
  if (!identity) throw AuthStateManager::NotConfigured();
  const std::string owner = Platform::Shared(SharedKeys::cloudDataOwner).value();
  std::uint64_t onlyHere = 0;
  if (asks) onlyHere = co_await recordsOnlyHere(owner);
  std::exception_ptr failure;
  std::string userID;
  try {
    auto creating = identity->createAccount(std::move(email), std::move(password));
    const auto result = co_await std::move(creating);
    managerLogger().info("User sign-up succeeded for auth account {}", Platform::priv(result.user.uid));
    userID = result.user.uid;
  } catch (const std::exception& error) {
    managerLogger().error("Email/password sign-up failed: {}", Platform::priv(describeAuthFailure(error)));
    failure = std::current_exception();
  }
  if (failure) {
    // Unlike a failed sign-in, this shows no warning and does not clear the email itself; the
    // state is refreshed and the error goes to the caller.
    co_await self->refreshAuthState();
    std::rethrow_exception(failure);
  }
  auto entering = holdOrEnter(std::move(self), std::move(userID), owner, onlyHere);
  co_return co_await std::move(entering);
}

}  // namespace

// Does not ask, so the session is entered directly and another account's local data goes without a
// question. The result is true or an exception, never false.
Platform::Async<bool> AuthStateManager::signInWithEmail(std::string email, std::string password) {
  auto signing = onActor(signInOnActor(shared_from_this(), auth(), std::move(email), std::move(password), false));
  co_await std::move(signing);
  co_return true;
}

// No value means the account was entered. A number means the session is held, and the caller
// settles it with continueAccountSwitch or cancelAccountSwitch.
Platform::Async<std::optional<std::uint64_t>> AuthStateManager::signInAskingBeforeTeardown(std::string email,
                                                                                          std::string password) {
  return onActor(signInOnActor(shared_from_this(), auth(), std::move(email), std::move(password), true));
}

Platform::Async<void> AuthStateManager::continueAccountSwitch() { return onActor(continueOnActor(shared_from_this())); }

Platform::Async<void> AuthStateManager::cancelAccountSwitch() {
  return onActor(cancelOnActor(shared_from_this(), auth()));
}

// Setting an id wipes the stored account and publishes signed out in the same turn. Passing
// nullopt merely lifts the hold and publishes nothing, so callers refresh afterwards.
Platform::Async<void> AuthStateManager::holdAccount(std::optional<std::string> userID) {
  return onActor([self = shared_from_this(), userID = std::move(userID)] {
    self->fields_.heldAccount = userID;
    if (!userID) return;
    // What the identity client's listener set for the new user meanwhile is forgotten too.
    self->forgetNow();
    self->refreshNow();
  });
}

Platform::Async<bool> AuthStateManager::signUp(std::string email, std::string password) {
  auto creating = onActor(signUpOnActor(shared_from_this(), auth(), std::move(email), std::move(password), false));
  co_await std::move(creating);
  co_return true;
}

Platform::Async<std::optional<std::uint64_t>> AuthStateManager::signUpAskingBeforeTeardown(std::string email,
                                                                                          std::string password) {
  return onActor(signUpOnActor(shared_from_this(), auth(), std::move(email), std::move(password), true));
}

namespace {

// `self` keeps the manager alive while the deletion runs.
Platform::Async<bool> deleteOnActor([[maybe_unused]] std::shared_ptr<AuthStateManager> self,
                                    std::shared_ptr<Platform::Cloud::Auth> identity,
                                    Platform::Cloud::User account, std::string password,
                                    AuthStateManager::DataRemoval removeData) {
  const auto report = [](const std::string& description) {
    managerLogger().error("Account deletion failed: {}", Platform::priv(description));
    WarningHelper::showWarning("Error deleting account", description, WarningType::error);
  };
  if (!identity) {
    report(AuthStateManager::NotConfigured().what());
    co_return false;
  }
  if (std::ranges::find(account.providerIDs, Platform::AppleSignIn::providerID) != account.providerIDs.end()) {
    // Its token can only be revoked through the sheet this desktop lacks.
    report(std::string(AuthStateManager::appleAccountMessage));
    co_return false;
  }
  // The password check below needs an email, so an account without one ends here.
  if (!account.email || account.email->empty()) co_return false;
  // Carries the first error through three steps: password check, data removal, account deletion.
  // Each later step runs only while this is empty, so a wrong password removes nothing and a
  // failed removal keeps the account.
  std::optional<std::string> failure;
  try {
    auto checking = identity->reauthenticate(*account.email, std::move(password));
    co_await std::move(checking);
  } catch (const std::exception& error) {
    failure = describeAuthFailure(error);
  }
  // An empty removeData skips this step, and the account is deleted right after the password
  // check.
  if (!failure && removeData) {
    try {
      auto removing = removeData(account.uid);
      co_await std::move(removing);
    } catch (const Platform::Cloud::AuthError& error) {
      // The networkError code is what AccountDataRemoval raises for an unreachable service or a
      // delete still queued, so the user reads the offline message instead of a technical
      // description. This handler must stand before the one for std::exception, which would
      // otherwise catch it.
      failure = error.code() == Platform::Cloud::AuthError::Code::networkError
                    ? std::string(AuthStateManager::offlineDeletionMessage)
                    : describeAuthFailure(error);
    } catch (const Platform::Cloud::CloudError& error) {
      using Code = Platform::Cloud::CloudError::Code;
      // An unavailable service and a passed deadline are both reported as being offline; other
      // codes show their own description.
      failure = error.code() == Code::unavailable || error.code() == Code::deadlineExceeded
                    ? std::string(AuthStateManager::offlineDeletionMessage)
                    : error.description();
    } catch (const std::exception& error) {
      failure = describeAuthFailure(error);
    }
  }
  if (!failure) {
    try {
      auto deleting = identity->deleteAccount();
      co_await std::move(deleting);
    } catch (const std::exception& error) {
      failure = describeAuthFailure(error);
    }
  }
  if (failure) {
    report(*failure);
    co_return false;
  }
  // Reports the deletion at the service. This function itself changes neither fields_ nor the
  // local data.
  co_return true;
}

}  // namespace

Platform::Async<bool> AuthStateManager::deleteAccount(Platform::Cloud::User account, std::string password,
                                                      DataRemoval removeData) {
  return onActor(deleteOnActor(shared_from_this(), auth(), std::move(account), std::move(password), std::move(removeData)));
}

// Like the other two setters below, this changes fields_ without publishing; the shared authState
// follows at the next refresh.
Platform::Async<void> AuthStateManager::setUser(UserInfo user) {
  return onActor([self = shared_from_this(), user = std::move(user)] { self->fields_.user = user; });
}

Platform::Async<void> AuthStateManager::setAuthenticationState(AuthenticationState state) {
  return onActor([self = shared_from_this(), state] { self->fields_.authenticationState = state; });
}

// Kept in memory only: nothing is written to the keyring here, and the next refresh with an
// account reads the keyring's code over it.
Platform::Async<void> AuthStateManager::setRecoveryCode(std::string code) {
  return onActor([self = shared_from_this(), code = std::move(code)] { self->fields_.recoveryCode = code; });
}

Platform::Async<void> AuthStateManager::forgetAccount() {
  return onActor([self = shared_from_this()] { self->forgetNow(); });
}

// Must run on the actor. It leaves heldAccount and listening alone, so a hold outlasts it, and it
// does not publish.
void AuthStateManager::forgetNow() {
  fields_.user = UserInfo::blank();
  fields_.recoveryCode.reset();
  fields_.authenticationState = AuthenticationState::unauthenticated;
}

// Hands out a snapshot: changes made to it do not reach the manager, and later changes of the
// manager do not show in it.
Platform::Async<AuthStateManager::Fields> AuthStateManager::fields() {
  return onActor([self = shared_from_this()] { return self->fields_; });
}

// A second call returns early, so one manager registers one listener. Without an identity client
// the flag stays false, and a later call can try again.
Platform::Async<void> AuthStateManager::startListening() {
  return onActor([self = shared_from_this()] {
    if (self->fields_.listening) return;
    const auto identity = self->auth();
    if (!identity) return;
    self->fields_.listening = true;
    self->listenedAuth_ = identity;
    // The callback holds a weak pointer, as a strong one would let the client keep the manager
    // alive and its destructor could not unregister the listener.
    self->listenerID_ = identity->addStateListener(
        [weak = std::weak_ptr(self)](const Platform::Cloud::AuthStateChange& change) {
          if (const auto manager = weak.lock()) manager->handleAuthStateChange(change);
        });
  });
}

Platform::Async<void> AuthStateManager::applyChange(std::optional<UserInfo> user) {
  // One turn of the actor: a sign-in held meanwhile is never undone halfway.
  return onActor([self = shared_from_this(), user = std::move(user)] {
    // While a session is held, a reported sign-in is dropped, because that user may not be
    // published before the data is theirs. A reported sign-out still goes through and leaves the
    // hold in place.
    if (user && self->fields_.heldAccount) return;
    if (user) {
      self->fields_.user = *user;
      self->fields_.authenticationState = AuthenticationState::authenticated;
    } else {
      self->forgetNow();
    }
    // Has the last word: it replaces the authenticated state set above when the keyring has no
    // code for the account.
    self->refreshNow();
  });
}

// Does not touch fields_ itself. It turns the change into a record and spawns applyChange on the
// executor, so the new state is not yet applied when this returns.
void AuthStateManager::handleAuthStateChange(const Platform::Cloud::AuthStateChange& change) {
  if (change.reason == Platform::Cloud::AuthStateChange::Reason::endedByService) {
    // Not the user's sign-out: the data and the queued writes stay for the same user's next sign-in.
    AccountDataTeardown::detachListeners();
    WarningHelper::showWarning(sessionEndedMessage, std::nullopt, WarningType::warning);
  }
  std::optional<UserInfo> user;
  // A change without a user leaves the record empty, which applyChange treats as a sign-out.
  if (change.user) user = accountRecord(*change.user, change.user->creationDate.value_or(Platform::Date::now()));
  Platform::spawn(executor(), applyChange(std::move(user)));
}

// The manager must be owned by a shared_ptr, because its methods call shared_from_this, which
// throws otherwise. Each call makes a new manager, and it hears nothing from the service until
// startListening runs.
AuthStateManagerKey::Value AuthStateManagerKey::liveValue() { return std::make_shared<AuthStateManager>(); }
AuthStateManagerKey::Value AuthStateManagerKey::testValue() { return std::make_shared<AuthStateManager>(); }

}  // namespace Vorna
