#pragma once

#include <optional>
#include <string>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna::CloudSyncGate {

// The user whose records the cloud clients may read and write: the signed-in user while the app
// setting "cloudSync" is on; nothing otherwise (then a client returns without writing, and a read
// finds nothing). Reads the setting and asks the `firebaseAuthClient` at each call.
[[nodiscard]] Platform::Async<std::optional<std::string>> syncingUserID();

}  // namespace Vorna::CloudSyncGate
