#include "platform/Persistence/PersistentIdentifier.hpp"

#include <atomic>

namespace Platform {

PersistentIdentifier PersistentIdentifier::makeDetached() {
  static std::atomic<std::int64_t> next{1};
  return PersistentIdentifier{0, {}, next.fetch_add(1, std::memory_order_relaxed)};
}

}  // namespace Platform

std::size_t std::hash<Platform::PersistentIdentifier>::operator()(
    const Platform::PersistentIdentifier& identity) const noexcept {
  std::size_t seed = std::hash<std::uint64_t>{}(identity.storeIdentifier);
  seed ^= std::hash<std::int64_t>{}(identity.primaryKey) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  seed ^= std::hash<std::string_view>{}(identity.entityName) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
