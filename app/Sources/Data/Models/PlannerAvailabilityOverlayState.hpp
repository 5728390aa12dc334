#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Models/PlannerAvailabilityOverlaySource.hpp"
#include "app/Sources/Data/Models/EventListBox.hpp"
#include "core/Sources/Models/Event.hpp"

namespace Vorna {

// How the availability overlay reacts to the pointer.
enum class PlannerOverlayInteractionMode { normal, inspection };

// One person whose busy times are drawn over the planner grid.
struct PlannerAvailabilityOverlayParticipant {
  std::string email;
  std::string displayName;
  std::string colorHex;
  EventListBox events;

  // The overlay colour of a normalised e-mail, "#RRGGBB": green for empty text, else the palette
  // entry picked by the address's 64-bit FNV-1a hash, so a person keeps one colour in every run.
  static std::string colorHexFor(std::string_view normalizedEmail);
  // The colours of people shown together, in their order: each keeps its own colour unless
  // someone earlier in the list already has it, and then takes the next palette colour nobody in
  // the list has yet (with all six taken, its own again). Six people never share a colour, and the
  // same address always gets the same colour within one list.
  static std::vector<std::string> colorHexesFor(const std::vector<std::string>& normalizedEmails);
  // The palette entry of a hash: its magnitude (as unsigned, so the most negative hash has one)
  // modulo the palette's six colours.
  static std::size_t paletteIndex(std::int64_t hash);

  bool operator==(const PlannerAvailabilityOverlayParticipant&) const = default;
};

// The overlay one owner (the planner toolbar or the event editor) asked for.
struct PlannerAvailabilityOverlayEntry {
  std::optional<std::string> ownerEventID;  // the event whose editor owns the entry
  PlannerOverlayInteractionMode interactionMode = PlannerOverlayInteractionMode::normal;
  std::vector<PlannerAvailabilityOverlayParticipant> participants;  // in display order

  bool operator==(const PlannerAvailabilityOverlayEntry&) const = default;
};

// The participants' availability drawn over the planner, one entry per owner. The editor's entry,
// while present, is the one drawn.
struct PlannerAvailabilityOverlayState {
  std::optional<PlannerAvailabilityOverlayEntry> plannerToolbar;
  std::optional<PlannerAvailabilityOverlayEntry> eventEditor;

  // Both entries absent.
  static const PlannerAvailabilityOverlayState& empty();

  void setEntry(std::optional<PlannerAvailabilityOverlayEntry> entry, PlannerAvailabilityOverlaySource source);
  void clearEntry(PlannerAvailabilityOverlaySource source) { setEntry(std::nullopt, source); }
  const std::optional<PlannerAvailabilityOverlayEntry>& entry(PlannerAvailabilityOverlaySource source) const;

  // The editor's entry when present, else the toolbar's, else none.
  std::optional<PlannerAvailabilityOverlaySource> activeSource() const;
  const PlannerAvailabilityOverlayEntry* activeEntry() const;
  // The active entry's people; none while both entries are absent.
  const std::vector<PlannerAvailabilityOverlayParticipant>& activeParticipants() const;
  std::optional<std::string> activeOwnerEventID() const;
  PlannerOverlayInteractionMode activeInteractionMode() const;
  bool isInspectionActive() const { return activeInteractionMode() == PlannerOverlayInteractionMode::inspection; }
  bool isEmpty() const { return !plannerToolbar && !eventEditor; }

  bool operator==(const PlannerAvailabilityOverlayState&) const = default;
};

}  // namespace Vorna
