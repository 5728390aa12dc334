/*
 * Keeps a per-thread stack of scopes, linked through previous_, and in each scope a map from a
 * source's address to its one detached copy. Scopes must end on their own thread in reverse order,
 * since each destructor restores the scope it found.
 */
#include "platform/Shared/SnapshotScope.hpp"

namespace Platform {

namespace {
thread_local SnapshotScope* currentScope = nullptr;

// Lifts the scope while a detached copy is made, and puts it back even if the copy throws.
class Suspended {
 public:
  Suspended() : saved_(currentScope) { currentScope = nullptr; }
  ~Suspended() { currentScope = saved_; }
  Suspended(const Suspended&) = delete;
  Suspended& operator=(const Suspended&) = delete;

 private:
  SnapshotScope* saved_;
};
}  // namespace

SnapshotScope::SnapshotScope() : previous_(currentScope) { currentScope = this; }

SnapshotScope::~SnapshotScope() { currentScope = previous_; }

SnapshotScope* SnapshotScope::current() { return currentScope; }

std::shared_ptr<void> SnapshotScope::detached(const void* source, std::string_view keyName,
                                              const std::function<std::shared_ptr<void>()>& make) {
  if (const auto found = detached_.find(source); found != detached_.end()) return found->second;
  std::shared_ptr<void> copy;
  {
    const Suspended suspended;
    copy = make();
  }
  // Recorded only after make succeeds, so a throw there leaves the map and the key list unchanged.
  detached_.emplace(source, copy);
  keysSeen_.emplace_back(keyName);
  return copy;
}

}  // namespace Platform
