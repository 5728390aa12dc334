#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// Cloud file storage, as far as the task store needs it: deleting one object by its
// slash-separated path from the storage root ("users/<user>/tasks/<task>/attachments/<id>").
class StorageClient {
 public:
  virtual ~StorageClient() = default;

  // Throws when the object cannot be deleted.
  [[nodiscard]] virtual Platform::Async<void> deleteObject(std::string path) const = 0;

  // This build has no cloud file storage: every deletion fails with a clear message (the caller
  // logs it and goes on). It is only reached for a signed-in user.
  static std::shared_ptr<StorageClient> live();
};

// The dependency key "storageClient".
struct StorageClientKey {
  using Value = std::shared_ptr<const StorageClient>;
  static constexpr std::string_view name = "storageClient";
  static Value liveValue() { return StorageClient::live(); }
};

}  // namespace Vorna
