#include <fmt/format.h>

#include <exception>

#include "platform/Concurrency/Executors.hpp"
#include "platform/Shared/SharedBox.hpp"
#include "platform/Shared/SharedStorage.hpp"

namespace Platform::detail {

void deliverOnMainActor(std::function<void()> job) {
  // Observers run later on the main actor, never inside the writer's call, so a write made on the
  // main actor itself never re-enters its observers while the writer is mid-change.
  MainActor::post(std::move(job));
}

void logObserverFailure(std::string_view keyName, const std::exception& error) {
  logSharedStateError(fmt::format("An observer of shared key {} failed", keyName), error.what());
}

}  // namespace Platform::detail
