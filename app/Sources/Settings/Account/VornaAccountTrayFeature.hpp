#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

class FirebaseAuthClient;
struct FirestoreClient;
class UserDatabase;
struct UserInfo;

// The account tray: connects this computer to a cloud account by creating one or signing in to
// one, resets a forgotten password, and shows or asks for the recovery code that keys the
// encrypted cloud fields. One stage is shown at a time; the effects move between them.
//
// The password never enters the state: it travels in the create and sign-in actions only. No
// keyring item holds it: the escrow key (scrypt of it with the escrow's salt) is kept instead,
// which opens the code kept sealed in the user's cloud document.
struct VornaAccountTrayFeature {
  enum class VornaAccountTrayStage {
    signInOptions,
    signIn,
    emailEntry,
    emailVerification,
    passwordCreation,
    passwordResetRequest,
    recoveryCode,
    recoveryCodeRequest,
    allSet,
  };
  using Stage = VornaAccountTrayStage;

  static constexpr auto stageSpring = Platform::Animation::spring(0.5, 1.0, 0);

  struct State {
    std::string email;
    // Kept for the third-party sign-in this desktop lacks: never set here.
    bool isAuthenticating = false;
    std::string recoveryCode;
    Stage trayStage = Stage::signInOptions;
    // A sign-in, sign-up, reset or code check runs: the primary button is busy and disabled.
    bool isWorking = false;
    // The service took the last reset request: only then does the tray say an e-mail is on its way.
    bool passwordResetSent = false;
    // Why the last sign-up, sign-in or code check failed, in the service's words; the warning
    // banner shows only its title. Gone with the next try or another stage.
    std::optional<std::string> failureMessage;
    // The sign-in as another account waits for an answer: the data here belongs to the account
    // signed in before, and this many of its records exist only on this computer.
    // `heldNewAccount`: the account was just made by a sign-up, whose own steps the answer finishes.
    bool showAccountSwitchQuestion = false;
    std::uint64_t unsentRecords = 0;
    bool heldNewAccount = false;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, email, isAuthenticating, recoveryCode, trayStage, isWorking, passwordResetSent, failureMessage,
                 showAccountSwitchQuestion, unsentRecords, heldNewAccount)
  };

  // The two-way fields.
  struct SetEmail {
    std::string email;
    bool operator==(const SetEmail&) const = default;
  };
  struct SetRecoveryCode {
    std::string code;
    bool operator==(const SetRecoveryCode&) const = default;
  };
  struct CreateAccount {
    std::string password;
    bool operator==(const CreateAccount&) const = default;
  };
  struct SignIn {
    std::string password;
    bool operator==(const SignIn&) const = default;
  };
  struct UpdateRecoveryCode {
    std::string code;
    bool operator==(const UpdateRecoveryCode&) const = default;
  };
  struct UpdateStage {
    Stage stage = Stage::signInOptions;
    bool operator==(const UpdateStage&) const = default;
  };
  struct FailureShown {
    std::string message;
    bool operator==(const FailureShown&) const = default;
  };
  // The sign-in, or the sign-up (`newAccount`), was held before another account's data goes.
  struct AccountSwitchHeld {
    std::uint64_t unsentRecords = 0;
    bool newAccount = false;
    bool operator==(const AccountSwitchHeld&) const = default;
  };
  // The question's answers: go on (with the password typed for the sign-in or the sign-up, which
  // the rest of it needs), or sign the new account out again.
  struct AccountSwitchConfirmed {
    std::string password;
    bool operator==(const AccountSwitchConfirmed&) const = default;
  };
  using AccountSwitchCancelled = Platform::Tag<"accountSwitchCancelled">;
  using PasswordResetRequested = Platform::Tag<"passwordResetRequested">;
  using PasswordResetSent = Platform::Tag<"passwordResetSent">;
  using RecoveryCodeSubmitted = Platform::Tag<"recoveryCodeSubmitted">;
  // The header's back control.
  using BackTapped = Platform::Tag<"backTapped">;
  // An effect ended: the primary button answers again.
  using WorkFinished = Platform::Tag<"workFinished">;
  using Action = std::variant<SetEmail, SetRecoveryCode, CreateAccount, SignIn, UpdateRecoveryCode, UpdateStage,
                              PasswordResetRequested, PasswordResetSent, RecoveryCodeSubmitted, BackTapped, WorkFinished,
                              FailureShown, AccountSwitchHeld, AccountSwitchConfirmed, AccountSwitchCancelled>;
  using Effect = Platform::Effect<Action>;
  using Send = Platform::Send<Action>;

  static constexpr std::string_view wrongCodeMessage =
      "This recovery code does not open your data. Check it and try again.";

  Platform::Dependency<FirebaseAuthClientKey> authClient;
  Platform::Dependency<FirestoreClientKey> firestoreClient;
  Platform::Dependency<DataManagerKey> dataManager;

  Effect reduce(State& state, const Action& action) const;

  // Where the header's back control leads from `stage`; nothing where it does nothing.
  static std::optional<Stage> backTarget(Stage stage);
  // Whether the text looks like an e-mail address: one "@" with a name before it and a dotted
  // domain after it whose last part has two letters or more, no white space.
  static bool isValidEmail(std::string_view email);

  // The profile kept here before a sign-up, with the account that owns this computer's data (empty:
  // none): its name goes with the new account only when the data has no owner or is its own.
  struct TypedProfile {
    std::string userName;
    std::string nickname;
    std::string owner;
  };
  static TypedProfile typedProfile();

  // The effects, each ending with WorkFinished.
  [[nodiscard]] static Platform::Async<void> signUpEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                          std::shared_ptr<UserDatabase> users, std::string email,
                                                          std::string password);
  [[nodiscard]] static Platform::Async<void> signInEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                          std::shared_ptr<const FirestoreClient> cloud,
                                                          std::shared_ptr<UserDatabase> users, std::string email,
                                                          std::string password);
  // What follows a sign-in that went through: the escrow key, the user record and the code.
  [[nodiscard]] static Platform::Async<void> signedInEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                            std::shared_ptr<const FirestoreClient> cloud,
                                                            std::shared_ptr<UserDatabase> users, std::string email,
                                                            std::string password);
  // What follows a sign-up the service answered: the code, the escrow key and the user record,
  // with the name `typed` while signed out when the data it was typed over is no other account's.
  [[nodiscard]] static Platform::Async<void> signedUpEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                            std::shared_ptr<UserDatabase> users, std::string email,
                                                            std::string password, TypedProfile typed);
  // The held sign-up goes on (the new account's password makes its escrow key).
  [[nodiscard]] static Platform::Async<void> newAccountSwitchEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                                    std::shared_ptr<UserDatabase> users, std::string email,
                                                                    std::string password);
  // The held sign-in goes on, or its session (or the held sign-up's) is signed out again.
  [[nodiscard]] static Platform::Async<void> accountSwitchEffect(Send send, std::shared_ptr<const FirebaseAuthClient> auth,
                                                                 std::shared_ptr<const FirestoreClient> cloud,
                                                                 std::shared_ptr<UserDatabase> users, std::string email,
                                                                 std::string password);
  [[nodiscard]] static Platform::Async<void> accountSwitchCancelEffect(Send send,
                                                                       std::shared_ptr<const FirebaseAuthClient> auth);
  [[nodiscard]] static Platform::Async<void> passwordResetEffect(Send send,
                                                                 std::shared_ptr<const FirebaseAuthClient> auth,
                                                                 std::string email);
  [[nodiscard]] static Platform::Async<void> recoveryCodeEffect(Send send,
                                                                std::shared_ptr<const FirebaseAuthClient> auth,
                                                                std::shared_ptr<const FirestoreClient> cloud,
                                                                std::shared_ptr<UserDatabase> users, std::string code);
};

}  // namespace Vorna
