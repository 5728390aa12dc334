#pragma once

#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace Vorna {

// The look of a list that opens over the window under a control: its padding, corners, fill and
// border. The defaults are the toolbar lists' (the meeting field's suggestions, the people chosen).
struct OverlayListLook {
  double padding = ZelCore::SpacingManager::defaultSpacing;
  double cornerRadius = ZelCore::Radius::card;
  ZelCore::ThemedColor background = ZelCore::DesignColor::overlayBackground();
  ZelCore::ThemedColor border = ZelCore::DesignColor::border();
};

}  // namespace Vorna
