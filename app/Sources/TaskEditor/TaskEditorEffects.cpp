/*
 * Carries out the task editor's work outside its state: storing field changes, renewing or
 * dropping the task's pending notification, deleting and moving tasks, and uploading or removing
 * attachments. Field edits are filled into a TaskChange and pass through modify, which hands back
 * the stored task or nothing. Store and upload failures are captured as exception pointers and
 * dealt with after the try block, because C++ forbids co_await inside a handler. Where the editor
 * must show a result, the effect ends by sending an action with the stored task; a plain field
 * save sends nothing back.
 */
#include "app/Sources/TaskEditor/TaskEditorEffects.hpp"

#include <exception>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Files/FileTypeClient.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderRequest.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna::TaskEditorEffects {

namespace {

using F = TaskEditorFeature;
using ZelCore::TaskDo;

// A log handle holds only its category, so one is made where it is needed.
Platform::Logger logger() { return Platform::Logger{"TaskEditorFeature"}; }

std::shared_ptr<TaskDatabase> tasks() { return Platform::Dependency<DataManagerKey>{}().taskDB; }

// The first call fetches the clock and the second reads it, so each use gets the time at that very
// point, not the time of the action that started the effect.
Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

// Rethrowing is the only standard way to reach the text behind an exception pointer. The pointer
// must not be null, so callers test it first.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// A task's pending request is found by the task's own ID, so nothing else has to be remembered in
// order to cancel it.
void removePending(const std::string& taskID) {
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  manager->center()->removePendingNotificationRequests({taskID});
}

void schedule(const std::string& taskID, const std::string& title, Date reminder) {
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  // Only the ID and title are filled in; the reminder time goes to make as its own argument, so
  // the stored task need not be read.
  TaskDo task;
  task.id = taskID;
  task.title = title;
  auto request = TaskReminderRequest::make(task, reminder, now(), Platform::Calendar::current());
  // The callback holds its own copies of manager and the ID string, because taskID is a reference
  // that may be gone by the time the result arrives.
  manager->center()->add(std::move(request), [manager, taskID](const std::optional<Platform::NotificationError>& error) {
    manager->logScheduleError(error, taskID);
  });
}

// Replacing form: only a reminder still ahead replaces the pending request.
void replaceReminder(const std::string& taskID, const std::string& title, OptionalDate reminder) {
  // With a reminder at 9:00 and the clock at 10:00 this returns at once and the pending request is
  // left alone. A reminder equal to the current time counts as past, and so does having none.
  if (!reminder || *reminder <= now()) return;
  removePending(taskID);
  schedule(taskID, title, *reminder);
}

// Removal first: the pending request goes in any case; a reminder still ahead is scheduled again.
void rescheduleReminder(const std::string& taskID, const std::string& title, OptionalDate reminder) {
  // With a reminder at 9:00 and the clock at 10:00 the request is removed and none takes its
  // place, where replaceReminder would have kept it.
  removePending(taskID);
  if (reminder && *reminder > now()) schedule(taskID, title, *reminder);
}

// Saves the change; the stored result, or nothing when no task is stored. Throws the store's error.
Platform::Async<std::optional<TaskDo>> modify(const std::string& taskID, TaskChange change, Date moment) {
  // The coroutine keeps only a reference to taskID, so the caller must hold the string until the
  // result is awaited. The effects below do so by taking their own ID by value.
  auto saving = tasks()->modifyTask(taskID, std::move(change), moment);
  co_return co_await std::move(saving);
}

// An empty logText ends this before the warning too, so showsWarning counts only together with a
// text.
void report(const SaveFailure& failure, const std::exception_ptr& error) {
  if (failure.logText.empty()) return;
  logger().error("{}: {}", Platform::pub(failure.logText), Platform::priv(describe(error)));
  if (failure.showsWarning) WarningHelper::showError(error, "Error updating task");
}

// The quick spring goes with actions sent through forward; the slow one goes with closing the
// editor after a deletion and with showing a moved task.
constexpr auto quickSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
constexpr auto slowSpring = Platform::Animation::spring(0.5, 1.0, 0);

}  // namespace

// The parameters are taken by value so that they live in the coroutine's frame across each
// suspension. A failure stops here: it is reported as the caller's SaveFailure says and not thrown
// on, so callers cannot tell it from a success.
Platform::Async<void> saveFields(Send /*send*/, std::string taskID, TaskChange change, Date moment,
                                 SaveFailure failure) {
  std::exception_ptr error;
  try {
    auto saving = modify(taskID, std::move(change), moment);
    co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) report(failure, error);
}

Platform::Async<void> setStartDateNow(Send send, std::string taskID, Date moment) {
  TaskChange change;
  // Two times are in play: if the action came at 10:00:00 and this line runs at 10:00:01, the
  // start date becomes 10:00:01 while moment, passed along with the save, stays 10:00:00.
  change.startDate = now();
  auto saving = saveFields(std::move(send), std::move(taskID), std::move(change), moment,
                           {"Error updating task start date", false});
  co_await std::move(saving);
}

Platform::Async<void> saveCheckedStartTime(Send send, std::string taskID, std::string title, Date start,
                                           OptionalDate reminder, Date moment) {
  // The user's own reminder is scheduled again, never one at the new start.
  if (reminder) {
    // This comes before the save, so the request is renewed whatever the save's outcome. It must
    // also stay above the call to saveFields, which moves taskID away.
    removePending(taskID);
    schedule(taskID, title, *reminder);
  }
  TaskChange change;
  change.startDate = start;
  change.startDateIncludesTime = true;
  auto saving = saveFields(std::move(send), std::move(taskID), std::move(change), moment,
                           {"Error updating task start time", false});
  co_await std::move(saving);
}

// The field decides which arguments count: a deadline uses only date, while a start date ignores
// date and stores start, end and the reminder values as the caller worked them out.
Platform::Async<void> saveSelectedDate(Send /*send*/, std::string taskID, std::optional<FieldType> field, Date date,
                                       OptionalDate start, OptionalDate end, bool endIncludesTime,
                                       OptionalDate reminder, bool reminderIsAlarm, std::string title, Date moment) {
  TaskChange change;
  const bool forStart = field == FieldType::startDate;
  if (field == FieldType::deadline) {
    change.deadline = date;
  } else if (forStart) {
    // These go into one change, so the start, its end and its reminder are stored by a single save
    // and not one after another.
    change.startDate = start;
    change.endDate = end;
    change.endDateIncludesTime = endIncludesTime;
    change.reminder = reminder;
    change.reminderIsAlarm = reminderIsAlarm;
  } else {
    // No field, or one that is neither the deadline nor the start date, ends the effect before
    // anything is saved.
    co_return;
  }
  std::exception_ptr error;
  try {
    auto saving = modify(taskID, std::move(change), moment);
    co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    logger().error("Error updating task date: {}", Platform::priv(describe(error)));
    co_return;
  }
  // Reached only after a save that did not throw, so a failed save leaves the pending request
  // matching the old reminder. A new deadline does not touch the request.
  if (forStart) replaceReminder(taskID, title, reminder);
}

// Saves first and touches the notification afterwards, through replaceReminder: a picked time that
// has already passed is still stored, but leaves the pending request as it was.
Platform::Async<void> saveReminderTime(Send /*send*/, std::string taskID, Date reminder, bool reminderIsAlarm,
                                       std::string title, Date moment) {
  TaskChange change;
  change.reminder = reminder;
  change.reminderIsAlarm = reminderIsAlarm;
  std::exception_ptr error;
  try {
    auto saving = modify(taskID, std::move(change), moment);
    co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    logger().error("Failed to update reminder: {}", Platform::priv(describe(error)));
    co_return;
  }
  replaceReminder(taskID, title, reminder);
}

Platform::Async<void> saveReminderAlarm(Send /*send*/, std::string taskID, OptionalDate reminder,
                                        bool reminderIsAlarm, std::string title, Date moment) {
  TaskChange change;
  // Only the alarm flag is stored. The reminder argument is not part of the change; it serves just
  // to schedule the request again after the save.
  change.reminderIsAlarm = reminderIsAlarm;
  std::exception_ptr error;
  try {
    auto saving = modify(taskID, std::move(change), moment);
    co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    logger().error("Error updating task reminder alarm toggle: {}", Platform::priv(describe(error)));
    co_return;
  }
  rescheduleReminder(taskID, title, reminder);
}

Platform::Async<void> clearReminder(Send /*send*/, std::string taskID, Date moment) {
  TaskChange change;
  // The empty date is assigned on purpose: it makes removing the reminder part of the change,
  // which leaving the field untouched would not do.
  change.reminder = OptionalDate();
  change.reminderIsAlarm = false;
  std::exception_ptr error;
  std::optional<TaskDo> saved;
  try {
    auto saving = modify(taskID, std::move(change), moment);
    saved = co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    logger().error("Error updating task reminder: {}", Platform::priv(describe(error)));
    co_return;
  }
  // A stored task's request went with the store's re-sync; an unstored one's goes here.
  if (!saved) removePending(taskID);
}

// The rule and the dates it replaces are stored in one change, so a task is not saved as repeating
// while it still holds its old start, end or reminder.
Platform::Async<void> saveRepeat(Send /*send*/, std::string taskID, ZelCore::Recurrence rule, Date moment) {
  TaskChange change;
  change.isRepeating = std::optional<bool>(true);
  change.recurrence = std::optional<ZelCore::Recurrence>(std::move(rule));
  change.reminder = OptionalDate();
  change.reminderIsAlarm = false;
  change.startDate = OptionalDate();
  change.startDateIncludesTime = false;
  change.endDate = OptionalDate();
  std::exception_ptr error;
  std::optional<TaskDo> saved;
  try {
    auto saving = modify(taskID, std::move(change), moment);
    saved = co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    report({"Error updating task repeat", true}, error);
    co_return;
  }
  // An empty result means no task is stored under this ID, so the request is cancelled here, as in
  // clearReminder.
  if (!saved) removePending(taskID);
}

Platform::Async<void> deleteTask(Send send, std::string taskID) {
  std::exception_ptr error;
  try {
    auto deleting = tasks()->deleteTask(taskID);
    co_await std::move(deleting);
  } catch (...) {
    error = std::current_exception();
  }
  // On failure the closing action is not sent, so this effect leaves the editor open on a task
  // that could not be deleted.
  if (error) {
    logger().error("Error deleting task: {}", Platform::priv(describe(error)));
    co_return;
  }
  auto sending = send(F::CloseEditorAndUpdateProject{}, slowSpring);
  co_await std::move(sending);
}

// The task is read back after the move, so the editor is updated from the stored task and not from
// the requested projectID. A failed move shows a warning and then takes the same path with
// whatever project the store still holds.
Platform::Async<void> moveToProject(Send send, std::string taskID, std::string projectID) {
  std::exception_ptr error;
  std::optional<TaskDo> stored;
  try {
    auto moving = tasks()->moveTask(taskID, projectID);
    co_await std::move(moving);
    auto reading = tasks()->fetchTask(taskID);
    stored = co_await std::move(reading);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    WarningHelper::showError(error, "Error updating task");
    // The editor shows the project the task is really in.
    try {
      auto reading = tasks()->fetchTask(taskID);
      stored = co_await std::move(reading);
    } catch (...) {
      // When this second read fails as well there is nothing reliable to show, so stored is
      // emptied and the check below ends the effect without an update.
      stored.reset();
    }
  }
  if (!stored) co_return;
  auto sending = send(F::UpdateEditor{stored->id, *stored}, slowSpring);
  co_await std::move(sending);
}

Platform::Async<void> forward(Send send, TaskEditorFeature::Action action) {
  auto sending = send(std::move(action), quickSpring);
  co_await std::move(sending);
}

Platform::Async<void> trackScreen(Send /*send*/) {
  Platform::Dependency<AppTrackerKey>{}()->trackScreen(AppTracker::View::taskEditor);
  // With no co_await in the body, this statement is what makes the function a coroutine.
  co_return;
}

// The three updates are sent one at a time, each awaited before the next. Cancellation is checked
// before each send, so an effect cancelled during the first does not start the second.
Platform::Async<void> refreshTimeStrings(Send send) {
  if (send.isCancelled()) co_return;
  auto start = send(F::UpdateStartTimeString{});
  co_await std::move(start);
  if (send.isCancelled()) co_return;
  auto end = send(F::UpdateEndTimeString{});
  co_await std::move(end);
  if (send.isCancelled()) co_return;
  auto reminder = send(F::UpdateReminderString{});
  co_await std::move(reminder);
}

// The link is appended through the change and not by writing back a whole list, so the effect
// needs no copy of the task's current attachments. A failure is only logged.
Platform::Async<void> addLinkAttachment(Send send, std::string taskID, ZelCore::Attachment attachment, Date moment) {
  TaskChange change;
  change.appendAttachments.push_back(std::move(attachment));
  auto saving = saveFields(std::move(send), std::move(taskID), std::move(change), moment,
                           {"Error adding link attachment", false});
  co_await std::move(saving);
}

namespace {

// 5 × 1024 × 1024 bytes. A file of exactly this size is accepted.
constexpr std::size_t maximumFileSize = 5'242'880;

// The file's first bytes, one past the limit at most; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> readLimited(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // The one extra byte tells a full-size file from a larger one: 5,242,880 bytes come back as they
  // are, while anything longer fills all 5,242,881 and is refused by the caller.
  std::vector<std::uint8_t> bytes(maximumFileSize + 1);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the stream's eof and fail bits, which is the normal case
  // here, so only the bad bit counts as an error. An empty file yields an empty vector, not
  // nothing.
  if (file.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

// An object whose recording failed is taken out again, so storage holds nothing no task names.
Platform::Async<void> deleteOrphan(std::string userID, std::string taskID, std::string objectName) {
  // Errors derived from std::exception are logged and go no further, so a failed clean-up does not
  // keep the caller from ending the upload flag.
  try {
    auto deleting = Platform::Dependency<StorageClientKey>{}()->deleteAttachment(userID, taskID, objectName);
    co_await std::move(deleting);
  } catch (const std::exception& error) {
    logger().error("Error deleting an unrecorded upload: {}", Platform::priv(std::string(error.what())));
  }
}

}  // namespace

Platform::Async<void> importAttachmentFile(Send send, std::string taskID, std::string path, std::string objectName,
                                           Date moment) {
  // Capturing send by reference holds up across suspensions because send is a by-value parameter
  // kept in this coroutine's frame. The lambda returns the send still to be awaited, so each exit
  // has to co_await it.
  const auto finish = [&send]() { return send(F::SetUploadingAttachment{false}); };
  const auto bytes = readLimited(path);
  if (!bytes) {
    WarningHelper::showWarning("Cannot read file", std::nullopt, WarningType::error);
    co_await finish();
    co_return;
  }
  if (bytes->size() > maximumFileSize) {
    WarningHelper::showWarning("File too large (max 5 MB)", std::nullopt, WarningType::warning);
    co_await finish();
    co_return;
  }
  const std::string fileName = std::filesystem::path(path).filename().string();
  const std::string mimeType = Platform::Dependency<FileTypeClientKey>{}()->mimeType(path);

  const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
  auto asking = auth->currentUserID();
  const auto userID = co_await std::move(asking);
  // The user ID is part of where the object is stored, so without one the effect stops before
  // sealing or uploading anything.
  if (!userID) {
    WarningHelper::showWarning("Not signed in", std::nullopt, WarningType::warning);
    co_await finish();
    co_return;
  }
  auto askingCode = auth->recoveryCode();
  const auto code = co_await std::move(askingCode);
  std::vector<std::uint8_t> content;
  if (code) {
    // The flag carries the failure out of the handler, where finish could not be awaited. A failed
    // encryption ends the import; it does not fall back to the unsealed upload used when there is
    // no code.
    bool sealed = true;
    try {
      content = ZelCore::CryptoUtils::encryptData(*bytes, *code);
    } catch (const std::exception&) {
      sealed = false;
    }
    if (!sealed) {
      WarningHelper::showWarning("Encryption failed", std::nullopt, WarningType::error);
      co_await finish();
      co_return;
    }
  } else {
    // Other devices must be able to read the file, so it goes up as it is, and the banner says so.
    content = *bytes;
  }
  const StorageClient::Metadata metadata{{"x-kobrant-encrypted", code ? "true" : "false"},
                                         {"x-kobrant-filename", fileName}};

  const auto storageClient = Platform::Dependency<StorageClientKey>{}();
  std::exception_ptr error;
  // Marks how far the attempt got: if the upload itself throws there is no object to take back,
  // but if the URL lookup or the save throws, the object already exists and must be deleted.
  bool uploaded = false;
  std::optional<TaskDo> saved;
  try {
    auto uploading = storageClient->uploadAttachment(*userID, taskID, objectName, std::move(content), mimeType, metadata);
    co_await std::move(uploading);
    uploaded = true;
    auto askingURL = storageClient->attachmentDownloadURL(*userID, taskID, objectName);
    const std::string url = co_await std::move(askingURL);
    ZelCore::Attachment attachment;
    // The object's name doubles as the attachment's ID, which is how removeAttachment later finds
    // the stored object from the ID alone.
    attachment.id = objectName;
    // For example, "image/png" gives an image and "application/pdf" a file.
    attachment.kind = mimeType.starts_with("image/") ? ZelCore::AttachmentKind::image : ZelCore::AttachmentKind::file;
    attachment.name = fileName;
    attachment.url = url;
    attachment.fileName = fileName;
    // The size is that of the file as read. The sealed content may differ in length, and it has
    // been moved into the upload by now.
    attachment.fileSize = static_cast<std::int64_t>(bytes->size());
    attachment.mimeType = mimeType;
    attachment.createdAt = now();
    TaskChange change;
    change.appendAttachments.push_back(std::move(attachment));
    auto saving = modify(taskID, std::move(change), moment);
    saved = co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    const std::string text = describe(error);
    logger().error("Upload failed: {}", Platform::priv(text));
    WarningHelper::showWarning("Upload failed", text, WarningType::error);
    if (uploaded) co_await deleteOrphan(*userID, taskID, objectName);
    co_await finish();
    co_return;
  }
  // The save went through without an error but no task is stored, for instance because it was
  // deleted during the upload. The object is taken back and no banner is shown.
  if (!saved) {
    co_await deleteOrphan(*userID, taskID, objectName);
    co_await finish();
    co_return;
  }
  // The editor gets the stored task with its new attachment before the banner appears and the
  // upload flag ends.
  auto sending = send(F::UpdateEditor{saved->id, *saved});
  co_await std::move(sending);
  if (code) {
    WarningHelper::showWarning("Upload successful", std::nullopt, WarningType::success);
  } else {
    WarningHelper::showWarning("Uploaded without encryption", std::nullopt, WarningType::warning);
  }
  co_await finish();
}

// The task's record is removed first and the stored object second, so a failure in between cannot
// leave the task naming an object that is gone. An unknown task or attachment ends the effect with
// nothing changed.
Platform::Async<void> removeAttachment(Send /*send*/, std::string taskID, std::string attachmentID, Date moment) {
  std::exception_ptr error;
  try {
    auto reading = tasks()->fetchTask(taskID);
    const auto stored = co_await std::move(reading);
    if (!stored) co_return;
    const auto found = std::ranges::find(stored->attachments, attachmentID, &ZelCore::Attachment::id);
    if (found == stored->attachments.end()) co_return;
    // Read before the save, while the fetched copy of the attachment is at hand.
    const bool hasObject = found->kind != ZelCore::AttachmentKind::link;
    TaskChange change;
    change.removeAttachmentID = attachmentID;
    auto saving = modify(taskID, std::move(change), moment);
    co_await std::move(saving);
    if (!hasObject) co_return;  // a link has no stored object
    auto asking = Platform::Dependency<FirebaseAuthClientKey>{}()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    // An ID that yields no valid storage path is logged and skipped, so no deletion is requested
    // for it. The task's record is already gone at this point and stays so.
    if (!StorageClient::attachmentPath(*userID, taskID, attachmentID)) {
      logger().error("Skipped deleting an attachment whose storage path is not valid: {}",
                     Platform::priv(attachmentID));
      co_return;
    }
    auto deleting = Platform::Dependency<StorageClientKey>{}()->deleteAttachment(*userID, taskID, attachmentID);
    co_await std::move(deleting);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logger().error("Error removing attachment: {}", Platform::priv(describe(error)));
}

}  // namespace Vorna::TaskEditorEffects
