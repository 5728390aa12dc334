#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sources/Models/Event.hpp"

namespace Vorna {

// How the availability overlay reacts to the pointer.
enum class PlannerOverlayInteractionMode { normal, inspection };

// One person whose busy times are drawn over the planner grid.
struct PlannerAvailabilityOverlayParticipant {
  std::string email;
  std::string displayName;
  std::string colorHex;
  std::vector<ZelCore::Event> events;

  // The overlay colour of a normalised e-mail, "#RRGGBB": green for empty text, else the palette
  // entry picked by the address's 64-bit FNV-1a hash, so a person keeps one colour in every run.
  static std::string colorHexFor(std::string_view normalizedEmail);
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

// The participants' availability drawn over the planner, one entry per owner.
struct PlannerAvailabilityOverlayState {
  std::optional<PlannerAvailabilityOverlayEntry> plannerToolbar;
  std::optional<PlannerAvailabilityOverlayEntry> eventEditor;

  // Both entries absent.
  static const PlannerAvailabilityOverlayState& empty();

  bool operator==(const PlannerAvailabilityOverlayState&) const = default;
};

}  // namespace Vorna
