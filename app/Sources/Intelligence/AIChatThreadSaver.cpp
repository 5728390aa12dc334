/*
 * Runs the saves of the chat thread in one background loop. A request raises again_ and starts the
 * loop when running_ is false; the loop lowers again_ before each pass and ends once it finds the
 * flag down.
 */
#include "app/Sources/Intelligence/AIChatThreadSaver.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct AIChatThreadSaver::Loop {
  // The shared_ptr in the coroutine's frame keeps the saver alive until the loop ends.
  static Platform::Async<void> run(std::shared_ptr<AIChatThreadSaver> saver) {
    for (;;) {
      {
        // Testing again_ and clearing running_ share one lock: a request landing between the two
        // would see a loop still running, start none, and be lost.
        std::lock_guard lock(saver->mutex_);
        if (!saver->again_) {
          saver->running_ = false;
          co_return;
        }
        saver->again_ = false;
      }
      const auto firestore = Platform::Dependency<FirestoreClientKey>{}();
      if (!firestore || !firestore->aiChatClient) continue;
      // Read just before the write, so the newest thread goes out.
      AIChatThread thread = Platform::Shared(SharedKeys::aiChatThread).value();
      try {
        auto saving = firestore->aiChatClient->saveThread(std::move(thread));
        co_await std::move(saving);
      } catch (const Platform::CancellationError&) {
        // Without this reset requestSave would find running_ true for good and start no further
        // loop.
        std::lock_guard lock(saver->mutex_);
        saver->running_ = false;
        throw;
      } catch (const std::exception&) {
        // dropped: the local thread holds the messages, and the next save carries them
      }
    }
  }
};

void AIChatThreadSaver::requestSave() {
  {
    std::lock_guard lock(mutex_);
    again_ = true;
    if (running_) return;
    running_ = true;
  }
  (void)Platform::spawn(Loop::run(shared_from_this()));
}

bool AIChatThreadSaver::isSaving() const {
  std::lock_guard lock(mutex_);
  return running_;
}

AIChatThreadSaverKey::Value AIChatThreadSaverKey::liveValue() { return std::make_shared<AIChatThreadSaver>(); }
AIChatThreadSaverKey::Value AIChatThreadSaverKey::testValue() { return std::make_shared<AIChatThreadSaver>(); }

}  // namespace Vorna
