/*
 * Picks overlay colours for people and decides which owner's entry is the one drawn. Colours start
 * from a hash of the address, and a list of people is then adjusted so that they differ while the
 * palette lasts. The state holds one slot per owner; the active getters look at the editor's slot
 * before the toolbar's and fall back to neutral values when both are empty.
 */
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"

#include <algorithm>
#include <array>
#include <bit>

namespace Vorna {

namespace {

// Order and size are part of the result: changing either gives people other colours. Entry 0 also
// serves empty text.
constexpr std::array<std::string_view, 6> palette{"#0F9D58", "#4285F4", "#DB4437", "#F4B400", "#6F42C1", "#00838F"};

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char byte : bytes) {
    // The cast matters where char is signed: a byte above 0x7F would otherwise sign-extend and
    // flip the upper bits of the hash.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

std::size_t PlannerAvailabilityOverlayParticipant::paletteIndex(std::int64_t hash) {
  const auto bits = std::bit_cast<std::uint64_t>(hash);
  // Negates in unsigned arithmetic: -7 gives 7 and so index 1, and the most negative hash gives
  // 2^63, which a signed negation could not hold.
  const std::uint64_t magnitude = hash < 0 ? ~bits + 1 : bits;
  return static_cast<std::size_t>(magnitude % palette.size());
}

std::string PlannerAvailabilityOverlayParticipant::colorHexFor(std::string_view normalizedEmail) {
  if (normalizedEmail.empty()) return std::string(palette[0]);
  return std::string(palette[paletteIndex(std::bit_cast<std::int64_t>(fnv1a64(normalizedEmail)))]);
}

std::vector<std::string> PlannerAvailabilityOverlayParticipant::colorHexesFor(const std::vector<std::string>& normalizedEmails) {
  std::vector<std::string> colours;
  colours.reserve(normalizedEmails.size());
  std::array<bool, palette.size()> taken{};
  for (std::size_t i = 0; i < normalizedEmails.size(); ++i) {
    const std::string& email = normalizedEmails[i];
    // Searches only the addresses before this one. `colours` has one entry for each of them, so
    // the position found is a valid index into it.
    const auto earlier = std::find(normalizedEmails.begin(), normalizedEmails.begin() + static_cast<std::ptrdiff_t>(i), email);
    if (earlier != normalizedEmails.begin() + static_cast<std::ptrdiff_t>(i)) {
      colours.push_back(colours[static_cast<std::size_t>(earlier - normalizedEmails.begin())]);
      continue;
    }
    const std::size_t own = email.empty() ? 0 : paletteIndex(std::bit_cast<std::int64_t>(fnv1a64(email)));
    std::size_t index = own;
    // Probes onward from the own colour, wrapping round: with own 4 and both 4 and 5 taken, it
    // tries 5, then 0. If all six are taken, the sixth step lands on own again.
    for (std::size_t step = 0; step < palette.size() && taken.at(index); ++step) index = (own + step + 1) % palette.size();
    if (taken.at(index)) index = own;
    taken.at(index) = true;
    colours.emplace_back(palette.at(index));
  }
  return colours;
}

const PlannerAvailabilityOverlayState& PlannerAvailabilityOverlayState::empty() {
  static const PlannerAvailabilityOverlayState state{};
  return state;
}

// Replaces one owner's slot and leaves the other alone; an empty `entry` clears the slot.
void PlannerAvailabilityOverlayState::setEntry(std::optional<PlannerAvailabilityOverlayEntry> entry,
                                               PlannerAvailabilityOverlaySource source) {
  (source == PlannerAvailabilityOverlaySource::eventEditor ? eventEditor : plannerToolbar) = std::move(entry);
}

const std::optional<PlannerAvailabilityOverlayEntry>& PlannerAvailabilityOverlayState::entry(
    PlannerAvailabilityOverlaySource source) const {
  return source == PlannerAvailabilityOverlaySource::eventEditor ? eventEditor : plannerToolbar;
}

std::optional<PlannerAvailabilityOverlaySource> PlannerAvailabilityOverlayState::activeSource() const {
  // Must test the slots in the same order as activeEntry, or the source reported would not match
  // the entry drawn.
  if (eventEditor) return PlannerAvailabilityOverlaySource::eventEditor;
  if (plannerToolbar) return PlannerAvailabilityOverlaySource::plannerToolbar;
  return std::nullopt;
}

// The pointer leads into this state, so it must not be kept past a change to that slot or the
// state's lifetime.
const PlannerAvailabilityOverlayEntry* PlannerAvailabilityOverlayState::activeEntry() const {
  if (eventEditor) return &*eventEditor;
  if (plannerToolbar) return &*plannerToolbar;
  return nullptr;
}

const std::vector<PlannerAvailabilityOverlayParticipant>& PlannerAvailabilityOverlayState::activeParticipants() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::vector<PlannerAvailabilityOverlayParticipant> none;
  const PlannerAvailabilityOverlayEntry* active = activeEntry();
  return active ? active->participants : none;
}

std::optional<std::string> PlannerAvailabilityOverlayState::activeOwnerEventID() const {
  const PlannerAvailabilityOverlayEntry* active = activeEntry();
  // Nothing can mean either no active entry or an active one without an owner event.
  return active ? active->ownerEventID : std::nullopt;
}

PlannerOverlayInteractionMode PlannerAvailabilityOverlayState::activeInteractionMode() const {
  const PlannerAvailabilityOverlayEntry* active = activeEntry();
  return active ? active->interactionMode : PlannerOverlayInteractionMode::normal;
}

}  // namespace Vorna
