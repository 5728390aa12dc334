#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/Sync/AppOpenMaintenanceKey.hpp"
#include "app/Sources/Data/Sync/SyncCloudKey.hpp"
#include "app/Sources/Data/Sync/SyncMaintenanceActivityMode.hpp"
#include "app/Sources/Data/Sync/SyncManagerKey.hpp"
#include "app/Sources/Navigation/DeepLinkRoute.hpp"
#include "app/Sources/Navigation/ScenePhase.hpp"
#include "app/Sources/Onboarding/OnboardingFeature.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Feature.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// The root feature: the app-wide flags the main window needs, onboarding, the sync engine's
// maintenance mode from the scene phase and the window's visibility, the app-open maintenance, and
// the links the program is asked to open.
//
// Maintenance mode: visible and active gives `visibleActive`, anything else `hiddenOrClosed`. Every
// decision is numbered (`modeSequence`) and the sync manager ignores a decision older than one it
// has applied, so an activation whose refreshes are slow never overrides a later change.
//
// Sign-in: when a user id appears in "authState" the account listeners are attached (a fresh
// sign-in then works as after a relaunch, where only the full sync attaches them), and the stored
// record's memberSince is corrected to the account's creation date when it is later.
//
// Links: a link that arrives during onboarding is dropped (and logged); after onboarding it waits
// until the working layout is up and the first local load has filled the collections (`linksReady`),
// so that a link given at a cold start finds the task it names.
struct AppFeature {
  struct State {
    bool isAppInFullScreen = false;
    Platform::Shared<bool> finishedOnboarding{SharedKeys::finishedOnboarding};
    OnboardingFeature::State onboardingState;
    Platform::Shared<Panel> selectedPage{SharedKeys::selectedPage};
    Platform::Shared<bool> showSearchBar{SharedKeys::showSearchBar};
    Platform::Shared<std::optional<Warning>> warning{SharedKeys::warning};
    ScenePhase currentScenePhase = ScenePhase::active;
    bool isMainWindowVisible = true;
    std::uint64_t modeSequence = 0;
    bool linksReady = false;
    std::vector<DeepLinkRoute> pendingLinks;
    // When the last quick add from a link was accepted: they are held to one a second.
    std::optional<Platform::Date> lastQuickAdd;
    // The user id "authState" last showed; empty while signed out.
    std::string signedInUserID;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, isAppInFullScreen, finishedOnboarding, onboardingState, selectedPage, showSearchBar, warning,
                 currentScenePhase, isMainWindowVisible, modeSequence, linksReady, pendingLinks, lastQuickAdd,
                 signedInUserID)
  };

  struct FullScreenToggled {
    bool newValue;
    bool operator==(const FullScreenToggled&) const = default;
  };
  struct OnboardingAction {
    OnboardingFeature::Action action;
    bool operator==(const OnboardingAction&) const = default;
  };
  struct ScenePhaseChanged {
    ScenePhase newPhase;
    bool operator==(const ScenePhaseChanged&) const = default;
  };
  struct MainWindowVisibilityChanged {
    bool isVisible;
    bool operator==(const MainWindowVisibilityChanged&) const = default;
  };
  using OnAppear = Platform::Tag<"onAppear">;
  // A link routed by the program's link handling (command line or a second start).
  struct OpenDeepLink {
    DeepLinkRoute route;
    bool operator==(const OpenDeepLink&) const = default;
  };
  // The working layout is on screen and the first local load is done.
  using LinksReady = Platform::Tag<"linksReady">;
  // "authState" changed: the signed-in user's id (empty when signed out) and the account's creation date.
  struct SignedInUserChanged {
    std::string userID;
    Platform::Date accountCreated;
    bool operator==(const SignedInUserChanged&) const = default;
  };
  using Action = std::variant<FullScreenToggled, OnboardingAction, ScenePhaseChanged, MainWindowVisibilityChanged,
                              OnAppear, OpenDeepLink, LinksReady, SignedInUserChanged>;
  using Effect = Platform::Effect<Action>;

  static auto children() {
    return Platform::steps(
        Platform::scope<&State::onboardingState, &OnboardingAction::action>(OnboardingFeature{}));
  }

  Platform::Dependency<DataManagerKey> dataManager;
  Platform::Dependency<SyncManagerKey> syncManager;
  Platform::Dependency<SyncCloudKey> syncCloud;
  Platform::Dependency<CloudPlatformKey> cloudPlatform;
  Platform::Dependency<AppOpenMaintenanceKey> appOpenMaintenance;
  Platform::Dependency<SwiftDataKey> swiftData;
  Platform::Dependency<AppTrackerKey> appTracker;
  Platform::Dependency<Platform::DateKey> date;
  Platform::Dependency<Platform::UUIDKey> uuid;

  Effect reduce(State& state, const Action& action) const;

  // The mode for a visibility and a phase.
  static SyncMaintenanceActivityMode maintenanceMode(bool isMainWindowVisible, ScenePhase phase);

 private:
  Effect modeEffect(State& state, bool isVisible, ScenePhase phase) const;
  Effect activationEffect(State& state) const;
  Effect handle(State& state, const DeepLinkRoute& route) const;
  Effect quickAdd(State& state, std::string projectID, std::optional<Platform::Date> startDate,
                  AppTracker::Event event) const;
};

}  // namespace Vorna
