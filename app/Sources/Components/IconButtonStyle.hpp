#pragma once

namespace Vorna {

// When an icon button shows its text: never (a hover tooltip instead), always, or while hovered.
enum class IconButtonLayout { iconOnly, iconText, expandable };
// The colour scheme of icon and selector buttons; idle and normal draw alike.
enum class IconButtonStyle { idle, active, normal, destructive };

}  // namespace Vorna
