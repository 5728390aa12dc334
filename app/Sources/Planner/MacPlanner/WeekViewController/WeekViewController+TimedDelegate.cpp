// The week controller's answers to the canvas: selection and highlight, task writes, event edits
// handed to the coordinator's callbacks, and copy, paste and delete.

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <unordered_set>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/TimedClipboardPayload.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/TimedPaste.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

constexpr std::string_view taskNotFound = "Task not found";
constexpr std::string_view errorUpdatingTask = "Error updating task";

void warnTaskNotFound() { WarningHelper::showWarning(taskNotFound, std::nullopt, WarningType::error); }

// Runs a task-store call, showing "Error updating task" when it fails.
Platform::Async<void> guarded(Platform::Async<void> call, Platform::Logger logger) {
  // The co_await has to sit inside the try: the store's exceptions surface when the call is
  // awaited, not when it is handed in.
  try {
    co_await std::move(call);
  } catch (const Platform::CancellationError&) {
    // Cancellation is passed on before the general handler can take it, so a cancelled write shows
    // no error to the user.
    throw;
  } catch (const std::exception& error) {
    logger.error("{}: {}", Platform::pub(errorUpdatingTask), Platform::priv(error.what()));
    // After the error is shown the coroutine ends normally. A loop that awaits it, as the paste
    // does, goes on to its next task.
    WarningHelper::showError(error, errorUpdatingTask);
  }
}

}  // namespace

// The canvas knows items by UUID while tasks have string ids, so this walks the shared tasks and
// derives each one's UUID until one matches. No result means the id belongs to no current task.
std::optional<std::string> WeekViewController::taskIDForCanvasItem(const Platform::UUID& id) const {
  for (const auto& task : Platform::Shared(SharedKeys::allTasks).value()) {
    if (CalendarEvent::taskUUID(task.id) == id) return task.id;
  }
  return std::nullopt;
}

void WeekViewController::canvasDidSelect(Platform::UUID eventId, bool additive) {
  if (inspection_) return;
  // Two copies are needed: the click rule changes the second, and writeSelection compares it with
  // the untouched first.
  const WeekSelection before = currentSelection();
  WeekSelection after = before;
  if (const auto found = toEvent_.find(eventId); found != toEvent_.end()) {
    after.selectEvent(found->second, additive);
  } else {
    // An id missing from toEvent_ is taken for a task. If no task matches either, selectTask
    // receives an empty optional.
    after.selectTask(taskIDForCanvasItem(eventId), additive);
  }
  writeSelection(before, after);
}

// Follows the same path as canvasDidSelect, with the highlight rules in place of the selection
// rules. Which shared keys are written still depends on what those rules changed.
void WeekViewController::canvasDidHighlight(Platform::UUID eventId, bool additive) {
  if (inspection_) return;
  const WeekSelection before = currentSelection();
  WeekSelection after = before;
  if (const auto found = toEvent_.find(eventId); found != toEvent_.end()) {
    after.highlightEvent(found->second, additive);
  } else {
    after.highlightTask(taskIDForCanvasItem(eventId), additive);
  }
  writeSelection(before, after);
}

void WeekViewController::canvasDidSelectDay(std::int64_t dayIndex, bool additive) {
  const WeekSelection before = currentSelection();
  WeekSelection after = before;
  // The index counts days from config_.baseDate, so 3 means three days after it. dayStart then
  // moves the date to the start of its day in the displayed time zone.
  after.selectDay(dayStart(dateForDayIndex(dayIndex)), additive);
  writeSelection(before, after);
}

void WeekViewController::canvasDidToggleTaskCompletion(Platform::UUID eventId) {
  const auto taskID = taskIDForCanvasItem(eventId);
  if (!taskID) {
    warnTaskNotFound();
    return;
  }
  const auto client = Platform::DependencyValues::current().get<TaskDatabaseKey>();
  // The store call runs in the background and this method returns at once. guarded reports a
  // failure, since nobody waits for the result here.
  Platform::spawn(guarded(client.completeTask(*taskID), logger_), Platform::TaskPriority::userInitiated);
}

// Takes the task by value and edits that copy. The shared collection is not changed here; the new
// times go to the task store alone.
void WeekViewController::writeTaskTimes(ZelCore::TaskDo task, Platform::Date start, Platform::Date end) {
  task.startDate = start;
  task.endDate = end;
  // A date-only task placed on the hours now has times of day.
  task.startDateIncludesTime = true;
  task.endDateIncludesTime = true;
  const auto client = Platform::DependencyValues::current().get<TaskDatabaseKey>();
  Platform::spawn(guarded(client.updateTask(std::move(task)), logger_), Platform::TaskPriority::userInitiated);
}

void WeekViewController::applyLocalTimedChange(const Platform::UUID& id, Platform::Date start, Platform::Date end) {
  // The list behind timedEvents_ is const and shared, so the edit is made on a copy and the
  // pointer is swapped afterwards. Whoever still holds the old pointer keeps an unchanged list.
  auto events = *timedEvents_;
  const auto found = std::ranges::find_if(events, [&](const CalendarEvent& e) { return e.id == id; });
  // An id that is not in the list leaves the pointer as it was and causes no canvas refresh.
  if (found == events.end()) return;
  found->start = start;
  found->end = end;
  timedEvents_ = std::make_shared<const std::vector<CalendarEvent>>(std::move(events));
  refreshCanvasEvents();
}

void WeekViewController::moveOrResize(const Platform::UUID& id, Platform::Date start, Platform::Date end,
                                      const std::function<void(const std::string&, Platform::Date, Platform::Date)>& callback,
                                      bool) {
  if (inspection_) return;
  // Tasks and events part here. A task's times are written to the store and the method returns, so
  // neither the callback nor the local event list is touched for it.
  if (const auto taskID = taskIDForCanvasItem(id)) {
    if (const auto* task = Platform::Shared(SharedKeys::allTasks).value().find(*taskID)) writeTaskTimes(*task, start, end);
    return;
  }
  const auto found = toEvent_.find(id);
  if (found == toEvent_.end()) return;
  // The callback gets the event's own string id, not the canvas UUID. The local change after it
  // lets the canvas show the new times without waiting for the event to come back through the
  // store sync.
  if (callback) callback(found->second, start, end);
  applyLocalTimedChange(id, start, end);
}

// A move and the two kinds of resize share moveOrResize and differ in the callback that hears of
// the change. Both times are passed on even when the user dragged one edge.
void WeekViewController::canvasDidMoveTimedItem(Platform::UUID eventId, Platform::Date start, Platform::Date end) {
  moveOrResize(eventId, start, end, onTimedEventMove, false);
}

void WeekViewController::canvasDidResizeTop(Platform::UUID eventId, Platform::Date start, Platform::Date end) {
  moveOrResize(eventId, start, end, onTimedEventResizeTop, true);
}

void WeekViewController::canvasDidResizeBottom(Platform::UUID eventId, Platform::Date start, Platform::Date end) {
  moveOrResize(eventId, start, end, onTimedEventResizeBottom, true);
}

void WeekViewController::canvasDidConvertToAllDay(Platform::UUID eventId, std::int64_t dayIndex) {
  if (inspection_ || !onTimedEventConvertToAllDay) return;
  // Only ids known to toEvent_ are converted; for another id, such as a task's, nothing happens.
  if (const auto found = toEvent_.find(eventId); found != toEvent_.end()) onTimedEventConvertToAllDay(found->second, dayIndex);
}

void WeekViewController::canvasDidCreateTimedEvent(Platform::Date start, Platform::Date end) {
  if (inspection_ || !onTimedBackgroundCreate) return;
  onTimedBackgroundCreate(start, end);
}

void WeekViewController::canvasDidDropTask(std::optional<std::string> taskId, Platform::Date start, Platform::Date end) {
  // A drop without an id and an id that matches no current task both end as null, so one check
  // covers the two and shows the same warning.
  const auto* task = taskId ? Platform::Shared(SharedKeys::allTasks).value().find(*taskId) : nullptr;
  if (task == nullptr) {
    warnTaskNotFound();
    return;
  }
  writeTaskTimes(*task, start, end);
}

// --- clipboard and deletion -----------------------------------------------------------------------------

void WeekViewController::copySelection() {
  if (inspection_) return;
  const WeekSelection selection = currentSelection();
  // deleteSelection takes its ids from the same two calls, so for a given selection, copy and
  // delete act on the same items.
  const TimedClipboardPayload payload{selection.actionEventIDs(), selection.actionTaskIDs()};
  // Nothing to copy leaves what the user copied elsewhere on the clipboard.
  const auto text = payload.write();
  if (!text) return;
  QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
}

// The clipboard carries ids, not the items themselves. They are looked up in the shared
// collections now, so a copy reflects the item as it is at the time of pasting.
void WeekViewController::pasteSelection() {
  if (inspection_) return;
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  const QByteArray utf8 = text.toUtf8();
  // The string view points into the buffer of utf8, so that array has to stay alive until read
  // returns. Text that yields no ids is dropped by the empty check below.
  const TimedClipboardPayload payload = TimedClipboardPayload::read(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  if (payload.empty()) return;
  const auto events = Platform::Shared(SharedKeys::allEvents).value();
  const auto tasks = Platform::Shared(SharedKeys::allTasks).value();
  // One offset in days serves events and tasks alike, which keeps the distances between them. With
  // an offset of 3, items on a Monday and a Tuesday land on the Thursday and the Friday.
  const int offset = TimedPaste::dayOffset(payload, events, tasks, Platform::Shared(SharedKeys::selectedDate).value(),
                                           config_.calendar, config_.timeZone);
  const auto dependencies = Platform::DependencyValues::current();
  const auto uuid = dependencies.get<Platform::UUIDKey>();
  const auto newID = [uuid] { return uuid(); };
  auto eventCopies = TimedPaste::eventCopies(payload, events, offset, config_.calendar, newID);
  auto taskCopies =
      TimedPaste::taskCopies(payload, tasks, offset, config_.calendar, dependencies.get<Platform::DateKey>()(), newID);
  // One after the other in the collection's order, so the last copy ends as the draft.
  auto body = [](std::vector<ZelCore::Event> copies, std::vector<ZelCore::TaskDo> taskList,
                 Platform::Logger logger) -> Platform::Async<void> {
    for (auto& copy : copies) {
      auto saved = CalendarManager::saveDraftEvent(std::move(copy));
      co_await std::move(saved);
    }
    const auto client = Platform::DependencyValues::current().get<TaskDatabaseKey>();
    for (auto& task : taskList) {
      // The id, project and section are copied out before the task is moved. Read inside the
      // addTask call, they could come from a task already emptied, because the order in which
      // arguments are evaluated is not fixed.
      std::string id = task.id;
      std::string project = task.projectID;
      std::optional<std::string> section = task.sectionID.empty() ? std::nullopt : std::optional(task.sectionID);
      // Each task has its own guard, so one failed add shows an error and the rest are still
      // tried.
      auto added = guarded(client.addTask(std::move(id), std::move(task), std::move(project), std::move(section)), logger);
      co_await std::move(added);
    }
  };
  Platform::spawn(body(std::move(eventCopies), std::move(taskCopies), logger_), Platform::TaskPriority::userInitiated);
}

void WeekViewController::deleteSelection() {
  if (inspection_) return;
  const WeekSelection selection = currentSelection();
  const auto eventIDs = selection.actionEventIDs();
  const auto taskIDs = selection.actionTaskIDs();
  std::vector<ZelCore::Event> events;
  if (!eventIDs.empty()) {
    // The set saves searching the id list again for each shared event. Ids whose event no longer
    // exists simply find no match.
    const std::unordered_set<std::string> ids(eventIDs.begin(), eventIDs.end());
    for (const auto& event : Platform::Shared(SharedKeys::allEvents).value()) {
      if (ids.contains(event.id)) events.push_back(event);
    }
  }
  // The lambda captures nothing and takes its data as parameters. A coroutine keeps its parameters
  // in its own frame, while captures would stay in the closure, which is gone once this method
  // returns. The paste body is built the same way.
  auto body = [](std::vector<ZelCore::Event> doomed, std::vector<std::string> tasks,
                 Platform::Logger logger) -> Platform::Async<void> {
    for (auto& event : doomed) {
      auto deleted = CalendarManager::deleteSingleEvent(std::move(event));
      co_await std::move(deleted);
    }
    // With only events to delete, the task store is not called at all.
    if (tasks.empty()) co_return;
    // The selected tasks go as one undo step, so one undo brings them all back.
    const auto client = Platform::DependencyValues::current().get<TaskDatabaseKey>();
    auto deleted = guarded(client.deleteTasks(std::move(tasks)), logger);
    co_await std::move(deleted);
  };
  // An empty selection starts no background work, but the highlight is still cleared below.
  if (!events.empty() || !taskIDs.empty()) {
    Platform::spawn(body(std::move(events), taskIDs, logger_), Platform::TaskPriority::userInitiated);
  }
  // Cleared right away, without waiting for the deletions. That cannot disturb them, because the
  // coroutine was given its own copies of the events and ids.
  Platform::Shared(SharedKeys::highlightedEvents).set({});
  Platform::Shared(SharedKeys::highlightedTasks).set({});
}

}  // namespace Vorna
