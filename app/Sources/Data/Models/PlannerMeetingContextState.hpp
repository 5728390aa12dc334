#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"

namespace Vorna {

// The people picked in the planner toolbar for a meeting, and the Google account to plan it in.
struct PlannerMeetingContextState {
  std::vector<GooglePersonSuggestion> selectedPeople;
  std::optional<std::string> preferredGoogleAccountEmail;

  bool operator==(const PlannerMeetingContextState&) const = default;
};

}  // namespace Vorna
