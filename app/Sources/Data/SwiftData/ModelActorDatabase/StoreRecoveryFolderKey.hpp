#pragma once

#include <optional>
#include <string>

#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// The folder a store that could not be opened was moved into at this launch, for the window to
// show as a warning once it is up; none when the store opened.
inline constexpr auto storeRecoveryFolder =
    Platform::SharedKey<std::optional<std::string>>::inMemory("storeRecoveryFolder");

}  // namespace Vorna::SharedKeys
