#pragma once

#include <variant>

#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/Settings/Account/ProfileFeature.hpp"
#include "app/Sources/Settings/AppearanceFeature.hpp"
#include "app/Sources/Settings/GeneralSettings/GeneralSettingsFeature.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

// The settings window's store: the pages that are features of their own run in scopes of it, so
// their states outlive a change of page; of its own it reports the settings screen at each showing.
struct SettingsFeature {
  struct State {
    AppearanceFeature::State appearanceState;
    GeneralSettingsFeature::State generalSettingsState;
    ProfileFeature::State profileState;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, appearanceState, generalSettingsState, profileState)
  };

  struct AppearanceAction {
    AppearanceFeature::Action action;
    bool operator==(const AppearanceAction&) const = default;
  };
  struct GeneralSettingsAction {
    GeneralSettingsFeature::Action action;
    bool operator==(const GeneralSettingsAction&) const = default;
  };
  struct ProfileAction {
    ProfileFeature::Action action;
    bool operator==(const ProfileAction&) const = default;
  };
  using Appeared = Platform::Tag<"onAppear">;
  using Action = std::variant<AppearanceAction, GeneralSettingsAction, ProfileAction, Appeared>;
  using Effect = Platform::Effect<Action>;

  static auto children() {
    return Platform::steps(Platform::scope<&State::appearanceState, &AppearanceAction::action>(AppearanceFeature{}),
                           Platform::scope<&State::generalSettingsState, &GeneralSettingsAction::action>(GeneralSettingsFeature{}),
                           Platform::scope<&State::profileState, &ProfileAction::action>(ProfileFeature{}));
  }

  Platform::Dependency<AppTrackerKey> appTracker;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
