#pragma once

// The coroutine type in full: for files that write or call coroutines. Headers that only declare
// them include AsyncFwd.hpp, which holds the runtime's overview.

#include <asio/awaitable.hpp>

#include "platform/Concurrency/AsyncFwd.hpp"
