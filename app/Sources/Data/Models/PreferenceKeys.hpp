#pragma once

// The user's preferences kept in the settings file: onboarding, what the windows show, the web
// pages' host, notifications and the fonts.

#include <string>

#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

inline constexpr auto finishedOnboarding =
    Platform::SharedKey<bool>::appStorage("finishedOnboarding", [] { return false; });
inline constexpr auto iPhoneOnboardingStage = Platform::SharedKey<std::string>::appStorage(
    "iPhoneOnboardingStage", [] { return std::string("iPhoneValueIntro"); });
inline constexpr auto iPhoneOnboardingTaskIDs = Platform::SharedKey<std::string>::appStorage("iPhoneOnboardingTaskIDs");
// A drag of the Today page's resize bar changes the share every frame; the settings file takes the
// latest share once per quarter second rather than a whole rewrite and sync per frame.
inline constexpr auto taskListsWidth = Platform::SharedKey<double>::appStorage("taskListsWidth", [] { return 0.4; })
                                           .coalescingWrites(std::chrono::milliseconds(250));
inline constexpr auto highlightDeadlinesInToday =
    Platform::SharedKey<bool>::appStorage("highlightDeadlinesInToday", [] { return true; });
inline constexpr auto showTutorial = Platform::SharedKey<bool>::appStorage("showTutorial", [] { return true; });
inline constexpr auto showNewFeatures = Platform::SharedKey<bool>::appStorage("showNewFeatures", [] { return true; });
inline constexpr auto newFeaturesVersion =
    Platform::SharedKey<std::string>::appStorage("newFeaturesVersion", [] { return std::string("1.0.0"); });
inline constexpr auto morningOverview = Platform::SharedKey<bool>::appStorage("morningOverview", [] { return true; });
// The host of the product's web pages (terms, privacy, what's new, web links), e.g. "example.com".
// Not known to this build: empty until the user's settings name it, and nothing guesses one.
inline constexpr auto webDomain = Platform::SharedKey<std::string>::appStorage("webDomain");
inline constexpr auto personalizedNotifications =
    Platform::SharedKey<bool>::appStorage("personalizedNotifications", [] { return false; });
// The user's text scale, declared with the design system's fonts.
using ZelCore::fontFactor;
// The stored name of the application-wide font design: "default", "serif", "rounded" or "monospaced".
inline constexpr auto fontDesign =
    Platform::SharedKey<std::string>::appStorage("fontDesign", [] { return std::string("rounded"); });

}  // namespace Vorna::SharedKeys
