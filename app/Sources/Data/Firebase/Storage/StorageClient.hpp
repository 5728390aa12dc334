#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Firebase/Storage/StorageClientKey.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// Cloud file storage of task attachments: one object per file at
// "users/<user>/tasks/<task>/attachments/<attachment>" below the storage root.
class StorageClient {
 public:
  using Metadata = std::map<std::string, std::string>;

  virtual ~StorageClient() = default;

  // The primitives, by slash-separated path from the root. Each throws when the object cannot be
  // reached; an implementation without storage throws StorageError::unavailable().
  [[nodiscard]] virtual Platform::Async<void> deleteObject(std::string path) const = 0;
  [[nodiscard]] virtual Platform::Async<void> uploadObject(std::string path, std::vector<std::uint8_t> bytes,
                                                           std::string contentType, Metadata metadata) const;
  [[nodiscard]] virtual Platform::Async<std::string> downloadURL(std::string path) const;

  // The attachment's object path, or nothing when any of the ids is not one safe path segment
  // (ids from synced records must never climb out of their folder or name another user's).
  static std::optional<std::string> attachmentPath(std::string_view userID, std::string_view taskID,
                                                   std::string_view attachmentID);

  // The attachment operations; an unsafe id throws StorageError (unsafePath) and reaches nothing.
  [[nodiscard]] Platform::Async<void> uploadAttachment(std::string userID, std::string taskID,
                                                       std::string attachmentID, std::vector<std::uint8_t> bytes,
                                                       std::string contentType, Metadata metadata) const;
  [[nodiscard]] Platform::Async<std::string> attachmentDownloadURL(std::string userID, std::string taskID,
                                                                   std::string attachmentID) const;
  [[nodiscard]] Platform::Async<void> deleteAttachment(std::string userID, std::string taskID,
                                                       std::string attachmentID) const;

  // The client of the `cloudPlatform` key's file storage: its upload, download address and delete,
  // their errors passed unchanged (a missing object included). With no storage configured every
  // call fails with StorageError::unavailable().
  static std::shared_ptr<StorageClient> live();
};

}  // namespace Vorna
