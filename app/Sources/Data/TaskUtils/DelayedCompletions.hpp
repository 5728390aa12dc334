#pragma once

// Completions that wait a moment after the box is ticked, so that a second click can take them
// back. They belong to the task, not to the row that started them: a row rebuilt or removed while
// its task waits (a list renewed, a sync) neither loses nor repeats the completion, and any row of
// that task shows the box ticked and takes the completion back on a click. The waiting ids are the
// in-memory shared key "pendingCompletions".
//
// One per process, behind the dependency key `delayedCompletions`; used on the main actor only.
// A waiting completion sleeps on the `continuousClock` current when it was scheduled, then calls
// `completeTask` of the `taskDatabase` current then.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "app/Sources/Data/TaskUtils/DelayedCompletionsKey.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna {

namespace SharedKeys {
// The tasks whose ticked box waits out its delay before the completion is stored.
inline constexpr auto pendingCompletions =
    Platform::SharedKey<std::vector<std::string>>::inMemory("pendingCompletions");
}  // namespace SharedKeys

class DelayedCompletions : public std::enable_shared_from_this<DelayedCompletions> {
 public:
  // Always held by a shared pointer: a wait keeps only a weak one.
  DelayedCompletions() = default;
  DelayedCompletions(const DelayedCompletions&) = delete;
  DelayedCompletions& operator=(const DelayedCompletions&) = delete;

  // Starts the wait for the task, replacing a wait already running for it.
  void schedule(const std::string& taskID, Platform::Duration delay);
  // Drops the task's wait; the store is not asked.
  void cancel(const std::string& taskID);
  // Completes the task at once when it waits; otherwise nothing.
  void commitNow(const std::string& taskID);
  // Completes every waiting task at once; the handle ends when all calls have ended (the quit path
  // waits for it before the store closes).
  Platform::TaskHandle<void> commitAll();

  bool isWaiting(std::string_view taskID) const;

  // The store call of a completion, with the failure shown ("Error completing task") and logged
  // (category "TaskFeature"); it never throws.
  [[nodiscard]] static Platform::Async<void> complete(TaskDatabaseClient client, std::string taskID);

 private:
  struct Entry {
    std::uint64_t generation = 0;
    Platform::TaskHandle<void> wait;
    TaskDatabaseClient client;
  };
  [[nodiscard]] static Platform::Async<void> waitThenCommit(std::weak_ptr<DelayedCompletions> self, std::string taskID,
                                                           std::uint64_t generation, Platform::ClockRef clock,
                                                           Platform::Duration delay);
  void finishWait(const std::string& taskID, std::uint64_t generation);

  std::map<std::string, Entry, std::less<>> waiting_;
  std::uint64_t nextGeneration_ = 1;
};

}  // namespace Vorna
