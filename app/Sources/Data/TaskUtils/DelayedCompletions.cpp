/*
 * Holds back task completions for a delay, on the main actor. schedule files an entry in waiting_
 * and starts a sleeping coroutine; when that wakes, finishWait takes the entry out and starts the
 * store call, while cancel, commitNow and commitAll take entries out earlier. Whoever removes the
 * entry decides the completion's fate, so one schedule leads to at most one store call. Changes of
 * waiting_ are mirrored into the shared id list through setListed.
 */
#include "app/Sources/Data/TaskUtils/DelayedCompletions.hpp"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {
// `error` must not be null, since rethrowing a null exception pointer is undefined; complete
// checks this before it calls.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Adding a listed id or removing an absent one changes nothing, so scheduling a waiting task again
// does not list it twice.
void setListed(const std::string& taskID, bool listed) {
  Platform::Shared pending{SharedKeys::pendingCompletions};
  pending.withLock([&](std::vector<std::string>& ids) {
    const auto it = std::find(ids.begin(), ids.end(), taskID);
    if (listed && it == ids.end()) ids.push_back(taskID);
    if (!listed && it != ids.end()) ids.erase(it);
  });
}
}  // namespace

DelayedCompletionsKey::Value DelayedCompletionsKey::liveValue() {
  static const auto instance = std::make_shared<DelayedCompletions>();
  return instance;
}

Platform::Async<void> DelayedCompletions::complete(TaskDatabaseClient client, std::string taskID) {
  std::exception_ptr error;
  try {
    co_await client.completeTask(taskID);
  } catch (const Platform::CancellationError&) {
    // A cancellation is passed on without a warning or a log entry.
    throw;
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    WarningHelper::showError(error, "Error completing task");
    Platform::Logger("TaskFeature").error("Error marking task as completed: {}", Platform::priv(describe(error)));
  }
}

void DelayedCompletions::schedule(const std::string& taskID, Platform::Duration delay) {
  if (auto it = waiting_.find(taskID); it != waiting_.end()) it->second.wait.cancel();
  // A replaced wait may already have woken and be about to call finishWait. If the first wait had
  // generation 1 and this entry holds 2, that late call finds the mismatch and leaves the new wait
  // alone.
  const std::uint64_t generation = nextGeneration_++;
  auto clock = Platform::Dependency<Platform::ContinuousClockKey>{}();
  Entry entry{.generation = generation, .wait = {}, .client = Platform::Dependency<TaskDatabaseKey>{}()};
  entry.wait = Platform::spawn(Platform::MainActor::executor(),
                               waitThenCommit(weak_from_this(), taskID, generation, std::move(clock), delay));
  waiting_.insert_or_assign(taskID, std::move(entry));
  setListed(taskID, true);
}

void DelayedCompletions::cancel(const std::string& taskID) {
  if (auto it = waiting_.find(taskID); it != waiting_.end()) {
    it->second.wait.cancel();
    waiting_.erase(it);
  }
  setListed(taskID, false);
}

void DelayedCompletions::commitNow(const std::string& taskID) {
  auto it = waiting_.find(taskID);
  if (it == waiting_.end()) return;
  it->second.wait.cancel();
  // The client is moved out before the erase, which destroys the entry holding it.
  auto client = std::move(it->second.client);
  waiting_.erase(it);
  setListed(taskID, false);
  Platform::spawn(Platform::MainActor::executor(), complete(std::move(client), taskID));
}

Platform::TaskHandle<void> DelayedCompletions::commitAll() {
  std::vector<std::pair<std::string, TaskDatabaseClient>> due;
  for (auto& [id, entry] : waiting_) {
    entry.wait.cancel();
    due.emplace_back(id, std::move(entry.client));
  }
  // All entries are gone before the first store call starts, so a wait that wakes during the calls
  // finds nothing to complete.
  waiting_.clear();
  for (const auto& [id, client] : due) setListed(id, false);
  // The list is a parameter, not a capture: parameters live in the coroutine's frame, while the
  // lambda object is destroyed at the end of this statement.
  return Platform::spawn(Platform::MainActor::executor(),
                         [](std::vector<std::pair<std::string, TaskDatabaseClient>> calls) -> Platform::Async<void> {
                           for (auto& [id, client] : calls) co_await complete(std::move(client), id);
                         }(std::move(due)));
}

bool DelayedCompletions::isWaiting(std::string_view taskID) const { return waiting_.find(taskID) != waiting_.end(); }

Platform::Async<void> DelayedCompletions::waitThenCommit(std::weak_ptr<DelayedCompletions> self, std::string taskID,
                                                         std::uint64_t generation, Platform::ClockRef clock,
                                                         Platform::Duration delay) {
  co_await clock->sleep(delay);  // a cancelled wait ends here, silently
  // The weak pointer is locked only after the sleep, so a pending wait does not keep the object
  // alive.
  const auto owner = self.lock();
  if (!owner) co_return;
  owner->finishWait(taskID, generation);
}

void DelayedCompletions::finishWait(const std::string& taskID, std::uint64_t generation) {
  auto it = waiting_.find(taskID);
  if (it == waiting_.end() || it->second.generation != generation) return;
  auto client = std::move(it->second.client);
  waiting_.erase(it);
  setListed(taskID, false);
  // A task of its own: the wait's handle was just dropped, and the call must not be cancelled with it.
  Platform::spawn(Platform::MainActor::executor(), complete(std::move(client), taskID));
}

DelayedCompletionsKey::Value DelayedCompletionsKey::testValue() { return std::make_shared<DelayedCompletions>(); }

}  // namespace Vorna
