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

// The cloud copy of the user's projects (collection "projects"; colour, icon, notes and title
// encrypted). The built-in lists ("inbox", "completed", "deleted") are never written or deleted.
class ProjectFirestoreClient {
 public:
  virtual ~ProjectFirestoreClient() = default;

  // The user's document of the project, decrypted; nothing when cloud sync is off, nobody is
  // signed in, or there is no such document. Throws FirestoreError noRecoveryCode and the query's
  // and decryption's errors.
  [[nodiscard]] virtual Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string id) const = 0;
  // Writes a copy stamped with the user's id as the whole document. Throws noRecoveryCode and the
  // write's error.
  [[nodiscard]] virtual Platform::Async<void> uploadProject(ZelCore::Project project) const = 0;
  // Writes only the project's index into the document the cloud holds (a merge: the other fields
  // stay as the cloud has them); nothing when it holds none. The base form writes nothing.
  [[nodiscard]] virtual Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const;
  // Deletes the user's documents of the project; logs a failure and never throws.
  [[nodiscard]] virtual Platform::Async<void> deleteProject(std::string id) const = 0;
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncProjects() const;
  // Every document of the user, opened (one that does not open is left out); for the data checks.
  [[nodiscard]] virtual Platform::Async<std::vector<ZelCore::Project>> fetchProjects() const;

  // The client of the `cloudPlatform` key's database behind the sync gate: gate, user and
  // recovery code in that order; the pull deletes a local record only when the server no longer
  // holds its document, and uploads what the cloud never knew.
  static std::shared_ptr<ProjectFirestoreClient> live();
};

}  // namespace Vorna
