#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "core/Sources/Models/Area.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The cloud copy of the user's areas (collection "areas"; colour, icon and title encrypted).
class AreaFirestoreClient {
 public:
  virtual ~AreaFirestoreClient() = default;

  // Writes the area's document; does nothing without cloud sync, a signed-in user and their
  // recovery code. Throws the encryption's and the write's errors.
  [[nodiscard]] virtual Platform::Async<void> uploadArea(ZelCore::Area area) const = 0;
  // Deletes the user's documents of the area; logs a failure and never throws.
  // Writes only the area's index into the document the cloud holds (a merge: the other fields
  // stay as the cloud has them, the edit stamp too, so a renumbering is no edit); nothing when it
  // holds none. The base form writes nothing.
  [[nodiscard]] virtual Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const;
  [[nodiscard]] virtual Platform::Async<void> deleteArea(std::string id) const = 0;
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncAreas() const;
  // Every document of the user, opened (one that does not open is left out); for the data checks.
  [[nodiscard]] virtual Platform::Async<std::vector<ZelCore::Area>> fetchAreas() const;

  // The client of the `cloudPlatform` key's database behind the sync gate: gate, user and
  // recovery code in that order; the pull deletes a local record only when the server no longer
  // holds its document, and uploads what the cloud never knew.
  static std::shared_ptr<AreaFirestoreClient> live();
};

}  // namespace Vorna
