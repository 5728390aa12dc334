#pragma once

#include <variant>

#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/Data/Sync/SyncManagerKey.hpp"
#include "app/Sources/Onboarding/OnboardingStage.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

// First-run onboarding: the welcome page leads to the notification preferences, whose Done ends
// onboarding at once (the shared "finishedOnboarding") and then runs a full sync in the
// background. The stage is not kept: a restart before Done starts at the welcome page again.
struct OnboardingFeature {
  struct State {
    OnboardingStage stage = OnboardingStage::welcome;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, stage)
  };
  struct UpdateStage {
    OnboardingStage stage;
    bool operator==(const UpdateStage&) const = default;
  };
  using FinishedOnboarding = Platform::Tag<"finishedOnboarding">;
  using Action = std::variant<UpdateStage, FinishedOnboarding>;
  using Effect = Platform::Effect<Action>;

  Platform::Dependency<AppTrackerKey> appTracker;
  Platform::Dependency<SyncManagerKey> syncManager;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
