#pragma once

#include <cstdint>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna::UnsentRecords {

// How many records a sign-out now would take from this computer alone: those changed here that the
// cloud has not shown back (RecordEditMarks: made or edited while sync was off, after the service
// ended the session, or still on their way), and, while someone is signed in, the local records
// the cloud database's copy of the cloud lacks (made by another process, or before the marks
// were kept); never fewer than the writes waiting in the queue ("unsentCloudChanges"). Never
// throws.
[[nodiscard]] Platform::Async<std::uint64_t> count();

}  // namespace Vorna::UnsentRecords
