#pragma once

#include <cstdint>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna::UnsentRecords {

// What a sign-out now would take from this computer alone: the writes the cloud database holds
// queued ("unsentCloudChanges"), and the records it never took from this computer (made while sync
// was off, while the service had ended the session, or by a process of their own) or that changed
// here since the last sync, measured against the database's cache. Never throws.
[[nodiscard]] Platform::Async<std::uint64_t> count();

}  // namespace Vorna::UnsentRecords
