#pragma once

// The task editor's effects: each runs off the main actor with the values its action captured and
// talks back only by sending actions. Every save goes through TaskDatabase::modifyTask with the
// moment of the action that started it, so saves of different fields never undo each other and
// saves of one field keep the last action's value whatever order they reach the store in.

#include <optional>
#include <string>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/Data/SwiftData/TaskChange.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "core/Sources/Models/Attachment.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna::TaskEditorEffects {

using Send = Platform::Send<TaskEditorFeature::Action>;
using Date = Platform::Date;
using OptionalDate = std::optional<Platform::Date>;

// What a plain field save logs, and whether it also shows "Error updating task", when it fails.
struct SaveFailure {
  std::string logText;  // "Error updating task deadline" and the like; empty: dropped silently
  bool showsWarning = false;
};

// Saves the change; a missing stored task ends it silently.
Platform::Async<void> saveFields(Send send, std::string taskID, TaskChange change, Date moment, SaveFailure failure);

// The start date becomes the moment this effect runs (the editor showed its own reading).
Platform::Async<void> setStartDateNow(Send send, std::string taskID, Date moment);
// A typed start time: the task's reminder is scheduled anew, then the start saved.
Platform::Async<void> saveCheckedStartTime(Send send, std::string taskID, std::string title, Date start,
                                           OptionalDate reminder, Date moment);
// A picked deadline or start day; for the start, the reminder is scheduled anew after the save.
Platform::Async<void> saveSelectedDate(Send send, std::string taskID, std::optional<FieldType> field, Date date,
                                       OptionalDate start, OptionalDate end, bool endIncludesTime,
                                       OptionalDate reminder, bool reminderIsAlarm, std::string title, Date moment);
Platform::Async<void> saveReminderTime(Send send, std::string taskID, Date reminder, bool reminderIsAlarm,
                                       std::string title, Date moment);
Platform::Async<void> saveReminderAlarm(Send send, std::string taskID, OptionalDate reminder, bool reminderIsAlarm,
                                        std::string title, Date moment);
// Removing the reminder, and saving a repeat rule (which drops start, end and reminder): the
// store's re-sync removes the pending request after the save; without a stored task this does.
Platform::Async<void> clearReminder(Send send, std::string taskID, Date moment);
Platform::Async<void> saveRepeat(Send send, std::string taskID, ZelCore::Recurrence rule, Date moment);

Platform::Async<void> deleteTask(Send send, std::string taskID);
Platform::Async<void> moveToProject(Send send, std::string taskID, std::string projectID);
Platform::Async<void> forward(Send send, TaskEditorFeature::Action action);
Platform::Async<void> trackScreen(Send send);
Platform::Async<void> refreshTimeStrings(Send send);

Platform::Async<void> addLinkAttachment(Send send, std::string taskID, ZelCore::Attachment attachment, Date moment);
// Reads the file here, off the main actor (at most one byte past the 5 MiB limit, so a size the file
// system does not report is still checked), seals it under the recovery code when there is one,
// uploads it and records the attachment; every exit ends the upload flag.
Platform::Async<void> importAttachmentFile(Send send, std::string taskID, std::string path, std::string objectName,
                                           Date moment);
Platform::Async<void> removeAttachment(Send send, std::string taskID, std::string attachmentID, Date moment);

}  // namespace Vorna::TaskEditorEffects
