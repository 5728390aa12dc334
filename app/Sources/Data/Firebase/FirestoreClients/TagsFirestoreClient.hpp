#pragma once

#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "core/Sources/Models/UserTag.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The cloud copy of the user's tags (collection "tags"; the name encrypted). Both operations do
// nothing while cloud sync is off or nobody is signed in.
class TagsFirestoreClient {
 public:
  virtual ~TagsFirestoreClient() = default;

  // Throws FirestoreError noRecoveryCode, and the encryption's and write's errors.
  [[nodiscard]] virtual Platform::Async<void> uploadTag(ZelCore::UserTag tag) const = 0;
  // Deletes the user's documents of the tag; logs a failure and never throws.
  [[nodiscard]] virtual Platform::Async<void> deleteTag(std::string id) const = 0;
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncTags() const;
  // Every document of the user, opened (one that does not open is left out); for the data checks.
  [[nodiscard]] virtual Platform::Async<std::vector<ZelCore::UserTag>> fetchTags() const;

  // The client of the `cloudPlatform` key's database behind the sync gate: gate, user and
  // recovery code in that order; the pull deletes a local record only when the server no longer
  // holds its document, and uploads what the cloud never knew.
  static std::shared_ptr<TagsFirestoreClient> live();
};

}  // namespace Vorna
