#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "core/Sources/Models/Project.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The cloud copy of the user's sections (collection "projectSections"; colour and title encrypted).
class ProjectSectionFirestoreClient {
 public:
  virtual ~ProjectSectionFirestoreClient() = default;

  // Writes the section's document. Throws FirestoreError noRecoveryCode and the write's error.
  [[nodiscard]] virtual Platform::Async<void> uploadSection(ZelCore::ProjectSection section) const = 0;
  // Deletes the section's document; logs a failure and never throws.
  // Writes only the section's index into the document the cloud holds (a merge: the other fields
  // stay as the cloud has them, the edit stamp too, so a renumbering is no edit); nothing when it
  // holds none. The base form writes nothing.
  [[nodiscard]] virtual Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const;
  [[nodiscard]] virtual Platform::Async<void> deleteSection(std::string id) const = 0;
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncSections() const;
  // Every document of the user, opened (one that does not open is left out); for the data checks.
  [[nodiscard]] virtual Platform::Async<std::vector<ZelCore::ProjectSection>> fetchSections() const;

  // The client of the `cloudPlatform` key's database behind the sync gate: gate, user and
  // recovery code in that order; the pull deletes a local record only when the server no longer
  // holds its document, and uploads what the cloud never knew.
  static std::shared_ptr<ProjectSectionFirestoreClient> live();
};

}  // namespace Vorna
