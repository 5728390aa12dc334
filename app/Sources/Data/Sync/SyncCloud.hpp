#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/Sources/Data/Sync/SyncCloudKey.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// What the sync engine asks of the cloud: the pulls into the local store, the snapshot listeners,
// the collection queries of the data checks, the service-key lookup and the streak push. Each
// operation passes the cloud gate (the setting "cloudSync" and a signed-in user) on its own.
class SyncCloud {
 public:
  // The five record kinds of the task graph, in the order the engine works through them.
  enum class Collection : std::uint8_t { areas, projects, sections, tasks, tags };

  virtual ~SyncCloud() = default;

  // Brings the cloud's areas, projects, sections, tasks and tags into the local store, in that
  // order. Never throws: the first failing kind is logged and ends the pull.
  [[nodiscard]] virtual Platform::Async<void> syncTaskGraph() const = 0;
  // The same for every kind of the user's records, with the profile and the usage counter.
  // Never throws.
  [[nodiscard]] virtual Platform::Async<void> syncFromFirestore() const = 0;
  // Attaches the listeners of the user's records; nothing when they are attached or attaching.
  [[nodiscard]] virtual Platform::Async<void> startCloudSyncListeners() const = 0;
  // Attaches the account's listeners (profile and usage), likewise.
  [[nodiscard]] virtual Platform::Async<void> startAccountListeners() const = 0;
  // Queries the user's documents of the kind and decrypts them; the records are not kept. With
  // the gate closed, areas, sections and tags give nothing, while projects and tasks throw
  // FirestoreError cloudSyncDisabled (or userIDNotFound when nobody is signed in).
  [[nodiscard]] virtual Platform::Async<void> queryCollection(Collection collection) const = 0;
  // Makes sure the assistant's service key is in the keyring, reading the cloud only when it is not.
  [[nodiscard]] virtual Platform::Async<void> fetchAIServiceKey() const = 0;
  // Raises the cloud streak to the local counts where they are larger and uploads the local
  // daily progress of the last 366 days.
  [[nodiscard]] virtual Platform::Async<void> syncLocalStreak() const = 0;

  static std::shared_ptr<const SyncCloud> live();
};

std::string_view rawValue(SyncCloud::Collection collection);

}  // namespace Vorna
