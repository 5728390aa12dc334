#pragma once

#include <memory>
#include <string>

#include "core/Sources/Models/UserTag.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The cloud copy of the user's tags (collection "tags"; the name encrypted). Both operations do
// nothing while cloud sync is off or nobody is signed in.
class TagsFirestoreClient {
 public:
  virtual ~TagsFirestoreClient() = default;

  // Throws FirestoreError noRecoveryCode, and the encryption's and write's errors.
  [[nodiscard]] virtual Platform::Async<void> uploadTag(ZelCore::UserTag tag) const = 0;
  // Deletes the user's documents of the tag; throws the query's or a delete's error.
  [[nodiscard]] virtual Platform::Async<void> deleteTag(std::string id) const = 0;

  // Behind the sync gate; with the gate open this build fails with FirestoreError unavailable.
  static std::shared_ptr<TagsFirestoreClient> live();
};

}  // namespace Vorna
