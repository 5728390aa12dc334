/*
 * Keeps what is derived from the selected people in step with the selection: one availability
 * entry per normalized address, and the planner toolbar's part of the shared overlay. Nothing here
 * observes the selection, so code that changes it must then call reconcileParticipantAvailability
 * and updateAvailabilityOverlay, in that order. The overlay prefers events from the user's own
 * calendars and falls back to fetched busy times. Both functions compare before they write, so
 * repeated calls with the same data are harmless to observers.
 */
#include <algorithm>
#include <set>

#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

namespace {

std::string addressOf(const GooglePersonSuggestion& person) { return ZelCore::normalizedEmail(person.email); }

}  // namespace

// The current moment is one of the inputs, so two calls may give different windows; code that
// needs a consistent one computes it once and passes it on.
ParticipantAvailabilityFetchWindow PlannerFeature::State::availabilityFetchWindow() const {
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  return ParticipantAvailabilityFetchWindow::forDisplayRange(displayStartDate.value(), displayEndDate.value(), now,
                                                             Platform::Calendar::current());
}

// Unknown and probing entries are always wanted, available ones only when their window falls
// short, and unavailable ones never.
std::vector<std::string> PlannerFeature::State::participantsNeedingAvailability(
    const ParticipantAvailabilityFetchWindow& window) const {
  std::vector<std::string> needed;
  for (const auto& [address, entry] : plannerParticipantAvailabilityByEmail) {
    switch (entry.accessStatus) {
      case ParticipantCalendarAccessStatus::unknown:
      case ParticipantCalendarAccessStatus::probing:
        needed.push_back(address);
        break;
      case ParticipantCalendarAccessStatus::available: {
        // The old range must contain the new one entirely. Days 1 to 31 cover 10 to 20, while 25
        // to 40 is fetched again; an entry without a recorded window never covers.
        const auto& last = entry.lastFetchedWindow;
        const bool covers = last && last->fetchRange.start <= window.fetchRange.start &&
                            last->fetchRange.end() >= window.fetchRange.end();
        if (!covers) needed.push_back(address);
        break;
      }
      case ParticipantCalendarAccessStatus::unavailable:
        break;
    }
  }
  return needed;
}

// Makes the entries' keys equal to the selected addresses without losing what is known. With
// entries for a and b and a selection of b and c, a is dropped, b keeps its status and events, and
// c starts with default values. People whose address normalizes to nothing get no entry.
void PlannerFeature::reconcileParticipantAvailability(State& state) {
  const std::vector<GooglePersonSuggestion> people = state.plannerMeetingContext.value().selectedPeople;
  std::set<std::string> selected;
  for (const GooglePersonSuggestion& person : people) {
    if (std::string address = addressOf(person); !address.empty()) selected.insert(std::move(address));
  }
  auto entries = state.plannerParticipantAvailabilityByEmail;
  std::erase_if(entries, [&](const auto& entry) { return !selected.contains(entry.first); });
  // try_emplace leaves an existing entry as it is; assigning would reset its fetched events.
  for (const std::string& address : selected) entries.try_emplace(address);
  // Equal contents are not written, so observers of the field hear of real changes only.
  if (entries != state.plannerParticipantAvailabilityByEmail) {
    state.plannerParticipantAvailabilityByEmail = std::move(entries);
  }
}

void PlannerFeature::showParticipantAvailability(State& state, const std::string& normalizedEmail) {
  if (normalizedEmail.empty()) return;
  // Creates the entry if there is none, with its other fields at their defaults, so it can be
  // called before reconciling.
  ParticipantCalendarAvailabilityState& entry = state.plannerParticipantAvailabilityByEmail[normalizedEmail];
  entry.visibility = ParticipantCalendarVisibility::shown;
}

// Removes everyone whose address matches, and reports whether there was such a person so that the
// caller can skip the follow-up work. The argument must be normalized.
bool PlannerFeature::removeSelectedPerson(State& state, const std::string& normalizedEmail) {
  bool removed = false;
  state.plannerMeetingContext.withLock([&](PlannerMeetingContextState& context) {
    removed = std::erase_if(context.selectedPeople,
                            [&](const GooglePersonSuggestion& person) { return addressOf(person) == normalizedEmail; }) > 0;
  });
  return removed;
}

// The addresses are collected before the list is emptied, since they cannot be read afterwards. An
// empty result means that the selection was not changed.
std::vector<std::string> PlannerFeature::clearSelectedPeople(State& state) {
  std::vector<std::string> cleared;
  for (const GooglePersonSuggestion& person : state.plannerMeetingContext.value().selectedPeople) {
    if (std::string address = addressOf(person); !address.empty()) cleared.push_back(std::move(address));
  }
  if (cleared.empty()) return cleared;
  state.plannerMeetingContext.withLock([](PlannerMeetingContextState& context) { context.selectedPeople.clear(); });
  return cleared;
}

// Relies on a Google account's primary calendar having the account's e-mail address as its id. The
// ids are returned as stored, not normalized, because events refer to their calendar by the stored
// id.
std::set<std::string> PlannerFeature::matchingGoogleCalendarIDs(const State& state, std::string_view email) {
  const std::string address = ZelCore::normalizedEmail(email);
  std::set<std::string> ids;
  if (address.empty()) return ids;
  for (const ZelCore::UserCalendar& calendar : state.allCalendars.value()) {
    if (calendar.calendarSource.isGoogle() && ZelCore::normalizedEmail(calendar.id) == address) ids.insert(calendar.id);
  }
  return ids;
}

std::vector<ZelCore::Event> PlannerFeature::ownCalendarOverlayEvents(const State& state,
                                                                     const std::string& normalizedEmail) {
  const std::set<std::string> ids = matchingGoogleCalendarIDs(state, normalizedEmail);
  if (ids.empty()) return {};
  const Platform::DateInterval range = state.availabilityFetchWindow().fetchRange;
  std::vector<ZelCore::Event> events;
  for (const ZelCore::Event& event : state.allEvents.value()) {
    // Takes events that overlap the range, not just those inside it. For a range from 9:00 to
    // 17:00, one from 8:30 to 9:30 is included, while one that ends exactly at 9:00 or starts at
    // 17:00 is not.
    if (ids.contains(event.calendarID) && event.endDate > range.start && event.startDate < range.end() &&
        event.type != ZelCore::EventType::workingLocation) {
      events.push_back(event);
    }
  }
  return events;
}

// Own calendar events come first; fetched busy times are used only when there are none and the
// entry is both available and shown.
std::optional<PlannerAvailabilityOverlayParticipant> PlannerFeature::makeToolbarOverlayParticipant(
    const State& state, const GooglePersonSuggestion& person) {
  const std::string address = addressOf(person);
  if (address.empty()) return std::nullopt;
  EventListBox events = ownCalendarOverlayEvents(state, address);
  if (events.empty()) {
    const auto found = state.plannerParticipantAvailabilityByEmail.find(address);
    if (found != state.plannerParticipantAvailabilityByEmail.end() &&
        found->second.accessStatus == ParticipantCalendarAccessStatus::available &&
        found->second.visibility == ParticipantCalendarVisibility::shown) {
      events = found->second.busyEvents;
    }
  }
  // A person whose calendar the user already has is kept even with no events in range. Someone
  // with neither events nor such a calendar is left out.
  if (events.empty() && matchingGoogleCalendarIDs(state, address).empty()) return std::nullopt;
  std::string name = Platform::Text::trimmingWhitespaceAndNewlines(person.displayName);
  return PlannerAvailabilityOverlayParticipant{.email = address,
                                               .displayName = name.empty() ? person.email : std::move(name),
                                               .colorHex = PlannerAvailabilityOverlayParticipant::colorHexFor(address),
                                               .events = std::move(events)};
}

// Takes a const state because it writes through the shared overlay, not through a field. With
// nobody selected the toolbar part becomes empty; with people selected but nothing to show for
// them, it is present and has no participants.
void PlannerFeature::updateAvailabilityOverlay(const State& state) {
  const std::vector<GooglePersonSuggestion> people = state.plannerMeetingContext.value().selectedPeople;
  std::optional<PlannerAvailabilityOverlayEntry> entry;
  if (!people.empty()) {
    entry.emplace();
    // Colours are dealt over the whole selection, so the people list beside the names shows the
    // same ones (PlannerSelectedPeopleToolbarControl deals them over the same list).
    std::vector<std::string> addresses;
    addresses.reserve(people.size());
    for (const GooglePersonSuggestion& person : people) addresses.push_back(addressOf(person));
    const std::vector<std::string> colours = PlannerAvailabilityOverlayParticipant::colorHexesFor(addresses);
    // Addresses hold one element per person, empty ones included, so index i means the same person
    // in both lists. A person left out of the overlay still uses up a colour, which keeps the
    // others' colours unchanged.
    for (std::size_t i = 0; i < people.size(); ++i) {
      if (auto participant = makeToolbarOverlayParticipant(state, people[i])) {
        participant->colorHex = colours[i];
        entry->participants.push_back(std::move(*participant));
      }
    }
  }
  // The copied handle refers to the same shared value, which is why a write through it is seen
  // elsewhere.
  auto overlay = state.plannerAvailabilityOverlay;
  if (overlay.value().plannerToolbar == entry) return;
  overlay.withLock([&](PlannerAvailabilityOverlayState& value) {
    // Compared again under the lock, since the value may have changed after the first check.
    if (value.plannerToolbar != entry) value.setEntry(std::move(entry), PlannerAvailabilityOverlaySource::plannerToolbar);
  });
}

}  // namespace Vorna
