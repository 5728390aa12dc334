#include <set>

#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"

namespace Vorna {

void PlannerFeature::State::reconcileParticipantAvailability() {
  const std::vector<GooglePersonSuggestion> people = plannerMeetingContext.value().selectedPeople;
  std::set<std::string> selected;
  for (const GooglePersonSuggestion& person : people) {
    if (std::string address = person.id(); !address.empty()) selected.insert(std::move(address));
  }
  auto entries = plannerParticipantAvailabilityByEmail;
  std::erase_if(entries, [&](const auto& entry) { return !selected.contains(entry.first); });
  for (const std::string& address : selected) entries.try_emplace(address);
  // Equal contents are not written, so observers of the field hear of real changes only.
  if (entries != plannerParticipantAvailabilityByEmail) plannerParticipantAvailabilityByEmail = std::move(entries);
}

void PlannerFeature::updateAvailabilityOverlay(const State& state) {
  const std::vector<GooglePersonSuggestion> people = state.plannerMeetingContext.value().selectedPeople;
  std::optional<PlannerAvailabilityOverlayEntry> entry;
  if (!people.empty()) {
    entry.emplace();
    for (const GooglePersonSuggestion& person : people) {
      const std::string address = person.id();
      if (address.empty()) continue;
      const auto found = state.plannerParticipantAvailabilityByEmail.find(address);
      if (found == state.plannerParticipantAvailabilityByEmail.end()) continue;
      const ParticipantCalendarAvailabilityState& availability = found->second;
      if (availability.accessStatus != ParticipantCalendarAccessStatus::available ||
          availability.visibility != ParticipantCalendarVisibility::shown || availability.busyEvents.empty()) {
        continue;
      }
      entry->participants.push_back({.email = address,
                                     .displayName = person.displayName.empty() ? person.email : person.displayName,
                                     .colorHex = PlannerAvailabilityOverlayParticipant::colorHexFor(address),
                                     .events = availability.busyEvents});
    }
  }
  auto overlay = state.plannerAvailabilityOverlay;
  overlay.withLock([&](PlannerAvailabilityOverlayState& value) {
    if (value.plannerToolbar != entry) value.plannerToolbar = std::move(entry);
  });
}

}  // namespace Vorna
