#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The cloud copy of the assistant's memory of the user (collection "aiMemories", one encrypted
// document per user).
class AIMemoryFirestoreClient {
 public:
  virtual ~AIMemoryFirestoreClient() = default;

  // Writes the memory text; does nothing without cloud sync and a signed-in user. Throws the
  // encryption's and the write's errors.
  [[nodiscard]] virtual Platform::Async<void> saveMemory(std::string memory) const = 0;
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncMemories() const;

  // Behind the sync gate; with the gate open this build fails with FirestoreError unavailable.
  static std::shared_ptr<AIMemoryFirestoreClient> live();
};

}  // namespace Vorna
