#pragma once

#include <string>

#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// The user id the local data belongs to: set at every sign-in, cleared by the account-data
// teardown. Empty while the data was never synced, and then it is kept for whoever signs in.
inline constexpr auto cloudDataOwner = Platform::SharedKey<std::string>::appStorage("cloud.dataOwner");

}  // namespace Vorna::SharedKeys
