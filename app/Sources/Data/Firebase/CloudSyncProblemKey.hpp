#pragma once

#include <string>

#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// Why cloud sync cannot work now, or what it last could not do, in words a user can act on (the
// disk is full, a change the cloud refused); empty while all is well. Kept by the cloud platform's
// clients and shown on the Data and Sync page.
inline constexpr auto cloudSyncProblem = Platform::SharedKey<std::string>::inMemory("cloudSyncProblem");

}  // namespace Vorna::SharedKeys
