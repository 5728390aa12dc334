#pragma once

// The area picker of one project: the areas offered ("No Area" first, then the user's areas by
// index, fetched from the area store), the one marked as chosen, the one under the pointer and
// the project's area as the picker knows it. Choosing an area only records it here; moving the
// project is its host's work. Reads and writes no shared key.

#include <string>
#include <variant>

#include "core/Sources/Models/Area.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

struct AreaSelectionFeature {
  struct State {
    Platform::IdentifiedArray<ZelCore::Area> allAreas;
    std::string selectedAreaID;
    std::string highlightedAreaID;
    std::string id;
    std::string projectAreaID;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allAreas, selectedAreaID, highlightedAreaID, id, projectAreaID)
  };

  struct AreaButtonTapped {
    std::string projectID;
    std::string newAreaID;
    bool operator==(const AreaButtonTapped&) const = default;
  };
  struct UpdateAllAreasValue {
    Platform::IdentifiedArray<ZelCore::Area> areas;
    bool operator==(const UpdateAllAreasValue&) const = default;
  };
  struct UpdateIsHovering {
    std::string areaID;
    bool hovering = false;
    bool operator==(const UpdateIsHovering&) const = default;
  };
  using UpdateAllAreas = Platform::Tag<"updateAllAreas">;
  using Action = std::variant<AreaButtonTapped, UpdateAllAreasValue, UpdateIsHovering, UpdateAllAreas>;
  using Effect = Platform::Effect<Action>;

  Platform::Logger logger{"AreaSelectionFeature"};

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
