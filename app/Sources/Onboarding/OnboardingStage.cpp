/*
 * Converts an onboarding stage to its string and back by exact, case-sensitive comparison, so both
 * functions need the same spelling for each stage.
 */
#include "app/Sources/Onboarding/OnboardingStage.hpp"

namespace Vorna {

std::string_view rawValue(OnboardingStage stage) {
  switch (stage) {
    case OnboardingStage::welcome:
      return "welcome";
    case OnboardingStage::notificationPreferences:
      return "notificationPreferences";
  }
  // Reached only by a value outside the two enumerators, such as one made by a cast.
  return "";
}

std::optional<OnboardingStage> onboardingStageFromRawValue(std::string_view raw) {
  if (raw == "welcome") return OnboardingStage::welcome;
  if (raw == "notificationPreferences") return OnboardingStage::notificationPreferences;
  return std::nullopt;
}

}  // namespace Vorna
