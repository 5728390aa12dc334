/*
 * Keeps the cloud sync setting in step with the sign-in and the cloud configuration, and starts
 * the first sync when the user switches it on. The reducer changes the shared flag at once, then
 * hands the slow work to enablingCloudSync, which uploads the local records and runs a full sync.
 * That coroutine touches no state itself: a failure comes back as an action, and the reducer
 * decides whether the flag survives it.
 */
#include "app/Sources/Settings/DataAndSync/CloudSyncFeature.hpp"

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "platform/Base/ExceptionDescription.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {
using CloudSyncSend = Platform::Send<CloudSyncFeature::Action>;

const Platform::Logger& syncLogger() {
  static const Platform::Logger logger{"Sync"};
  return logger;
}

// Uploads what was made before sync was on, then runs the full sync.
Platform::Async<void> enablingCloudSync(CloudSyncSend send, std::shared_ptr<SyncManager> sync) {
  // co_await is not allowed inside a catch handler, so the exception is kept here and reported
  // after the try block.
  std::exception_ptr failure;
  try {
    auto uploading = sync->syncLocalChanges();
    co_await std::move(uploading);
  } catch (...) {
    failure = std::current_exception();
  }
  // Returning here keeps performSync from running on a store whose local records never reached the
  // cloud.
  if (failure) {
    const std::string description = Platform::describeException(failure);
    syncLogger().error("Uploading local changes failed: {}", Platform::priv(description));
    auto sending = send(CloudSyncFeature::EnableFailed{description});
    co_await std::move(sending);
    co_return;
  }
  try {
    auto syncing = sync->performSync();
    co_await std::move(syncing);
    co_return;
  } catch (...) {
    // Only a failed full sync gets past this block, since success has already returned.
    failure = std::current_exception();
  }
  const std::string description = Platform::describeException(failure);
  syncLogger().error("Full sync after enabling cloud sync failed: {}", Platform::priv(description));
  auto sending = send(CloudSyncFeature::SyncFailed{description});
  co_await std::move(sending);
}
}  // namespace

// The shared value is read once, so both checks look at the same sign-in even if it changes
// meanwhile.
bool CloudSyncFeature::State::isSignedIn() const {
  const auto auth = authState.value();
  return auth.has_value() && auth->authenticationState == AuthenticationState::authenticated;
}

Platform::Shared<std::optional<AuthState>> CloudSyncFeature::makeAuthState() { return Platform::Shared{SharedKeys::authState}; }
Platform::Shared<bool> CloudSyncFeature::makeCloudSync() { return Platform::Shared{SharedKeys::cloudSync}; }
// An empty string stands for a configured cloud; canEnableCloudSync tests just that.
std::string CloudSyncFeature::currentConfigurationProblem() {
  const GoogleServiceInfo info = GoogleServiceInfo::current();
  return info.isConfigured() ? std::string() : info.configurationProblem();
}

CloudSyncFeature::Effect CloudSyncFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const Appeared&) {
            if (!state.canEnableCloudSync() && state.cloudSync.value()) {
              state.cloudSync.withLock([](bool& value) { value = false; });
            }
            return Effect::none();
          },
          [&](const SettingsChanged&) {
            // Has to come before the check below, because canEnableCloudSync reads this field.
            state.configurationProblem = currentConfigurationProblem();
            if (!state.canEnableCloudSync() && state.cloudSync.value()) {
              state.cloudSync.withLock([](bool& value) { value = false; });
            }
            return Effect::none();
          },
          [&](const Switched& switched) {
            if (!switched.isOn) {
              state.cloudSync.withLock([](bool& value) { value = false; });
              return Effect::none();
            }
            if (!state.canEnableCloudSync()) return Effect::none();
            // Goes on before the upload has succeeded. If the upload throws, EnableFailed sets it
            // back to false; if only the full sync throws, SyncFailed leaves it true.
            state.cloudSync.withLock([](bool& value) { value = true; });
            return Effect::run(&enablingCloudSync, syncManager());
          },
          [&](const EnableFailed& failed) {
            // Records made before sync was on never reached the cloud: sync stays off.
            state.cloudSync.withLock([](bool& value) { value = false; });
            WarningHelper::showWarning(enableFailedTitle, failed.description, WarningType::error);
            return Effect::none();
          },
          [&](const SyncFailed& failed) {
            WarningHelper::showWarning(syncFailedTitle, failed.description, WarningType::error);
            return Effect::none();
          },
      },
      action);
}

}  // namespace Vorna
