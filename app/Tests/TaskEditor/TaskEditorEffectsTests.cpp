/*
 * Runs the task editor's actions together with their effects and checks what ends up outside the
 * editor: the stored task, the shared task list, the pending notifications, the storage calls and
 * the warning. A test seeds a task, sets the shared focus where a pick depends on it, opens an
 * editor on that task, sends actions and lets the event loop go idle before it reads anything
 * back. Where the editor and the store could drift apart, both are compared. Tests push the
 * fixture's `now` forward by hand when two writes need different stamps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageError.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderRequest.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/Store.hpp"

namespace {

using testing::ElementsAre;
using Vorna::FieldType;
using Vorna::TaskChange;
using Vorna::Testing::berlin;
using Vorna::Testing::berlinTime;
using ZelCore::TaskDo;
using F = Vorna::TaskEditorFeature;
using State = F::State;
using Platform::Date;

// Adds a database handle to the shared fixture, so that a test can also write to the store past
// the editor, as another list would.
struct TaskEditorEffects : Vorna::Testing::TaskEditorTest {
  Vorna::TaskDatabase tasks;

  Platform::Store<F> open(const TaskDo& task) { return Platform::makeStore<F>(State(task)); }
  // Saves started by a send finish while the loop runs, so call this before reading the store, the
  // pending requests or the log.
  void settle() { loop.runUntilIdle(); }
};

// Each row begins with an 18:00 reminder already scheduled. An empty result therefore proves that
// the old request was withdrawn, and a single one that it was replaced and not doubled.
TEST_F(TaskEditorEffects, ReminderRequestsAreTheSameWhoeverSchedulesThem) {
  struct Row {
    std::string name;
    std::optional<FieldType> focus;
    F::Action action;
    std::optional<std::string> body;  // none: nothing pending afterwards
  };
  // The clock stands at 10:00 on 29 March 2025, so 12:00 is ahead and 09:00 the same day is past.
  // Berlin loses an hour in the following night; a 09:00 reminder on the 30th must still read as
  // tomorrow at 09:00.
  const std::vector<Row> rows = {
      {"a reminder later today", FieldType::reminder, F::TimeSelected{berlinTime(2025, 3, 29, 12)},
       "Today, 12:00."},
      {"a reminder tomorrow, on the spring-forward day", FieldType::reminder,
       F::TimeSelected{berlinTime(2025, 3, 30, 9)}, "Tomorrow, 09:00."},
      {"a reminder in the past", FieldType::reminder, F::TimeSelected{berlinTime(2025, 3, 29, 9)}, std::nullopt},
      {"the alarm switch with a reminder ahead", std::nullopt,
       F::Binding::set<&State::task, &TaskDo::reminderIsAlarm>(true), "Today, 18:00."},
      {"the reminder cleared", std::nullopt, F::ClearReminderButtonTapped{}, std::nullopt},
      {"a repeat rule saved", std::nullopt,
       F::SaveRepeatButtonTapped{ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1)}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The first 12 characters of the name serve as the task's id and must differ between rows,
    // which share one fixture: "a reminder later today" gives "a reminder l", the next row "a
    // reminder t".
    TaskDo task = makeTask(row.name.substr(0, 12));
    task.title = "Call Ana";
    task.reminder = berlinTime(2025, 3, 29, 18);
    seed(task);
    loop.runToCompletion(tasks.rescheduleTaskReminders(task));
    // TimeSelected carries a date but no field; the shared focus decides that it is meant for the
    // reminder, so it has to be set before the action is sent.
    setFocus(row.focus);
    auto store = open(task);
    store.send(row.action);
    settle();
    std::vector<Platform::NotificationRequest> mine;
    // Requests left by earlier rows can still be pending, so only those with this task's id count.
    for (const auto& request : pending()) {
      if (request.identifier == task.id) mine.push_back(request);
    }
    if (!row.body) {
      EXPECT_TRUE(mine.empty());
      continue;
    }
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].content.title, "Call Ana");
    EXPECT_EQ(mine[0].content.body, *row.body);
    EXPECT_EQ(mine[0].content.interruptionLevel, Platform::NotificationInterruptionLevel::timeSensitive);
    EXPECT_EQ(mine[0].content.userInfo, Platform::Json::object({{"taskID", task.id}}));
    // The store's re-sync of the stored task schedules exactly the same request.
    const auto saved = stored(task.id);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->reminder);
    EXPECT_EQ(mine[0], Vorna::TaskReminderRequest::make(*saved, *saved->reminder, now, berlin()));
    loop.runToCompletion(tasks.rescheduleTaskReminders(*saved));
    std::vector<Platform::NotificationRequest> again;
    for (const auto& request : pending()) {
      if (request.identifier == task.id) again.push_back(request);
    }
    // Comparing the whole lists shows both that rescheduling added no second request and that it
    // altered nothing in the first.
    EXPECT_EQ(again, mine);
  }
}

// No settle comes between the two sends, so both saves are outstanding together and neither may
// undo the other.
TEST_F(TaskEditorEffects, ADatePickAndAKeystrokeBothSurvive) {
  TaskDo task = makeTask();
  task.title = "Mil";
  seed(task);
  setFocus(FieldType::startDate);
  auto store = open(task);
  store.send(F::DateSelected{berlinTime(2025, 4, 2), std::nullopt});
  now = now.addingTimeInterval(0.2);
  store.send(F::UpdateTask{"Milk", std::nullopt, std::nullopt});
  settle();
  const auto saved = stored("T1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->title, "Milk");
  EXPECT_EQ(saved->startDate, berlinTime(2025, 4, 2));
  // The copy the editor's watch would hand back holds the typed title too.
  const auto cached = Platform::Shared(Vorna::SharedKeys::allTasks).value().find("T1");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->title, "Milk");
  // Handing the shared copy back to the editor must not be a step backwards: "Milk" and 2 April
  // both have to stay.
  store.send(F::UpdateEditor{"T1", *cached});
  settle();
  EXPECT_EQ(store.state().task.title, "Milk");
  EXPECT_EQ(store.state().task.startDate, berlinTime(2025, 4, 2));
}

// The editor's copy predates the deadline. A save that wrote the whole copy would wipe out 10
// April; the test passes only if title and notes are saved as changes to those fields.
TEST_F(TaskEditorEffects, ATitleSaveKeepsFieldsChangedElsewhere) {
  TaskDo task = makeTask();
  seed(task);
  auto store = open(task);
  // Another list sets the deadline after the editor took its copy.
  TaskChange deadline;
  // A TaskChange names just the fields it sets, and the store leaves the others as they are.
  deadline.deadline = berlinTime(2025, 4, 10);
  loop.runToCompletion(tasks.modifyTask("T1", deadline, now));
  now = now.addingTimeInterval(1);
  store.send(F::UpdateTask{"Bread", std::nullopt, std::nullopt});
  store.send(F::SaveTaskNotes{"wholemeal"});
  settle();
  const auto saved = stored("T1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->title, "Bread");
  EXPECT_EQ(saved->notes, "wholemeal");
  EXPECT_EQ(saved->deadline, berlinTime(2025, 4, 10));
}

// The writes arrive in the reverse of their typing order, stamped now+3, now+2 and now+1 seconds.
// The store has to go by the stamp and not by arrival: "Milk" at +3 outlives the later calls with
// "Mil" and "Mi".
TEST_F(TaskEditorEffects, SavesOfOneFieldReachingTheStoreBackwardsKeepTheLastTyped) {
  seed(makeTask());
  const auto titled = [](std::string title) {
    TaskChange change;
    change.title = std::move(title);
    return change;
  };
  loop.runToCompletion(tasks.modifyTask("T1", titled("Milk"), now.addingTimeInterval(3)));
  loop.runToCompletion(tasks.modifyTask("T1", titled("Mil"), now.addingTimeInterval(2)));
  loop.runToCompletion(tasks.modifyTask("T1", titled("Mi"), now.addingTimeInterval(1)));
  const auto saved = stored("T1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->title, "Milk");
  // Every write is stamped later than the one before it, so none is taken for a stale copy.
  EXPECT_GT(*saved->updatedAt, now.addingTimeInterval(3));
  // The shared list is checked as well as the database, since a shorter title there would find its
  // way back into an open editor.
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::allTasks).value().find("T1")->title, "Milk");
}

// Saving to an unknown id yields no task instead of throwing, and must not create one on the way.
TEST_F(TaskEditorEffects, AMissingTaskEndsASaveSilently) {
  TaskChange change;
  change.title = "x";
  EXPECT_EQ(loop.runToCompletion(tasks.modifyTask("nobody", change, now)), std::nullopt);
  EXPECT_EQ(stored("nobody"), std::nullopt);
}

// Both actions change more than the field they name: moving the times shifts the reminder, and
// saving a repeat rule removes the start, the end and the reminder.
TEST_F(TaskEditorEffects, RepeatRulesAndMovedTimesAreStoredWithTheirSideFields) {
  TaskDo task = makeTask();
  task.startDate = berlinTime(2025, 3, 29, 14);
  task.startDateIncludesTime = true;
  task.endDate = berlinTime(2025, 3, 29, 15);
  task.reminder = berlinTime(2025, 3, 29, 13, 45);
  seed(task);
  auto store = open(task);
  // The start goes from 14:00 on Saturday to 09:00 on Sunday, so the reminder goes from 13:45 to
  // 08:45.
  store.send(F::UpdateTaskTimes{berlinTime(2025, 3, 30, 9), berlinTime(2025, 3, 30, 10)});
  settle();
  auto saved = stored("T1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->reminder, berlinTime(2025, 3, 30, 8, 45));  // still 15 minutes ahead
  EXPECT_EQ(store.state().task.reminder, berlinTime(2025, 3, 30, 8, 45));

  now = now.addingTimeInterval(1);
  const ZelCore::Recurrence weekly(ZelCore::Recurrence::Frequency::weekly, 1, {ZelCore::Weekday::sunday});
  store.send(F::SaveRepeatButtonTapped{weekly});
  settle();
  saved = stored("T1");
  EXPECT_EQ(saved->recurrence, weekly);
  EXPECT_EQ(saved->isRepeating, true);
  // The rule takes the place of the single dates. With the reminder gone too, no notification may
  // stay pending.
  EXPECT_EQ(saved->startDate, std::nullopt);
  EXPECT_EQ(saved->reminder, std::nullopt);
  EXPECT_EQ(saved->endDate, std::nullopt);
  EXPECT_TRUE(pending().empty());
}

// The task has an end at 16:00 whose time flag was not set. Moving the start day carries the end
// to 16:00 on the new day, and the flag set along with it has to reach the store, not just the
// editor.
TEST_F(TaskEditorEffects, TheStartDayPickStoresTheEndsTimeFlag) {
  TaskDo task = makeTask();
  task.startDate = berlinTime(2025, 3, 29);
  task.endDate = berlinTime(2025, 3, 29, 16);
  seed(task);
  setFocus(FieldType::startDate);
  auto store = open(task);
  store.send(F::DateSelected{berlinTime(2025, 4, 1), std::nullopt});
  settle();
  const auto saved = stored("T1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->endDate, berlinTime(2025, 4, 1, 16));
  EXPECT_TRUE(saved->endDateIncludesTime);
}

TEST_F(TaskEditorEffects, LinksAndRemovalsReachTheStoreAndOnlyFilesTheStorage) {
  // The user's id is the first variable part of the storage path that the deletion must name.
  auth->user = "U";
  TaskDo task = makeTask();
  ZelCore::Attachment file;
  file.id = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  file.kind = ZelCore::AttachmentKind::file;
  file.name = "plan.pdf";
  ZelCore::Attachment unsafe = file;
  // Slashes and dots make attachmentPath return nothing, so this entry can leave the task without
  // any storage call.
  unsafe.id = "../../U2";
  task.attachments = {file, unsafe};
  seed(task);
  auto store = open(task);
  store.send(F::AddAttachmentLink{"https://example.com/x"});
  settle();
  auto saved = stored("T1");
  ASSERT_EQ(saved->attachments.size(), 3u);
  // The link's id is made while it is added, so it must be read back. It sits at index 2 because
  // links are appended after the two files.
  const std::string linkID = saved->attachments[2].id;
  EXPECT_EQ(saved->attachments[2].url, "https://example.com/x");
  // Takes out what was logged so far, so that the calls read below come from the removals.
  log->take();

  store.send(F::RemoveAttachment{linkID});
  store.send(F::RemoveAttachment{file.id});
  store.send(F::RemoveAttachment{unsafe.id});
  settle();
  saved = stored("T1");
  EXPECT_TRUE(saved->attachments.empty());
  std::vector<std::string> deletions;
  for (const auto& call : log->take()) {
    if (call.starts_with("storage")) deletions.push_back(call);
  }
  // The link has no object and the unsafe id reaches no path: one deletion only.
  EXPECT_THAT(deletions, ElementsAre("storageDelete users/U/tasks/T1/attachments/" + file.id));
}

TEST_F(TaskEditorEffects, TheLiveStorageRefusesEveryCallWithItsMessage) {
  const auto live = Vorna::StorageClient::live();
  // Takes a function and not a finished operation, so that creating and running the call both
  // happen inside the try. An exception of another type escapes and fails the test.
  const auto expectRefused = [&](auto operation) {
    try {
      loop.runToCompletion(operation());
      ADD_FAILURE() << "the call succeeded";
    } catch (const Vorna::StorageError& error) {
      EXPECT_EQ(std::string(error.what()), Vorna::GoogleServiceInfo::current().configurationProblem());
    }
  };
  expectRefused([&] { return live->deleteAttachment("U", "T", "A"); });
  expectRefused([&] { return live->uploadAttachment("U", "T", "A", {1, 2}, "text/plain", {}); });
  expectRefused([&] { return live->attachmentDownloadURL("U", "T", "A"); });

  struct Row {
    std::string user, task, attachment;
    bool safe;
  };
  // Each refused row has one bad part: a slash in the attachment or the task, an empty user, a
  // space, or a lone dot.
  const Row rows[] = {
      {"U", "T1", "6F9619FF-8B86-D011-B42D-00C04FC964FF", true},
      {"U", "T1", "../x", false},
      {"U", "T1/attachments", "A", false},
      {"", "T1", "A", false},
      {"U", "T1", "a b", false},
      {"U", "T1", ".", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.attachment + " " + row.task);
    EXPECT_EQ(Vorna::StorageClient::attachmentPath(row.user, row.task, row.attachment).has_value(), row.safe);
  }
}

TEST_F(TaskEditorEffects, AMoveTheStoreDoesNotMakeLeavesTheEditorOnTheStoredProject) {
  TaskDo task = makeTask();
  seed(task);
  auto store = open(task);
  store.send(F::ProjectSelected{"no-such-project"});
  // Read before settle on purpose: the editor shows the chosen project at once and falls back to
  // "inbox" only when the store has not made the move.
  EXPECT_EQ(store.state().task.projectID, "no-such-project");
  settle();
  EXPECT_EQ(stored("T1")->projectID, "inbox");
  EXPECT_EQ(store.state().task.projectID, "inbox");
}

// The task store checks the target's room before it moves; the editor shows the store's reason and
// the project the task is really in.
TEST_F(TaskEditorEffects, AMoveIntoAFullProjectIsRefusedWithTheLimitsMessage) {
  loop.runToCompletion(db->addProject(ZelCore::Project("", false, "", std::nullopt, "", "", "full", 0, false,
                                                       false, "", {}, "Full")));
  loop.runToCompletion(db->addProject(ZelCore::Project("", false, "", std::nullopt, "", "", "roomy", 0, false,
                                                       false, "", {}, "Roomy")));
  // Ids F0 to F499 make 500 tasks, exactly the number in the expected message, so the project has
  // no room for one more. If the limit changes, this count must follow.
  for (int i = 0; i < 500; ++i) {
    TaskDo filler = makeTask("F" + std::to_string(i));
    filler.projectID = "full";
    loop.runToCompletion(db->addTask(filler));
  }
  struct Row {
    std::string target;
    std::optional<std::string> warning;
    std::string storedProject;
  };
  // Just the full project produces a warning; an unknown one sends the task back to "inbox"
  // without a message.
  const std::vector<Row> rows = {
      {"no-such-project", std::nullopt, "inbox"},
      {"full", "Projects can have up to 500 tasks.", "inbox"},
      {"roomy", std::nullopt, "roomy"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    TaskDo task = makeTask("T-" + row.target);
    seed(task);
    // The warning is shared between rows: one left by "full" would otherwise be read again in
    // "roomy".
    Platform::Shared(Vorna::SharedKeys::warning).set(std::nullopt);
    auto store = open(task);
    store.send(F::ProjectSelected{row.target});
    settle();
    const auto warning = Platform::Shared(Vorna::SharedKeys::warning).value();
    EXPECT_EQ(warning ? std::optional(warning->title) : std::nullopt, row.warning);
    EXPECT_EQ(stored(task.id)->projectID, row.storedProject);
    EXPECT_EQ(store.state().task.projectID, row.storedProject);
  }
}

}  // namespace
