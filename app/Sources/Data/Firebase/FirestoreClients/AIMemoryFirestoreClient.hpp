#pragma once

#include <memory>
#include <string>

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

  // Behind the sync gate; with the gate open this build fails with FirestoreError unavailable.
  static std::shared_ptr<AIMemoryFirestoreClient> live();
};

}  // namespace Vorna
