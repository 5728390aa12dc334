#pragma once

// The warning banner: the warning on show and how many were shown so far.

#include <cstdint>
#include <optional>

#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

inline constexpr auto warning = Platform::SharedKey<std::optional<Warning>>::inMemory("warning");
// How many warnings were shown so far: a scheduled clearing empties "warning" only while the
// warning it was scheduled for is still the newest.
inline constexpr auto warningSerial = Platform::SharedKey<std::uint64_t>::inMemory("warningSerial");

}  // namespace Vorna::SharedKeys

#define VORNA_WARNING_KEY_VALUE_TYPES(X) X(std::optional<Vorna::Warning>)

VORNA_WARNING_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
