#pragma once

#include <memory>

#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The cloud copy of the assistant's conversation (collection "aiChats", one document per user;
// message texts and the summary encrypted).
class AIChatFirestoreClient {
 public:
  virtual ~AIChatFirestoreClient() = default;

  // Writes the thread with merge; does nothing without cloud sync and a signed-in user. Throws the
  // write's errors.
  [[nodiscard]] virtual Platform::Async<void> saveThread(AIChatThread thread) const = 0;

  // Behind the sync gate; with the gate open this build fails with FirestoreError unavailable.
  static std::shared_ptr<AIChatFirestoreClient> live();
};

}  // namespace Vorna
