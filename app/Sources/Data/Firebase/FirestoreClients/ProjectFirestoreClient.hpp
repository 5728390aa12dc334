#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Sources/Models/Project.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/Async.hpp"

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
  // Deletes the user's documents of the project; logs a failure and never throws.
  [[nodiscard]] virtual Platform::Async<void> deleteProject(std::string id) const = 0;
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncProjects() const;

  // Behind the sync gate; with the gate open this build fails with FirestoreError unavailable.
  static std::shared_ptr<ProjectFirestoreClient> live();
};

}  // namespace Vorna
