#pragma once

// A titled, hoverable button as a feature of its own: an optional symbol and a title on a
// translucent rounded tint, stronger while the holder marks it selected. The button only reports
// clicks (`buttonClicked`); what a click does is the holder's. `selectedDate` travels with the
// state for the holder and is never read here.

#include <optional>
#include <string>
#include <variant>

#include "app/Sources/Components/ControlAlignment.hpp"
#include "core/Sources/DesignSystem/TextStyle.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

struct ClearButton {
  struct State {
    std::optional<Platform::Date> selectedDate;
    std::optional<bool> selected;
    std::string title;
    ZelCore::Color titleLightColor;
    ZelCore::Color titleDarkColor;
    ZelCore::FontWeight titleWeight = ZelCore::FontWeight::regular;
    std::optional<std::string> icon;
    ZelCore::Color iconColor;
    bool isHovering = false;
    // Leading, center and trailing spread the button over the width it is offered.
    std::optional<ControlAlignment> alignment;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, selectedDate, selected, title, titleLightColor, titleDarkColor, titleWeight, icon, iconColor,
                 isHovering, alignment)
  };
  using ButtonClicked = Platform::Tag<"buttonClicked">;
  struct UpdateIsHovering {
    bool isHovering = false;
    bool operator==(const UpdateIsHovering&) const = default;
  };
  using Action = std::variant<ButtonClicked, UpdateIsHovering>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
