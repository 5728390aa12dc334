#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The cloud copy of the user's tasks (collection "tasks", text fields encrypted with the key of the
// user's recovery code). Every operation does nothing while cloud sync is off or nobody is signed in.
class TaskFirestoreClient {
 public:
  virtual ~TaskFirestoreClient() = default;

  // Writes the task's document (the caller's value is not changed). The live client then reads the
  // store's copy: one that differs (a later save, whose upload this one overtook) is written after
  // it, so the cloud ends with the last saved state; once the cloud took a copy, the stored task's
  // changed mark is cleared while it still carries that copy's stamp. Throws FirestoreError
  // noRecoveryCode without a recovery code, and the write's error.
  [[nodiscard]] virtual Platform::Async<void> uploadTask(ZelCore::TaskDo task) const = 0;
  // The user's document of the task, decrypted; nothing when there is none. Throws the query's,
  // decoding's and decryption's errors, and noRecoveryCode.
  [[nodiscard]] virtual Platform::Async<std::optional<ZelCore::TaskDo>> fetchTask(std::string id) const = 0;
  // Whether the cloud holds the user's document of the task, as far as this computer knows: its
  // copy of the cloud (what it pulled, heard and sent, its queued writes included), so asking
  // costs no request. The base form asks fetchTask.
  [[nodiscard]] virtual Platform::Async<bool> holdsTask(std::string id) const;
  // Writes only the task's index into the document the cloud holds (a merge: the other fields
  // stay as the cloud has them); nothing when it holds none. The base form writes nothing.
  [[nodiscard]] virtual Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const;
  // Deletes the user's documents of the task; logs a failure and never throws.
  [[nodiscard]] virtual Platform::Async<void> deleteTask(std::string id) const = 0;
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncTasks() const;
  // Every task document of the user, decrypted (one that fails to decrypt is left out). Throws
  // FirestoreError cloudSyncDisabled, userIDNotFound and noRecoveryCode, the read's error and the
  // decoding error of the first unreadable document.
  [[nodiscard]] virtual Platform::Async<std::vector<ZelCore::TaskDo>> fetchTasks() const;

  // The client of the `cloudPlatform` key's database, behind the sync gate (CloudSyncGate).
  //
  // The pull (syncTasks) reads the server and deletes a local task only when the server once held
  // its document and no longer does; a local task the cloud never knew is kept and uploaded. The
  // listener applies each snapshot's changes in one store turn, in arrival order, skipping only
  // the documents that hold this device's unconfirmed write.
  static std::shared_ptr<TaskFirestoreClient> live();
};

}  // namespace Vorna
