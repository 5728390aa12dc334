/*
 * Runs the account tray's sign-up, sign-in, password reset and recovery code steps as a reducer
 * plus coroutine effects. The reducer changes the state at once and, where slow work is needed,
 * starts an effect with its own copies of the input; effects reach the state only by sending
 * actions back. The busy flag joins the two: the reducer sets it before starting work, and a final
 * WorkFinished clears it. A sign-up or sign-in that must first ask about unsent records ends its
 * effect with the flag still set, and the user's answer starts a second effect that completes or
 * cancels the work.
 */
#include "app/Sources/Settings/Account/VornaAccountTrayFeature.hpp"

#include <algorithm>
#include <utility>

#include "app/Sources/Data/Firebase/Authentication/CloudDataOwnerKey.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/Authentication/RecoveryCodeCheck.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoFirestoreClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "app/Sources/Utils/AuthErrorMessage.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Tray = VornaAccountTrayFeature;
using Stage = Tray::Stage;

// The function-local static is built on first use, so the logger depends on no initialisation
// order between source files.
Platform::Logger& trayLogger() {
  static Platform::Logger logger{"VornaAccountTrayFeature"};
  return logger;
}

// What a failed sign-in tells the user: the service's reason, or a plain request to try later
// where the failure carries no words of its own.
std::string signInFailureMessage(const std::exception& error) {
  // The search for a character other than white space finds nothing both in an empty message and
  // in one of blanks only, so either gets the fallback text.
  std::string message = authErrorMessage(error);
  if (message.find_first_not_of(" \t\r\n") == std::string::npos) message = "Please try again later.";
  return message;
}

// The text "Error" counts as no code, just like an empty string, so a value read from the keyring
// or a record must pass here before it is used.
bool usableRecoveryCode(std::string_view code) { return !code.empty() && code != "Error"; }

// Keeps the escrow key of a new account: the key its first sealed code will open with.
void keepNewEscrowKey(const std::string& password, const std::string& userID) {
  try {
    // A failure is only logged, so the sign-up that calls this goes on to store the recovery code
    // and show it to the user.
    UserInfoFirestoreClient::keepNewEscrowKey(password, userID);
  } catch (const std::exception& error) {
    trayLogger().error("The escrow key could not be kept: {}", Platform::priv(std::string(error.what())));
  }
}

// The record as this computer stores it: the code lives in the keyring and, sealed, in the cloud.
UserInfo withoutCode(UserInfo info) {
  // The parameter is a copy, so clearing the code here leaves the caller's record with its own.
  info.recoveryCode.reset();
  return info;
}

// Moves the tray by sending UpdateStage, with the spring animation when asked. Send is held by
// reference across the suspension, so a caller must await this before it moves its own send on or
// returns; the other helpers here that take a reference rely on the same.
Platform::Async<void> sendStage(Tray::Send& send, Stage stage, bool animated = false) {
  auto sending = animated ? send(Tray::UpdateStage{stage}, Tray::stageSpring) : send(Tray::UpdateStage{stage});
  co_await std::move(sending);
}

// Shows the warning and keeps its reason in the tray, where the user reads it beside the form.
Platform::Async<void> reportFailure(Tray::Send& send, std::string_view title, const std::string& message) {
  // Where a failure also changes the stage, that move must come first: UpdateStage clears the
  // failure message when the stage differs, and would wipe the text set here.
  WarningHelper::showWarning(title, message, WarningType::error);
  auto telling = send(Tray::FailureShown{message});
  co_await std::move(telling);
}

// Each path that ends the work has to come through here, since WorkFinished is what lets the
// reducer accept the next sign-up, sign-in, reset or code.
Platform::Async<void> finish(Tray::Send& send) {
  auto sending = send(Tray::WorkFinished{});
  co_await std::move(sending);
}

Platform::Async<void> refresh(const std::shared_ptr<const FirebaseAuthClient>& auth) {
  auto refreshing = auth->refreshAuthState();
  co_await std::move(refreshing);
}

}  // namespace

// Gives the stage Back leads to, one step at a time: passwordCreation goes to emailEntry, and
// emailEntry to signInOptions. The remaining stages, passwordResetRequest among them, have no
// target, and BackTapped then changes nothing.
std::optional<Stage> VornaAccountTrayFeature::backTarget(Stage stage) {
  switch (stage) {
    case Stage::signIn:
    case Stage::emailEntry: return Stage::signInOptions;
    case Stage::emailVerification:
    case Stage::passwordCreation: return Stage::emailEntry;
    default: return std::nullopt;
  }
}

// Checks the shape of an address without asking any service: no blanks, one @ with text before it,
// and a domain with a dot inside it.
bool VornaAccountTrayFeature::isValidEmail(std::string_view email) {
  if (email.empty() || std::ranges::any_of(email, [](char c) { return c == ' ' || c == '\t' || c == '\n'; })) {
    return false;
  }
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view domain = email.substr(at + 1);
  const auto dot = domain.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 3 <= domain.size();
}

// Takes the shared profile names together with the owner of the data they belong to, so that
// signedUpEffect can later tell whether the new account may have them.
VornaAccountTrayFeature::TypedProfile VornaAccountTrayFeature::typedProfile() {
  const UserInfo profile = Platform::Shared(SharedKeys::userInfo).value();
  return {profile.userName, profile.nickname, Platform::Shared(SharedKeys::cloudDataOwner).value()};
}

// Creates the account, then either hands over to signedUpEffect or stops to ask about unsent
// records. The parameters are values, which a coroutine keeps in its frame, so the address,
// password and clients outlive the reducer call that started it.
Platform::Async<void> VornaAccountTrayFeature::signUpEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                            std::shared_ptr<UserDatabase> users, std::string email,
                                                            std::string password) {
  // The name typed on the profile page while signed out belongs to the account made now; read
  // before the sign-up, which may clear this computer's data for the new account.
  const TypedProfile typed = typedProfile();
  // The catch block only notes the failure, because C++ allows no co_await inside a handler; the
  // reporting follows after it. The other effects use the same pattern.
  std::optional<std::string> failure;
  std::optional<std::uint64_t> held;
  try {
    auto signingUp = auth->signUpAskingBeforeTeardown(email, password);
    held = co_await std::move(signingUp);
  } catch (const std::exception& error) {
    failure = authErrorMessage(error);
  }
  if (failure) {
    co_await reportFailure(send, "Error signing up", *failure);
    co_await refresh(auth);
    co_await finish(send);
    co_return;
  }
  // Tests whether a count came back, not its size: a count of 0 still holds the sign-up and asks.
  if (held) {
    // As for a sign-in: the tray stays busy until the user answers.
    auto asking = send(AccountSwitchHeld{.unsentRecords = *held, .newAccount = true});
    co_await std::move(asking);
    co_return;
  }
  auto finishing = signedUpEffect(std::move(send), std::move(auth), std::move(users), std::move(email),
                                  std::move(password), typed);
  co_await std::move(finishing);
}

// Picks up a held sign-up once the user agrees: lets the account switch go on, then runs the same
// ending as a sign-up that was never held.
Platform::Async<void> VornaAccountTrayFeature::newAccountSwitchEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                                      std::shared_ptr<UserDatabase> users, std::string email,
                                                                      std::string password) {
  // Still the held data's, read before it goes, as the sign-up reads it before the service.
  const TypedProfile typed = typedProfile();
  auto going = auth->continueAccountSwitch();
  co_await std::move(going);
  auto finishing = signedUpEffect(std::move(send), std::move(auth), std::move(users), std::move(email),
                                  std::move(password), typed);
  co_await std::move(finishing);
}

// The shared ending of a sign-up: makes the recovery code, builds the user record around it, keeps
// both on this computer and shows the code. It needs the service to have signed the new user in
// already, since the ID comes from the refreshed state.
Platform::Async<void> VornaAccountTrayFeature::signedUpEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                              std::shared_ptr<UserDatabase> users, std::string email,
                                                              std::string password, TypedProfile typed) {
  auto refreshing = auth->refreshAuthState();
  const AuthState state = co_await std::move(refreshing);
  const std::string code = ZelCore::CryptoUtils::randomNonceString(32);
  auto keeping = auth->setRecoveryCode(code);
  co_await std::move(keeping);
  // No path makes a code nobody keeps: without the service's e-mail the typed one stands in.
  const std::string userID = state.user.id;
  // The same user ID fills both id fields. The code is set on the record here but is stripped
  // again by withoutCode before the record reaches the database.
  UserInfo record = UserInfo::blank();
  record.completedTasks = 0;
  record.email = state.user.email.empty() ? email : state.user.email;
  record.id = userID;
  record.userID = userID;
  record.recoveryCode = code;
  // A profile of data another account owns is that account's: the new one starts without.
  if (typed.owner.empty() || typed.owner == userID) {
    record.userName = typed.userName;
    record.nickname = typed.nickname;
  }
  // The code reaches the state before anything is stored, so the recoveryCode stage can show it
  // even if the keyring refuses it below.
  auto showing = send(UpdateRecoveryCode{code});
  co_await std::move(showing);
  // Without a user ID there is nothing to file the key, code or record under, so storing is
  // skipped while the code is still shown.
  if (!userID.empty()) {
    keepNewEscrowKey(password, userID);
    try {
      KeychainHelper::saveRecoveryCode(code, userID);
    } catch (const std::exception& error) {
      trayLogger().error("The recovery code could not be kept: {}", Platform::priv(std::string(error.what())));
    }
    if (users) {
      auto storing = users->upsertUserInfo(withoutCode(record));
      co_await std::move(storing);
    }
  }
  co_await refresh(auth);
  // The stage changes before the work is marked finished, so the tray is still busy when the code
  // appears and takes no second sign-up in between.
  co_await sendStage(send, Stage::recoveryCode);
  co_await finish(send);
}

// Signs in with the typed address and password, then hands over to signedInEffect, unless the
// sign-in fails or is held for the question about unsent records.
Platform::Async<void> VornaAccountTrayFeature::signInEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                            std::shared_ptr<const FirestoreClient> cloud,
                                                            std::shared_ptr<UserDatabase> users, std::string email,
                                                            std::string password) {
  std::optional<std::string> failure;
  std::optional<std::uint64_t> held;
  try {
    auto signing = auth->signInAskingBeforeTeardown(email, password);
    held = co_await std::move(signing);
  } catch (const std::exception& error) {
    failure = signInFailureMessage(error);
  }
  if (failure) {
    // Sent ahead of the report because a real change of stage clears the failure message. When the
    // tray already shows signIn the move changes nothing.
    co_await sendStage(send, Stage::signIn);
    co_await reportFailure(send, "Error signing in", *failure);
    co_await finish(send);
    co_return;
  }
  if (held) {
    // The tray stays busy until the user answers; the answer's effect finishes the work.
    auto asking = send(AccountSwitchHeld{*held});
    co_await std::move(asking);
    co_return;
  }
  auto finishing = signedInEffect(std::move(send), std::move(auth), std::move(cloud), std::move(users), std::move(email),
                                  std::move(password));
  co_await std::move(finishing);
}

// Continues a held sign-in after the user agrees. The switch must be through before signedInEffect
// runs, as that refreshes the auth state and fetches the record of the user it finds.
Platform::Async<void> VornaAccountTrayFeature::accountSwitchEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                                   std::shared_ptr<const FirestoreClient> cloud,
                                                                   std::shared_ptr<UserDatabase> users, std::string email,
                                                                   std::string password) {
  auto going = auth->continueAccountSwitch();
  co_await std::move(going);
  auto finishing = signedInEffect(std::move(send), std::move(auth), std::move(cloud), std::move(users), std::move(email),
                                  std::move(password));
  co_await std::move(finishing);
}

Platform::Async<void> VornaAccountTrayFeature::accountSwitchCancelEffect(Send send,
                                                                         std::shared_ptr<const FirebaseAuthClient> auth) {
  // The held sign-in left the tray busy, so dropping it must also finish the work or the forms
  // would stay locked.
  auto cancelling = auth->cancelAccountSwitch();
  co_await std::move(cancelling);
  co_await finish(send);
}

// The shared ending of a sign-in: fetches the user's record, picks a recovery code, keeps both on
// this computer and shows allSet. Without a usable code it leads to recoveryCodeRequest, where
// recoveryCodeEffect takes over.
Platform::Async<void> VornaAccountTrayFeature::signedInEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                              std::shared_ptr<const FirestoreClient> cloud,
                                                              std::shared_ptr<UserDatabase> users, std::string email,
                                                              std::string password) {
  std::optional<std::string> failure;
  auto refreshing = auth->refreshAuthState();
  const AuthState state = co_await std::move(refreshing);
  std::optional<UserInfo> record;
  try {
    // With no cloud client the record stays unset and no exception is thrown, so the sign-in ends
    // in the missing-record branch below.
    if (cloud && cloud->userClient) {
      // The key the password gives for the escrow, kept before the fetch opens it with that key.
      auto keeping = cloud->userClient->keepEscrowKey(password);
      co_await std::move(keeping);
      auto fetching = cloud->userClient->fetchUserInfo();
      record = co_await std::move(fetching);
    }
  } catch (const std::exception& error) {
    failure = signInFailureMessage(error);
  }
  if (failure) {
    co_await sendStage(send, Stage::signIn);
    co_await reportFailure(send, "Error signing in", *failure);
    co_await finish(send);
    co_return;
  }
  if (!record) {
    co_await sendStage(send, Stage::signIn);
    WarningHelper::showWarning("Error fetching user info", "Please try logging in again.", WarningType::error);
    co_await refresh(auth);
    co_await finish(send);
    co_return;
  }
  // The address typed for this sign-in replaces the one in the fetched record before it is stored.
  record->email = email;
  std::optional<std::string> chosen;
  try {
    // The keyring's code wins over the record's. If the keyring gives "Error" and the record holds
    // "k7", "k7" is chosen; if neither is usable, chosen stays empty. A keyring that throws is
    // treated like one without a code, so the record is still tried.
    const std::string kept = KeychainHelper::getRecoveryCode(record->id);
    if (usableRecoveryCode(kept)) {
      chosen = kept;
    } else if (record->recoveryCode && usableRecoveryCode(*record->recoveryCode)) {
      chosen = record->recoveryCode;
    }
  } catch (const std::exception&) {
    if (record->recoveryCode && usableRecoveryCode(*record->recoveryCode)) chosen = record->recoveryCode;
  }
  // The record is not stored on this path. Once the user enters a code, recoveryCodeEffect fetches
  // it again and saves it then.
  if (!chosen) {
    co_await sendStage(send, Stage::recoveryCodeRequest, true);
    co_await refresh(auth);
    co_await finish(send);
    co_return;
  }
  auto keeping = auth->setRecoveryCode(*chosen);
  co_await std::move(keeping);
  // The refresh below reads the keyring: a code that came from the record is kept there too.
  try {
    KeychainHelper::saveRecoveryCode(*chosen, record->id);
  } catch (const std::exception& error) {
    trayLogger().error("The recovery code could not be kept: {}", Platform::priv(std::string(error.what())));
  }
  if (users) {
    auto storing = users->upsertUserInfo(withoutCode(*record));
    co_await std::move(storing);
  }
  co_await sendStage(send, Stage::allSet);
  co_await refresh(auth);
  co_await finish(send);
}

// Asks the service for a reset mail. Only success sends PasswordResetSent; a failure shows a
// warning and sets no failure message in the tray.
Platform::Async<void> VornaAccountTrayFeature::passwordResetEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                                   std::string email) {
  // The reducer has already marked the tray busy, so even this early exit has to finish the work.
  if (email.empty()) {
    WarningHelper::showWarning("Please enter your email address", std::nullopt, WarningType::warning);
    co_await finish(send);
    co_return;
  }
  bool failed = false;
  try {
    auto sending = auth->sendPasswordReset(email);
    co_await std::move(sending);
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) {
    WarningHelper::showWarning("Error requesting password change", std::nullopt, WarningType::error);
  } else {
    auto telling = send(PasswordResetSent{});
    co_await std::move(telling);
  }
  co_await finish(send);
}

// Tests a typed code against the signed-in user's data, and only if it opens that data keeps it
// and moves on to allSet. The code arrives already trimmed by the reducer.
Platform::Async<void> VornaAccountTrayFeature::recoveryCodeEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                                  std::shared_ptr<const FirestoreClient> cloud,
                                                                  std::shared_ptr<UserDatabase> users, std::string code) {
  constexpr std::string_view failedTitle = "Error updating recovery code";
  co_await refresh(auth);
  std::optional<std::string> failure;
  std::optional<UserInfo> record;
  // Starts as true because the check runs only with both a user ID and a cloud platform; if either
  // is absent, the code passes on unchecked.
  bool opens = true;
  try {
    if (cloud && cloud->userClient) {
      auto fetching = cloud->userClient->fetchUserInfo();
      record = co_await std::move(fetching);
    }
    auto asking = auth->currentUserID();
    const auto userID = co_await std::move(asking);
    if (userID) {
      const auto platform = Platform::Dependency<CloudPlatformKey>{}();
      if (platform) {
        auto checking = RecoveryCodeCheck::opensUserData(*platform, *userID, code);
        opens = co_await std::move(checking);
      }
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // A wrong code is no exception, so it is turned into a failure here and shares the reporting
  // below. An error already caught keeps its own message.
  if (!failure && !opens) failure = std::string(wrongCodeMessage);
  if (!failure) {
    try {
      // Without a user record the checked code is still kept, so "all set" holds.
      std::optional<std::string> userID;
      if (record) {
        userID = record->id;
      } else {
        auto asking = auth->currentUserID();
        userID = co_await std::move(asking);
      }
      // Nothing is kept before the check has passed. Unlike in signedInEffect, a keyring error
      // here is not just logged: it lands in the catch below, and the user stays on this stage
      // with the reason.
      if (userID) KeychainHelper::saveRecoveryCode(code, *userID);
      if (record) {
        trayLogger().info("Fetched user info successfully");
        trayLogger().info("Recovery code updated successfully");
      }
      auto keeping = auth->setRecoveryCode(code);
      co_await std::move(keeping);
      if (record && users) {
        auto saving = users->saveUserInfo(withoutCode(*record));
        co_await std::move(saving);
      }
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  if (failure) {
    co_await reportFailure(send, failedTitle, *failure);
    co_await finish(send);
    co_return;
  }
  co_await refresh(auth);
  co_await sendStage(send, Stage::allSet, true);
  co_await finish(send);
}

// Applies one action to the state and returns the effect to run, or an empty one. The visit needs
// a handler for every action type, so adding an action without one does not compile.
VornaAccountTrayFeature::Effect VornaAccountTrayFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const SetEmail& set) -> Effect {
            state.email = set.email;
            return {};
          },
          [&](const SetRecoveryCode& set) -> Effect {
            state.recoveryCode = set.code;
            return {};
          },
          [&](const CreateAccount& create) -> Effect {
            // A second tap while work is running is dropped, so two effects never sign in or up at
            // once. The flag is set before the effect starts, which closes the gap between the
            // two.
            if (state.isWorking) return {};
            state.isWorking = true;
            state.failureMessage.reset();
            return Effect::run(&signUpEffect, authClient(), dataManager().userDB, state.email, create.password);
          },
          [&](const SignIn& signIn) -> Effect {
            if (state.isWorking) return {};
            state.isWorking = true;
            state.failureMessage.reset();
            return Effect::run(&signInEffect, authClient(), firestoreClient(), dataManager().userDB, state.email,
                               signIn.password);
          },
          [&](const UpdateRecoveryCode& update) -> Effect {
            state.recoveryCode = update.code;
            return {};
          },
          [&](const PasswordResetSent&) -> Effect {
            state.passwordResetSent = true;
            return {};
          },
          [&](const UpdateStage& update) -> Effect {
            // Both comparisons need the old stage, so they come before the assignment. Entering
            // passwordResetRequest afresh drops the earlier confirmation; repeating the current
            // stage keeps both the confirmation and the failure message.
            if (update.stage == Stage::passwordResetRequest && state.trayStage != update.stage) state.passwordResetSent = false;
            if (state.trayStage != update.stage) state.failureMessage.reset();
            state.trayStage = update.stage;
            return {};
          },
          [&](const PasswordResetRequested&) -> Effect {
            if (state.isWorking) return {};
            state.isWorking = true;
            // The confirmation of an earlier request goes at once and returns only when this one
            // succeeds.
            state.passwordResetSent = false;
            state.failureMessage.reset();
            return Effect::run(&passwordResetEffect, authClient(), state.email);
          },
          [&](const RecoveryCodeSubmitted&) -> Effect {
            // Surrounding white space is no part of a code; an empty code starts nothing.
            const auto first = state.recoveryCode.find_first_not_of(" \t\r\n");
            // This guard also protects the trimming: past it a visible character exists, so the
            // search from the end must find one too.
            if (state.isWorking || first == std::string::npos) return {};
            const auto last = state.recoveryCode.find_last_not_of(" \t\r\n");
            state.isWorking = true;
            state.failureMessage.reset();
            // With "  ab12 " first is 2 and last is 5, so 5 - 2 + 1 = 4 characters, "ab12", are
            // passed on. White space inside the code stays, and the state keeps the text as typed.
            return Effect::run(&recoveryCodeEffect, authClient(), firestoreClient(), dataManager().userDB,
                               state.recoveryCode.substr(first, last - first + 1));
          },
          [&](const BackTapped&) -> Effect {
            if (const auto target = backTarget(state.trayStage)) {
              state.trayStage = *target;
              state.failureMessage.reset();
            }
            return {};
          },
          [&](const FailureShown& shown) -> Effect {
            state.failureMessage = shown.message;
            return {};
          },
          [&](const AccountSwitchHeld& held) -> Effect {
            // The busy flag is left alone here: it stays set from the sign-in or sign-up while the
            // question is open.
            state.unsentRecords = held.unsentRecords;
            state.showAccountSwitchQuestion = true;
            state.heldNewAccount = held.newAccount;
            return {};
          },
          [&](const AccountSwitchConfirmed& confirmed) -> Effect {
            // Only an open question can be answered, so a repeated answer starts nothing. The busy
            // flag can't serve as the guard here, since it is still set from the held work.
            if (!state.showAccountSwitchQuestion) return {};
            state.showAccountSwitchQuestion = false;
            // Reads the flag and clears it in one step. It decides whether the answer completes a
            // sign-up or a sign-in; the password comes with the answer, the address from the
            // state.
            if (std::exchange(state.heldNewAccount, false)) {
              return Effect::run(&newAccountSwitchEffect, authClient(), dataManager().userDB, state.email,
                                 confirmed.password);
            }
            return Effect::run(&accountSwitchEffect, authClient(), firestoreClient(), dataManager().userDB, state.email,
                               confirmed.password);
          },
          [&](const AccountSwitchCancelled&) -> Effect {
            if (!state.showAccountSwitchQuestion) return {};
            state.showAccountSwitchQuestion = false;
            state.heldNewAccount = false;
            return Effect::run(&accountSwitchCancelEffect, authClient());
          },
          [&](const WorkFinished&) -> Effect {
            // The one place in the reducer that clears the busy flag; an effect that ended without
            // sending this, and without a question open, would leave the tray refusing further
            // work.
            state.isWorking = false;
            return {};
          },
      },
      action);
}

}  // namespace Vorna
