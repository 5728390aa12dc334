/*
 * Puts, addresses and removes task attachments in the cloud storage that the cloudPlatform
 * dependency supplies. Each attachment method turns three ids into one object path, throwing if an
 * id is refused, and passes it to a virtual primitive, so an implementation deals only with
 * finished paths. The live client overrides all three primitives, keeps no state, and looks the
 * storage up again on every call. The base upload and address primitives just fail as unavailable,
 * which suits an implementation that can only delete.
 */
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"

#include <algorithm>

#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageError.hpp"
#include "platform/Cloud/Storage.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

namespace {

// Letters, digits, '-' and '_' only: no separator, no dot segment, nothing to encode.
bool isSafeSegment(std::string_view text) {
  // An empty id is refused because it would leave an empty segment in the path. An id of 128 bytes
  // passes and one of 129 does not. The ranges are spelled out, so the locale has no say and a
  // byte outside ASCII fails.
  return !text.empty() && text.size() <= 128 && std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Turns the empty result of attachmentPath into an exception, so the attachment methods stop
// before any primitive is called.
std::string checkedPath(std::string_view userID, std::string_view taskID, std::string_view attachmentID) {
  auto path = StorageClient::attachmentPath(userID, taskID, attachmentID);
  if (!path) throw StorageError(StorageError::Code::unsafePath, "The attachment's storage path is not valid.");
  return *path;
}

// A missing platform and a platform without storage end in the same error, so callers never
// receive a null pointer.
std::shared_ptr<Platform::Cloud::Storage> configuredStorage() {
  const auto platform = Platform::Dependency<CloudPlatformKey>{}();
  if (!platform || !platform->storage) throw StorageError::unavailable();
  return platform->storage;
}

class CloudStorage final : public StorageClient {
 public:
  Platform::Async<void> deleteObject(std::string path) const override {
    // The local pointer keeps the storage alive across the wait, even if the dependency changes
    // meanwhile.
    const auto storage = configuredStorage();
    auto removing = storage->remove(std::move(path));
    co_await std::move(removing);
  }
  Platform::Async<void> uploadObject(std::string path, std::vector<std::uint8_t> bytes, std::string contentType,
                                     Metadata metadata) const override {
    const auto storage = configuredStorage();
    // The range constructor copies by length, so zero bytes inside a file survive.
    auto uploading =
        storage->upload(std::move(path), std::string(bytes.begin(), bytes.end()), std::move(contentType), std::move(metadata));
    (void)co_await std::move(uploading);
  }
  Platform::Async<std::string> downloadURL(std::string path) const override {
    const auto storage = configuredStorage();
    auto asking = storage->downloadURL(std::move(path));
    co_return co_await std::move(asking);
  }
};

}  // namespace

Platform::Async<void> StorageClient::uploadObject(std::string /*path*/, std::vector<std::uint8_t> /*bytes*/,
                                                  std::string /*contentType*/, Metadata /*metadata*/) const {
  throw StorageError::unavailable();
  // Never reached, but it makes this function a coroutine; without it the throw would leave the
  // call itself instead of passing through the Async.
  co_return;
}

Platform::Async<std::string> StorageClient::downloadURL(std::string /*path*/) const {
  throw StorageError::unavailable();
  co_return std::string();
}

std::optional<std::string> StorageClient::attachmentPath(std::string_view userID, std::string_view taskID,
                                                         std::string_view attachmentID) {
  // Ids "u1", "t2" and "a3" give "users/u1/tasks/t2/attachments/a3", while "a/3" as any of them
  // gives nothing.
  if (!isSafeSegment(userID) || !isSafeSegment(taskID) || !isSafeSegment(attachmentID)) return std::nullopt;
  return "users/" + std::string(userID) + "/tasks/" + std::string(taskID) + "/attachments/" +
         std::string(attachmentID);
}

Platform::Async<void> StorageClient::uploadAttachment(std::string userID, std::string taskID,
                                                      std::string attachmentID, std::vector<std::uint8_t> bytes,
                                                      std::string contentType, Metadata metadata) const {
  auto uploading = uploadObject(checkedPath(userID, taskID, attachmentID), std::move(bytes), std::move(contentType),
                                std::move(metadata));
  co_await std::move(uploading);
}

Platform::Async<std::string> StorageClient::attachmentDownloadURL(std::string userID, std::string taskID,
                                                                  std::string attachmentID) const {
  auto asking = downloadURL(checkedPath(userID, taskID, attachmentID));
  co_return co_await std::move(asking);
}

Platform::Async<void> StorageClient::deleteAttachment(std::string userID, std::string taskID,
                                                      std::string attachmentID) const {
  auto deleting = deleteObject(checkedPath(userID, taskID, attachmentID));
  co_await std::move(deleting);
}

std::shared_ptr<StorageClient> StorageClient::live() { return std::make_shared<CloudStorage>(); }

StorageClientKey::Value StorageClientKey::liveValue() { return StorageClient::live(); }

}  // namespace Vorna
