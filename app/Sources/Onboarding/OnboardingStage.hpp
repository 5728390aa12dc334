#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Vorna {

// The page of first-run onboarding: the welcome page, then the notification preferences.
enum class OnboardingStage : std::uint8_t { welcome, notificationPreferences };

std::string_view rawValue(OnboardingStage stage);
std::optional<OnboardingStage> onboardingStageFromRawValue(std::string_view raw);

}  // namespace Vorna
