#pragma once

#include "core/Sources/DesignSystem/ThemedColor.hpp"

// The static colours every screen draws with. Palette-backed ones read the current `colorManager`
// dependency on each call (the same in both appearances); asset-backed ones come from the core
// module's colour assets. The "Half" variants are the colour at opacity 0.5.
namespace ZelCore::DesignColor {

ThemedColor background();           // asset "Background"
ThemedColor secondaryBackground();  // asset "SecondaryBackground"
ThemedColor sidebarBackground();    // asset "SidebarBackground"
ThemedColor customAccentAlt();      // palette customAccent
ThemedColor green();
ThemedColor lightGray();            // asset "LightGray" (not the palette field)
ThemedColor orange();
ThemedColor pink();
ThemedColor purple();
ThemedColor red();
ThemedColor yellow();
ThemedColor gray();                 // palette gray
ThemedColor darkGray();             // asset "DarkGray" (not the palette field)
ThemedColor border();               // asset "Border"
ThemedColor borderAlt();            // asset "Border"
ThemedColor borderHalf();           // asset "Border" at 0.5
ThemedColor neutral();              // asset "Neutral"
ThemedColor customAccent();         // palette customAccent
ThemedColor overlayBackground();    // palette overlayBackground
ThemedColor overlayBorderHalf();    // palette overlayBorder at 0.5
ThemedColor customAccentHalf();     // palette customAccent at 0.5: the focus ring

}  // namespace ZelCore::DesignColor
