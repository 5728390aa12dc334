/*
 * Links a key's box to its storage and to the space that keeps it. Loads, saves and flushes go
 * through the box to the storage it was constructed with, if it has one. Look-ups choose their
 * space from the dependency values current at the call, so the same request can reach different
 * spaces under different values.
 */
#include "platform/Shared/SharedBox.hpp"

#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/SharedSpace.hpp"
#include "platform/Shared/SharedSpaceKey.hpp"
#include "platform/Shared/SharedStorage.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/Shared/SharedWrites.hpp"

namespace Platform::detail {

SharedBoxBase::SharedBoxBase(SharedKeyKind kind, std::string_view name, std::type_index type,
                             std::shared_ptr<SharedStorage> storage)
    : kind_(kind), name_(name), type_(type), storage_(std::move(storage)) {}

SharedBoxBase::~SharedBoxBase() = default;

// Without storage this gives false and `decode` is not called, the same answer as when nothing is
// stored.
bool SharedBoxBase::loadStored(const std::function<void(const Json&)>& decode) {
  return storage_ && storage_->load(decode);
}

void SharedBoxBase::saveStored(std::uint64_t version, const std::function<void(Json&)>& encode) {
  if (storage_) storage_->save(version, encode);
}

void SharedBoxBase::flushStored() {
  if (storage_) storage_->flush();
}

std::shared_ptr<SharedBoxBase> findOrMakeBox(
    const SharedBoxRequest& request,
    const std::function<std::shared_ptr<SharedBoxBase>(std::shared_ptr<SharedStorage>)>& make) {
  // The values' own space, else the process's: a look-up of the values in force, no more.
  const auto space = DependencyValues::current().get<SharedSpaceKey>();
  return (space ? *space : SharedSpace::process()).findOrMake(request, make);
}

}  // namespace Platform::detail

namespace Platform {

void SharedTesting::resetAllKeys() { SharedSpace::process().reset(); }

std::shared_ptr<Clock> SharedTesting::useWriteClock(std::shared_ptr<Clock> clock) {
  return detail::useSharedWriteClock(std::move(clock));
}

// Reaches the process's space directly, without asking the dependency values as findOrMakeBox
// does.
void SharedWrites::flush() { SharedSpace::process().flush(); }

}  // namespace Platform
