#pragma once

#include <optional>
#include <string>
#include <variant>

#include "app/Sources/Data/Firebase/CloudSyncProblemKey.hpp"
#include "app/Sources/Data/Models/AuthState.hpp"
#include "app/Sources/Data/Sync/SyncManagerKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// The cloud sync switch: on only for a signed-in user of a configured cloud. Switching on
// uploads the local records first, then runs a full sync; a failed upload switches it off again.
struct CloudSyncFeature {
  struct State {
    Platform::Shared<std::optional<AuthState>> authState = makeAuthState();
    Platform::Shared<bool> cloudSync = makeCloudSync();
    // Why the cloud cannot be used in this copy ("… Set it in Settings → Data and Sync → Cloud
    // Service."), or empty.
    std::string configurationProblem = currentConfigurationProblem();
    // Why cloud sync cannot work now or what it last could not do ("Cloud sync is unavailable. The
    // disk is full: …"), or empty.
    Platform::Shared<std::string> syncProblem = Platform::Shared(SharedKeys::cloudSyncProblem);

    bool isSignedIn() const;
    bool canEnableCloudSync() const { return configurationProblem.empty() && isSignedIn(); }
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, authState, cloudSync, configurationProblem, syncProblem)
  };

  // Shown, and again whenever the sign-in changes: without a signed-in user sync is forced off.
  using Appeared = Platform::Tag<"onAppear">;
  struct Switched {
    bool isOn = false;
    bool operator==(const Switched&) const = default;
  };
  struct EnableFailed {
    std::string description;
    bool operator==(const EnableFailed&) const = default;
  };
  struct SyncFailed {
    std::string description;
    bool operator==(const SyncFailed&) const = default;
  };
  // A cloud setting was stored: the configuration is read again.
  using SettingsChanged = Platform::Tag<"settingsChanged">;
  using Action = std::variant<Appeared, Switched, EnableFailed, SyncFailed, SettingsChanged>;
  using Effect = Platform::Effect<Action>;

  static constexpr const char* enableFailedTitle = "Cloud sync could not be turned on";
  static constexpr const char* syncFailedTitle = "Cloud sync failed";

  Platform::Dependency<SyncManagerKey> syncManager;

  Effect reduce(State& state, const Action& action) const;

  static Platform::Shared<std::optional<AuthState>> makeAuthState();
  static Platform::Shared<bool> makeCloudSync();
  static std::string currentConfigurationProblem();
};

}  // namespace Vorna
