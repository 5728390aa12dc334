#include <exception>

#include "platform/Concurrency/Executors.hpp"
#include "platform/Shared/SharedBox.hpp"
#include "platform/Shared/SharedStorage.hpp"

namespace Platform::detail {

void deliverOnMainActor(std::function<void()> job) {
  // Observers run later on the main actor, never inside the writer's call, so a write made on the
  // main actor itself never re-enters its observers while the writer is mid-change.
  MainActor::post([job = std::move(job)] {
    try {
      job();
    } catch (const std::exception& error) {
      logSharedStateError("A shared key's observer failed", error.what());
    }
  });
}

}  // namespace Platform::detail
