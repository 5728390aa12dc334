/*
 * Numbers detached identities from one process-wide counter, and hashes an identity over the same
 * three fields that equality compares.
 */
#include "platform/Persistence/PersistentIdentifier.hpp"

#include <atomic>

#include "platform/Base/Hashing.hpp"

namespace Platform {

PersistentIdentifier PersistentIdentifier::makeDetached() {
  static std::atomic<std::int64_t> next{1};
  // With store 0 and no entity name, the number alone tells detached identities apart.
  return PersistentIdentifier{0, {}, next.fetch_add(1, std::memory_order_relaxed)};
}

}  // namespace Platform

std::size_t std::hash<Platform::PersistentIdentifier>::operator()(
    const Platform::PersistentIdentifier& identity) const noexcept {
  std::size_t seed = std::hash<std::uint64_t>{}(identity.storeIdentifier);
  Platform::hashCombine(seed, identity.primaryKey);
  Platform::hashCombine(seed, identity.entityName);
  return seed;
}
