#pragma once

// The icon of the header's type selector: the type's symbol, 14 points, drawn in the button's
// label colour so that it follows the button's hover and disabled looks.

#include "app/Sources/Components/ZelIconButton.hpp"
#include "core/Sources/Models/EventType.hpp"

namespace Vorna {

struct EventTypeHeaderIcon {
  static constexpr double size = 14;
  static ZelIconButton::CustomView make(ZelCore::EventType eventType);

  EventTypeHeaderIcon() = delete;
};

}  // namespace Vorna
