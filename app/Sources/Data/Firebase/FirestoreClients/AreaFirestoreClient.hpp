#pragma once

#include <memory>
#include <string>

#include "core/Sources/Models/Area.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The cloud copy of the user's areas (collection "areas"; colour, icon and title encrypted).
class AreaFirestoreClient {
 public:
  virtual ~AreaFirestoreClient() = default;

  // Writes the area's document; does nothing without cloud sync, a signed-in user and their
  // recovery code. Throws the encryption's and the write's errors.
  [[nodiscard]] virtual Platform::Async<void> uploadArea(ZelCore::Area area) const = 0;
  // Deletes the user's documents of the area; logs a failure and never throws.
  [[nodiscard]] virtual Platform::Async<void> deleteArea(std::string id) const = 0;

  // Behind the sync gate; with the gate open this build fails with FirestoreError unavailable.
  static std::shared_ptr<AreaFirestoreClient> live();
};

}  // namespace Vorna
