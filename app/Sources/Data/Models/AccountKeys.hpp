#pragma once

// The signed-in account: its sign-in state, the user's record, and whether cloud sync is on and
// has finished its first round.

#include <optional>

#include "app/Sources/Data/Models/AuthState.hpp"
#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "app/Sources/Data/Models/UserInfo.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

inline constexpr auto authState = Platform::SharedKey<std::optional<AuthState>>::inMemory("authState");
inline constexpr auto userInfo = Platform::SharedKey<UserInfo>::inMemory("userInfo", &UserInfo::blank);
inline constexpr auto finishedSwiftDataSync = Platform::SharedKey<bool>::inMemory("finishedSwiftDataSync");
// Set once the launch's full sync has pulled the cloud's records (or found nothing to pull).
inline constexpr auto finishedLaunchPull = Platform::SharedKey<bool>::inMemory("finishedLaunchPull");
inline constexpr auto cloudSync = Platform::SharedKey<bool>::appStorage("cloudSync", [] { return false; });

}  // namespace Vorna::SharedKeys

#define VORNA_ACCOUNT_KEY_VALUE_TYPES(X) \
  X(std::optional<Vorna::AuthState>) \
  X(Vorna::UserInfo)

VORNA_ACCOUNT_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
