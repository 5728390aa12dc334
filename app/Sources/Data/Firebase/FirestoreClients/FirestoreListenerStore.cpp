/*
 * Guards one group of listener registrations with a mutex and a generation number that doubles as
 * the ticket. beginAttaching hands out the current number, the caller gathers its listeners
 * without holding the lock, then gives the ticket back to finishAttaching or failAttaching.
 * detachAll raises the number, so an older ticket no longer matches and its late result cannot
 * disturb a newer attach.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreListenerStore.hpp"

namespace Vorna {

std::optional<std::uint64_t> FirestoreListenerStore::beginAttaching() {
  const std::lock_guard lock(mutex_);
  if (isAttaching_ || !registrations_.empty()) return std::nullopt;
  isAttaching_ = true;
  return generation_;
}

void FirestoreListenerStore::finishAttaching(std::uint64_t ticket,
                                             std::vector<Platform::Cloud::Registration> registrations) {
  {
    const std::lock_guard lock(mutex_);
    if (ticket != generation_) return;  // detached meanwhile: `registrations` end as they go
    isAttaching_ = false;
    for (auto& registration : registrations) registrations_.push_back(std::move(registration));
  }
}

void FirestoreListenerStore::failAttaching(std::uint64_t ticket) {
  const std::lock_guard lock(mutex_);
  if (ticket == generation_) isAttaching_ = false;
}

void FirestoreListenerStore::detachAll() {
  std::vector<Platform::Cloud::Registration> ending;
  {
    const std::lock_guard lock(mutex_);
    // With ticket 0 still out, this makes the generation 1: finishAttaching(0) then keeps nothing,
    // and failAttaching(0) leaves the next attach's mark alone.
    ++generation_;
    isAttaching_ = false;
    ending.swap(registrations_);
  }
  // Removed outside the lock: a removal waits for a running callback, which may ask the store.
  for (auto& registration : ending) registration.remove();
}

bool FirestoreListenerStore::isAttaching() const {
  const std::lock_guard lock(mutex_);
  return isAttaching_;
}

std::size_t FirestoreListenerStore::registrationCount() const {
  const std::lock_guard lock(mutex_);
  return registrations_.size();
}

}  // namespace Vorna
