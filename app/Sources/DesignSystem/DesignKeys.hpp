#pragma once

// The shared keys the design system's controls read and write: the app-state catalogue's, plus the
// one flag that belongs to the controls themselves.

#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::DesignKeys {

inline constexpr auto warning = SharedKeys::warning;
inline constexpr auto allTags = SharedKeys::allTags;
inline constexpr auto fontDesign = SharedKeys::fontDesign;
// True while any selector panel is open: icon buttons show no tooltip then.
inline constexpr auto isSelectorPanelOpen = Platform::SharedKey<bool>::inMemory("isSelectorPanelOpen");

}  // namespace Vorna::DesignKeys
