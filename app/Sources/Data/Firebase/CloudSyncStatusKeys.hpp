#pragma once

#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// True once the cloud database found its service unreachable, false again once it answers. Kept
// by the cloud platform's clients.
inline constexpr auto cloudOffline = Platform::SharedKey<bool>::inMemory("cloudOffline");

// True from a start that found this data folder's owner without the sign-in it kept in the keyring
// until the next sign-in. Kept by the account client and the cloud platform's clients.
inline constexpr auto signInLost = Platform::SharedKey<bool>::inMemory("signInLost");

}  // namespace Vorna::SharedKeys
