/*
 * Writes a dragged project or area order through AllProjectsProjectOrderPersistence and brings the
 * board's state in line with the outcome. Both coroutines check that the board still exists, await
 * the write while holding no strong reference to it, and keep any exception for after the try
 * block. Only then do they lock the board again, so one that goes away mid-save still gets its
 * failure logged and shown, but no state change and no `changed` call.
 */
#include "app/Sources/AllProjects/AppKit/ProjectsBoardSaving.hpp"

#include <exception>
#include <utility>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/AllProjects/AppKit/ProjectsBoardState.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

Platform::Logger boardLogger() { return Platform::Logger{"MacProjectsSelectorBoardController"}; }

// Rethrows to reach the message, so `error` must not be null; both callers test it first.
std::string describeFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

Platform::Async<void> ProjectsBoardSaving::persistProjectOrder(std::weak_ptr<ProjectsBoardState> board,
                                                               Sections sections, std::optional<Sections> snapshot,
                                                               std::function<void()> changed) {
  if (board.expired()) co_return;
  std::exception_ptr error;
  try {
    // Inside the try, so a throw while starting the save is handled like one from awaiting it.
    auto saving = AllProjectsProjectOrderPersistence::persistProjectOrder(std::move(sections),
                                                                          Platform::Dependency<DataManagerKey>{}());
    co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  // Locked only after the await, so a running save does not prolong the board's life.
  const auto live = board.lock();
  if (!error) {
    if (live) live->projectOrderSaved();
    co_return;
  }
  boardLogger().error("Error persisting project order: {}", Platform::priv(describeFailure(error)));
  WarningHelper::showError(error, "Error updating project order");
  if (!live) co_return;
  // Rolls back before `changed`, so the view reads the mended sections; an empty snapshot is
  // passed on as it is.
  live->rollBackProjectOrder(snapshot);
  if (changed) changed();
}

Platform::Async<void> ProjectsBoardSaving::persistAreaOrder(std::weak_ptr<ProjectsBoardState> board, Sections sections,
                                                            std::function<void()> changed) {
  if (board.expired()) co_return;
  std::exception_ptr error;
  try {
    auto saving = AllProjectsProjectOrderPersistence::persistAreaOrder(std::move(sections),
                                                                       Platform::Dependency<DataManagerKey>{}());
    co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  // Unlike a project order, a saved area order is not reported to the state.
  if (!error) co_return;
  boardLogger().error("Error persisting area order: {}", Platform::priv(describeFailure(error)));
  WarningHelper::showError(error, "Error updating area order");
  if (const auto live = board.lock()) {
    live->areaOrderFailed();
    if (changed) changed();
  }
}

}  // namespace Vorna
