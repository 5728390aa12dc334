/*
 * Decides whether a link may add a task, and carries the add out. The time gate, admits, is left
 * to the caller: perform does not consult it. perform runs checkTarget inside its try block, so a
 * refused target and a failed database add take the same way out, through a log line, a warning
 * and a false result.
 */
#include "app/Sources/Navigation/QuickAdd.hpp"

#include <exception>
#include <string>
#include <utility>

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskListID.hpp"
#include "app/Sources/Navigation/QuickAddError.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {
const Platform::Logger logger("QuickAdd");
constexpr std::string_view failureTitle = "Error creating task";
}  // namespace

bool QuickAdd::admits(std::optional<Platform::Date> lastAccepted, Platform::Date now) {
  if (!lastAccepted) return true;
  const double elapsed = now.timeIntervalSince(*lastAccepted);
  // At 0.4 seconds after the last add the answer is no, at exactly 1.0 it is yes; a negative value
  // means the clock went back.
  return elapsed < 0 || elapsed >= minimumSpacing;
}

void QuickAdd::checkTarget(std::string_view projectID, const Platform::IdentifiedArray<ZelCore::Project>& projects) {
  if (projectID == TaskListID::inbox) return;
  if (projectID == TaskListID::completed || projectID == TaskListID::deleted || !projects.find(std::string(projectID))) {
    throw QuickAddError(QuickAddError::Code::projectNotFound);
  }
}

Platform::Async<bool> QuickAdd::perform(std::shared_ptr<const TaskDatabase> tasks,
                                        std::shared_ptr<const AppTracker> tracker, ZelCore::TaskDo task,
                                        AppTracker::Event event) {
  // Held until after the try block, so an error thrown by the tracker is not reported as a failed
  // add.
  std::exception_ptr failure;
  try {
    checkTarget(task.projectID, Platform::Shared(SharedKeys::allProjects).value());
    // Copied out first, because the call below moves task and C++ does not fix the order in which
    // arguments are evaluated.
    const std::string id = task.id;
    const std::string projectID = task.projectID;
    auto adding = tasks->addTaskUndoable(id, std::move(task), projectID, std::nullopt, true);
    co_await std::move(adding);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    tracker->trackEvent(event, {});
    co_return true;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const QuickAddError& refused) {
    // This text is one of QuickAddError's fixed strings, so it is logged as public; the text of
    // other errors is marked private.
    logger.error("Error creating task: {}", Platform::pub(std::string(refused.what())));
    WarningHelper::showError(refused, failureTitle, refused.what());
  } catch (const std::exception& error) {
    logger.error("Error creating task: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, failureTitle);
  } catch (...) {
    logger.error("Error creating task");
    WarningHelper::showError(failure, failureTitle);
  }
  co_return false;
}

}  // namespace Vorna
