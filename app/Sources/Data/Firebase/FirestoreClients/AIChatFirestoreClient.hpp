#pragma once

#include <memory>
#include <optional>

#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The cloud copy of the assistant's conversation (collection "aiChats", one document per user;
// message texts and the summary encrypted).
class AIChatFirestoreClient {
 public:
  virtual ~AIChatFirestoreClient() = default;

  // Writes the thread with merge; does nothing without cloud sync and a signed-in user. Throws the
  // write's errors.
  [[nodiscard]] virtual Platform::Async<void> saveThread(AIChatThread thread) const = 0;
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncThread() const;

  // The client of the `cloudPlatform` key's database behind the sync gate: the user's one
  // document, merged on save (a missing summary deleted from it; a thread too long for one
  // document uploaded without its oldest messages). Every copy read, on a save or heard, is
  // joined with the local thread (AIChatThread::joining), and a heard copy that lacks something
  // of the local thread is answered with a save.
  static std::shared_ptr<AIChatFirestoreClient> live();
};

}  // namespace Vorna
