/*
 * Schedules one task's delayed completion when the local load flag is set, then announces it on
 * standard output. The constructor both observes the flag and checks its present value, and
 * ticked_ keeps the completion from being scheduled twice.
 */
#include "app/Sources/Utils/QuitProbe.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/TaskUtils/DelayedCompletions.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

namespace {
constexpr std::chrono::minutes completionWait{1};
}  // namespace

QuitProbe::QuitProbe(std::string taskID) : taskID_(std::move(taskID)), loaded_(SharedKeys::finishedSwiftDataSync) {
  watch_ = loaded_.observe([this](const bool& loaded, const std::any&) {
    if (loaded) tick();
  });
  if (loaded_.value()) tick();
}

std::optional<std::string> QuitProbe::requestedTask() {
  const char* value = std::getenv("VORNA_QUIT_PROBE");
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

void QuitProbe::tick() {
  if (ticked_) return;
  ticked_ = true;
  Platform::Dependency<DelayedCompletionsKey>{}()->schedule(taskID_, completionWait);
  std::puts("completion waiting");
  // Output to a pipe is buffered, so without the flush a waiting reader might not see the line.
  std::fflush(stdout);
}

}  // namespace Vorna
