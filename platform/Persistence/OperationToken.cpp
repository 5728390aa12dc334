/*
 * Counts tokens up from 1 atomically, leaving 0 to the default-constructed token.
 */
#include "platform/Persistence/OperationToken.hpp"

#include <atomic>

namespace Platform {

OperationToken OperationToken::make() {
  static std::atomic<std::uint64_t> next{1};
  return OperationToken{next.fetch_add(1, std::memory_order_relaxed)};
}

}  // namespace Platform
