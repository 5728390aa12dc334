/*
 * Builds a tray store whose functions are coroutines that write to an in-memory log. A test makes
 * one FakeTasks, passes it to fakeStore and keeps the pointer, so it can switch failures on and
 * read the log while the store is in use. A call is logged first and may throw after that, so a
 * failed write still shows up in the log. Of the four writes, adding a task is the one that also
 * changes the shared keys.
 */
#pragma once

// A stand-in for the task and section stores the tray's buttons write through.

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Base/Format.hpp"
#include <fmt/ranges.h>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayStore.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Testing {

struct TrayCalls {
  std::mutex mutex;
  std::vector<std::string> calls;
  // Tasks whose add did not fail. take() leaves this list alone, so it keeps growing while the
  // call log is emptied.
  std::vector<ZelCore::TaskDo> added;
  void add(std::string call) {
    const std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  // Hands over the log and leaves it empty, so the next take() shows just the calls made since
  // this one.
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }
};

enum class Failure { none, storeError, taskLimit };

// Throws inside the coroutine that calls it, after the call was logged; with none it simply
// returns.
inline void failAs(Failure failure) {
  if (failure == Failure::storeError) throw std::runtime_error("the store cannot be written");
  if (failure == Failure::taskLimit) throw WorkspaceLimitError(WorkspaceLimitError::Case::maxTasksPerProjectReached);
}

// Records every write with the undo step the store would name, does to the shared keys what the
// store does, or fails.
struct FakeTasks {
  std::shared_ptr<TrayCalls> log = std::make_shared<TrayCalls>();
  Failure failure = Failure::none;
  // Separate from failure, so creating a section can fail while the task writes succeed, or the
  // other way round.
  Failure sectionFailure = Failure::none;
};

// The parameters are taken by value so that the coroutine owns them: references to a caller's
// temporaries could dangle once it suspends.
inline Platform::Async<void> fakeAdd(std::shared_ptr<FakeTasks> fake, std::string id, ZelCore::TaskDo task,
                                     std::string projectID) {
  fake->log->add(fmt::format("Add Task {} to {}", id, projectID));
  failAs(fake->failure);
  {
    // The log's add() has already released this mutex, which is not recursive. The inner block
    // releases it again before the shared keys are written.
    const std::lock_guard lock(fake->log->mutex);
    fake->log->added.push_back(task);
  }
  // Not reached when the add fails, so both keys then keep their values. The task goes into the
  // list before its id is selected.
  Platform::Shared(SharedKeys::allTasks).upsert(task);
  Platform::Shared(SharedKeys::selectedTask).set(id);
  co_return;
}
inline Platform::Async<void> fakeMove(std::shared_ptr<FakeTasks> fake, std::vector<std::string> ids, std::string to) {
  // Ids A and B moved to P are logged as "Move Tasks A,B to P".
  fake->log->add(fmt::format("Move Tasks {} to {}", fmt::join(ids, ","), to));
  failAs(fake->failure);
  co_return;
}
inline Platform::Async<void> fakeDelete(std::shared_ptr<FakeTasks> fake, std::vector<std::string> ids) {
  fake->log->add(fmt::format("Delete Tasks {}", fmt::join(ids, ",")));
  failAs(fake->failure);
  co_return;
}
inline Platform::Async<std::optional<ZelCore::ProjectSection>> fakeSection(std::shared_ptr<FakeTasks> fake,
                                                                          std::string projectID) {
  fake->log->add("createSection " + projectID);
  failAs(fake->sectionFailure);
  // Even a successful call yields no section, so callers see an empty optional.
  co_return std::nullopt;
}

// Each lambda holds its own shared pointer, so the fake lives as long as the store, and a failure
// set later still affects the calls that follow.
inline MacTrayStore fakeStore(const std::shared_ptr<FakeTasks>& fake) {
  return {.addTask = [fake](std::string id, ZelCore::TaskDo task,
                            std::string projectID) { return fakeAdd(fake, std::move(id), std::move(task), std::move(projectID)); },
          .moveTasks = [fake](std::vector<std::string> ids,
                              std::string to) { return fakeMove(fake, std::move(ids), std::move(to)); },
          .deleteTasks = [fake](std::vector<std::string> ids) { return fakeDelete(fake, std::move(ids)); },
          .createSection = [fake](std::string projectID) { return fakeSection(fake, std::move(projectID)); }};
}

inline ZelCore::Event event(std::string id, std::string title = "Standup", std::string calendarID = "C1") {
  ZelCore::Event e;
  e.id = std::move(id);
  e.title = std::move(title);
  e.calendarID = std::move(calendarID);
  e.color = "FF0000";
  e.startDate = Platform::Date(700'000'000);
  // 3,600 seconds after the start, so the event lasts one hour.
  e.endDate = Platform::Date(700'003'600);
  return e;
}

inline ZelCore::TaskDo task(std::string id, std::string project = "inbox") {
  ZelCore::TaskDo::Fields fields;
  fields.id = std::move(id);
  fields.projectID = project;
  fields.sectionID = project;
  // Reads fields.id because id has been moved from by now; "T1" gives "Task T1".
  fields.title = "Task " + fields.id;
  fields.creationDate = Platform::Date(600'000'000);
  return ZelCore::TaskDo(std::move(fields));
}

}  // namespace Vorna::Testing
