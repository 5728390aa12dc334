#pragma once

#include <cstdint>

#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// How many of this computer's writes the cloud database has queued and not yet sent: what a
// sign-out now would take from this computer. Kept by the cloud platform's clients.
inline constexpr auto unsentCloudChanges = Platform::SharedKey<std::uint64_t>::inMemory("unsentCloudChanges");

}  // namespace Vorna::SharedKeys
