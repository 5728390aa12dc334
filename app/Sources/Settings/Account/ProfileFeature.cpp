/*
 * Turns each action of the profile page into a change of state and, where there is slow work, an
 * effect for it. The coroutines do not touch the state: what the reducer has to learn from them
 * comes back as a further action. The flags for a running deletion and a running count go up
 * before their effect starts and come down with its answer, so a second tap in between starts
 * nothing. A sign-out reaches its effect by a count of zero or by an explicit go-ahead, and a
 * finished deletion uses the latter.
 */
#include "app/Sources/Settings/Account/ProfileFeature.hpp"

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UnsentRecords.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using ProfileSend = Platform::Send<ProfileFeature::Action>;

// Names the pending save, so that a newer one replaces the one still waiting.
enum class ProfileCancelID { nameSave };

Platform::Logger& profileLogger() {
  static Platform::Logger logger{"ProfileFeature"};
  return logger;
}

// Takes its strings by value because it runs after the reducer has returned, when the state may
// hold newer text. Both names are written together. Without a database nothing is saved, and a
// failure is only logged: no action goes back, so the page keeps the typed text.
Platform::Async<void> savingName(ProfileSend, std::shared_ptr<UserDatabase> users, std::string userName,
                                 std::string nickname) {
  if (!users) co_return;
  try {
    auto changing = users->changeUserInfo([userName, nickname](UserInfo& info) {
      info.userName = userName;
      info.nickname = nickname;
    });
    co_await std::move(changing);
  } catch (const std::exception&) {
    profileLogger().error("Error fetching user info from SwiftData");
  }
}

// Reports the outcome before it signs out: the reducer first lowers the progress flag and closes
// the confirmation, then handles the sign-out. That goes by the action that skips the count of
// unsent records, so no question comes up after a deletion.
Platform::Async<void> deleting(ProfileSend send, std::shared_ptr<const FirebaseAuthClient> client, std::string password) {
  auto asking = client->deleteAccount(std::move(password));
  const bool deleted = co_await std::move(asking);
  std::optional<std::string> failure;
  if (!deleted) {
    // The manager has shown why; the confirmation shows it too, as the banner is in another window.
    const auto shown = Platform::Shared(SharedKeys::warning).value();
    // The shared warning may belong to something else, so its words are used only under the
    // deletion's own title. Otherwise the failure is an empty string, which still tells a failure
    // from a success, where it has no value.
    failure = shown && shown->title == ProfileFeature::deletionFailedTitle ? shown->description.value_or("")
                                                                           : std::string();
  }
  auto sending = send(ProfileFeature::DeletionFinished{deleted, failure});
  co_await std::move(sending);
  if (deleted) {
    auto signingOut = send(ProfileFeature::SignOutAnywayTapped{}, ProfileFeature::signOutSpring);
    co_await std::move(signingOut);
  }
}

Platform::Async<void> countingUnsent(ProfileSend send) {
  auto counting = UnsentRecords::count();
  const auto count = co_await std::move(counting);
  // Sent for a count of zero too, as the reducer lowers isCountingUnsent only on this answer.
  auto sending = send(ProfileFeature::UnsentRecordsCounted{count});
  co_await std::move(sending);
}

Platform::Async<void> signingOut(ProfileSend, std::shared_ptr<const FirebaseAuthClient> client) {
  auto leaving = client->signOut();
  co_await std::move(leaving);
}

}  // namespace

bool ProfileFeature::State::isSignedIn() const {
  // No sign-in state yet counts as not signed in.
  const auto state = authState.value();
  return state && state->authenticationState == AuthenticationState::authenticated;
}

std::string ProfileFeature::currentConfigurationProblem() {
  const auto info = GoogleServiceInfo::current();
  return info.isConfigured() ? std::string() : info.configurationProblem();
}

ProfileFeature::Effect ProfileFeature::reduce(State& state, const Action& action) const {
  // Copies both names as they stand now and restarts the wait. With edits at 0, 100 and 250 ms and
  // a delay of 300 ms, one save runs at about 550 ms, with the last text.
  const auto saveName = [&] {
    return Effect::run(&savingName, dataManager().userDB, state.userName, state.userNickname)
        .debounce(ProfileCancelID::nameSave, nameSaveDelay);
  };
  return std::visit(
      Platform::overloaded{
          [&](const UserNameChanged& changed) -> Effect {
            state.userName = changed.userName;
            return saveName();
          },
          [&](const SetDeletionAlert& alert) -> Effect {
            // While the deletion runs the confirmation can be neither closed nor reopened from
            // here; DeletionFinished settles it.
            if (state.isDeleting) return {};
            state.showAccountDeletionAlert = alert.isPresented;
            if (!alert.isPresented) state.deletionFailure.reset();
            return saveName();
          },
          [&](const SetFocusedField& focus) -> Effect {
            state.focusedField = focus.field;
            return {};
          },
          [&](const DeleteAlertButtonTapped& tapped) -> Effect {
            // An empty password is ignored without a message. An accepted one clears the last
            // failure, so the old reason does not stand beside the new attempt's progress.
            if (state.isDeleting || tapped.password.empty()) return {};
            state.isDeleting = true;
            state.deletionFailure.reset();
            return Effect::run(&deleting, authClient(), tapped.password);
          },
          [&](const DeleteButtonTapped&) -> Effect {
            state.showAccountDeletionAlert = true;
            state.deletionFailure.reset();
            return {};
          },
          [&](const SignOutButtonTapped&) -> Effect {
            if (state.isCountingUnsent || state.showUnsentChangesAlert) return {};
            // Records made while sync was off or while the session was ended never reached the
            // queue: the count looks at the local records too, not only at the queued writes.
            state.isCountingUnsent = true;
            return Effect::run(&countingUnsent);
          },
          [&](const UnsentRecordsCounted& counted) -> Effect {
            state.isCountingUnsent = false;
            // With 3 records the count is kept for the question and no sign-out starts; with 0 it
            // starts at once.
            if (counted.count > 0) {
              state.unsentRecords = counted.count;
              state.showUnsentChangesAlert = true;
              return {};
            }
            // A counter rather than a flag, as the page watches for a change of value: 0 to 1 to 2
            // is noticed each time, while a flag left true would be noticed once.
            ++state.unquestionedSignOuts;
            return Effect::run(&signingOut, authClient());
          },
          [&](const SignOutAnywayTapped&) -> Effect {
            state.showUnsentChangesAlert = false;
            return Effect::run(&signingOut, authClient());
          },
          [&](const SignOutCancelled&) -> Effect {
            state.showUnsentChangesAlert = false;
            return {};
          },
          [&](const UpdateUserStrings&) -> Effect {
            // The state's names are editable copies; here they are refilled from the shared
            // record.
            const UserInfo info = state.userInfo.value();
            state.userName = info.userName;
            state.userNickname = info.nickname;
            return {};
          },
          [&](const DeletionFinished& finished) -> Effect {
            state.isDeleting = false;
            if (finished.deleted) {
              state.showAccountDeletionAlert = false;
            } else {
              state.deletionFailure = finished.failure.value_or("");
            }
            return {};
          },
      },
      action);
}

}  // namespace Vorna
