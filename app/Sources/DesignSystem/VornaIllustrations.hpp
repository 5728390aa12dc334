#pragma once

// The card and onboarding illustrations of the image catalogue: the program's own artwork, drawn
// in its own colours; only the word mark is a template, tinted like text.

#include <vector>

#include "app/Sources/DesignSystem/VornaAsset.hpp"

namespace Vorna::VornaIllustrations {

// The card illustrations ("calendar-card-detail", "starter-guide-card-detail",
// "whats-new-card-detail", "day-summary-tutorial"), in catalogue order.
std::vector<ImageAsset> cards();
// The onboarding images and the team logo ("onboarding-preview", "onboarding-text",
// "kob-rant-team-logo"), in catalogue order.
std::vector<ImageAsset> onboarding();

}  // namespace Vorna::VornaIllustrations
