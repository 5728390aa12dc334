#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The cloud copy of the assistant's memory of the user (collection "aiMemories", one encrypted
// document per user).
class AIMemoryFirestoreClient {
 public:
  virtual ~AIMemoryFirestoreClient() = default;

  // Writes the memory text; does nothing without cloud sync and a signed-in user. Throws the
  // encryption's and the write's errors.
  [[nodiscard]] virtual Platform::Async<void> saveMemory(std::string memory) const = 0;
  // The decrypted memory text of the user's document, or none (gate closed, nobody signed in, no
  // document). Throws the read's, decoding's and decryption's errors, and noRecoveryCode.
  [[nodiscard]] virtual Platform::Async<std::optional<std::string>> fetchMemory() const;
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncMemories() const;

  // The client of the `cloudPlatform` key's database behind the sync gate: one document per user
  // (the user id), its text sealed, written with merge; the listener and the pull write the text
  // into "aiStaticUserMemory.txt", and a removed document never replaces it.
  static std::shared_ptr<AIMemoryFirestoreClient> live();
};

}  // namespace Vorna
