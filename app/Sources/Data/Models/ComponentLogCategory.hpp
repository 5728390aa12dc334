#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Vorna {

// The category each store, service and feature logs under: its own type name, exactly as written,
// with no module prefix and no spaces. Every component makes its logger when it is itself made:
//   const Platform::Logger logger{ComponentLogCategory::taskDatabase};
// Every logger writes under the subsystem "com.kobrant" (ZelCore::loggingSubsystem), so two
// instances of one component are not told apart in the log.
namespace ComponentLogCategory {
inline constexpr std::string_view authStateManager = "AuthStateManager";
inline constexpr std::string_view firebaseAuthClient = "FirebaseAuthClient";
inline constexpr std::string_view modelActorDatabase = "ModelActorDatabase";
inline constexpr std::string_view taskDatabase = "TaskDatabase";
inline constexpr std::string_view areaDatabase = "AreaDatabase";
inline constexpr std::string_view projectDatabase = "ProjectDatabase";
inline constexpr std::string_view sectionDatabase = "SectionDatabase";
inline constexpr std::string_view userDatabase = "UserDatabase";
inline constexpr std::string_view onboardingFeature = "OnboardingFeature";
inline constexpr std::string_view taskEditorFeature = "TaskEditorFeature";
inline constexpr std::string_view taskFeature = "TaskFeature";
inline constexpr std::string_view profileFeature = "ProfileFeature";
}  // namespace ComponentLogCategory

// One component with the category it logs under; none for the components that keep no logger.
struct ComponentLogging {
  std::string_view component;
  std::optional<std::string_view> category;
};

// The streak and tag stores and the settings pages keep no logger.
inline constexpr std::array<ComponentLogging, 14> componentLogging{{
    {"AuthStateManager", ComponentLogCategory::authStateManager},
    {"FirebaseAuthClient", ComponentLogCategory::firebaseAuthClient},
    {"ModelActorDatabase", ComponentLogCategory::modelActorDatabase},
    {"TaskDatabase", ComponentLogCategory::taskDatabase},
    {"AreaDatabase", ComponentLogCategory::areaDatabase},
    {"ProjectDatabase", ComponentLogCategory::projectDatabase},
    {"SectionDatabase", ComponentLogCategory::sectionDatabase},
    {"UserDatabase", ComponentLogCategory::userDatabase},
    {"OnboardingFeature", ComponentLogCategory::onboardingFeature},
    {"TaskEditorFeature", ComponentLogCategory::taskEditorFeature},
    {"TaskFeature", ComponentLogCategory::taskFeature},
    {"ProfileFeature", ComponentLogCategory::profileFeature},
    {"SettingsFeature", std::nullopt},
    {"AppearanceFeature", std::nullopt},
}};

}  // namespace Vorna
