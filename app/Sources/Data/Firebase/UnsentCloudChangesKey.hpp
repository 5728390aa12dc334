#pragma once

#include <cstdint>

#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// How many documents have writes of this computer that the cloud database has queued and not yet
// sent (a record saved again and again offline is one): what a sign-out now would take from this
// computer. Kept by the cloud platform's clients.
inline constexpr auto unsentCloudChanges = Platform::SharedKey<std::uint64_t>::inMemory("unsentCloudChanges");

}  // namespace Vorna::SharedKeys
