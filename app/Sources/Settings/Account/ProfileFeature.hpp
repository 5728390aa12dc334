#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClientKey.hpp"
#include "app/Sources/Data/Firebase/UnsentCloudChangesKey.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// The profile page: the user's display name, saved as it is typed (the last edit wins), and the
// account: signed in, its e-mail with sign-out and deletion; otherwise the row that opens the
// account tray, or, while cloud accounts are not set up here, what is missing.
//
// A sign-out with records the cloud has not taken yet asks first, with their count: the queued
// writes, and the records made or changed here that were never sent (sync off, an ended session). A deletion asks for the
// password, removes the account's cloud data, deletes the account, then signs out; a failure
// keeps the confirmation open with what went wrong and leaves the account signed in.
struct ProfileFeature {
  enum class Field { userName, userNickname };

  // The spring of the sign-out that follows a deletion.
  static constexpr auto signOutSpring = Platform::Animation::spring(0.5, 1.0, 0);
  // Quick edits are coalesced: the name is saved this long after the last keystroke.
  static constexpr std::chrono::milliseconds nameSaveDelay{300};
  static constexpr std::string_view deletionFailedTitle = "Error deleting account";

  struct State {
    Platform::Shared<std::optional<AuthState>> authState{SharedKeys::authState};
    std::optional<Field> focusedField;
    std::string userName;
    std::string userNickname;
    Platform::Shared<UserInfo> userInfo{SharedKeys::userInfo};
    bool showAccountDeletionAlert = false;
    // The deletion under way: the confirmation shows its progress and takes no answer.
    bool isDeleting = false;
    // Why the last deletion failed, shown in the confirmation until it closes.
    std::optional<std::string> deletionFailure;
    // The sign-out waits for an answer: changes have not reached the cloud yet.
    bool showUnsentChangesAlert = false;
    // The sign-out counts the unsent records first; the question names how many.
    bool isCountingUnsent = false;
    std::uint64_t unsentRecords = 0;
    // Raised by each sign-out the count let go without a question: the window closes then.
    std::uint64_t unquestionedSignOuts = 0;
    Platform::Shared<std::uint64_t> unsentCloudChanges{SharedKeys::unsentCloudChanges};
    // Empty when cloud accounts can be used here; else the sentence naming the missing setting.
    std::string configurationProblem = currentConfigurationProblem();

    bool isSignedIn() const;
    bool isConfigured() const { return configurationProblem.empty(); }
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, authState, focusedField, userName, userNickname, userInfo, showAccountDeletionAlert, isDeleting,
                 deletionFailure, showUnsentChangesAlert, isCountingUnsent, unsentRecords, unquestionedSignOuts,
                 unsentCloudChanges,
                 configurationProblem)
  };

  // The name field's text.
  struct UserNameChanged {
    std::string userName;
    bool operator==(const UserNameChanged&) const = default;
  };
  // The confirmation's presentation: opened by the delete row, closed by either of its buttons.
  struct SetDeletionAlert {
    bool isPresented = false;
    bool operator==(const SetDeletionAlert&) const = default;
  };
  struct SetFocusedField {
    std::optional<Field> field;
    bool operator==(const SetFocusedField&) const = default;
  };
  // The confirmation's "Delete Account", with the password typed there.
  struct DeleteAlertButtonTapped {
    std::string password;
    bool operator==(const DeleteAlertButtonTapped&) const = default;
  };
  using DeleteButtonTapped = Platform::Tag<"deleteButtonTapped">;
  using SignOutButtonTapped = Platform::Tag<"signOutButtonTapped">;
  // The unsent-changes question's answers.
  using SignOutAnywayTapped = Platform::Tag<"signOutAnywayTapped">;
  using SignOutCancelled = Platform::Tag<"signOutCancelled">;
  using UpdateUserStrings = Platform::Tag<"updateUserStrings">;
  // The sign-out's count of the records only this computer holds.
  struct UnsentRecordsCounted {
    std::uint64_t count = 0;
    bool operator==(const UnsentRecordsCounted&) const = default;
  };
  struct DeletionFinished {
    bool deleted = false;
    std::optional<std::string> failure;
    bool operator==(const DeletionFinished&) const = default;
  };
  using Action = std::variant<UserNameChanged, SetDeletionAlert, SetFocusedField, DeleteAlertButtonTapped,
                              DeleteButtonTapped, SignOutButtonTapped, SignOutAnywayTapped, SignOutCancelled,
                              UpdateUserStrings, UnsentRecordsCounted, DeletionFinished>;
  using Effect = Platform::Effect<Action>;

  Platform::Dependency<FirebaseAuthClientKey> authClient;
  Platform::Dependency<DataManagerKey> dataManager;

  Effect reduce(State& state, const Action& action) const;

  // GoogleServiceInfo::configurationProblem() of this run's settings.
  static std::string currentConfigurationProblem();
};

}  // namespace Vorna
