#pragma once

#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace Vorna {

// The look of a list that opens over the window under a control: its padding, corners, fill and
// border. The defaults are the toolbar lists' (the meeting field's suggestions, the people chosen):
// a dark surface that stands out on its own, without a border. A list on the card colours shows
// its border, or it would melt into the white page under it.
struct OverlayListLook {
  double padding = ZelCore::SpacingManager::defaultSpacing;
  double cornerRadius = ZelCore::Radius::card;
  ZelCore::ThemedColor background = ZelCore::DesignColor::overlayBackground();
  ZelCore::ThemedColor border = ZelCore::DesignColor::border();
  bool showsBorder = false;
};

}  // namespace Vorna
