/*
 * Checks how the task database chooses between copies of a task, takes in changes from the cloud,
 * publishes local ones, schedules reminders, fills in repeating days and sorts. The fixture
 * installs a recording cloud client, a fixed date and a test clock as process-wide dependencies,
 * and restores the previous ones afterwards. Its tests call the database and compare what reached
 * the store, the shared "allTasks" list, the pending notifications, the widget reloads or the
 * cloud. The sorting test needs none of this and runs without the fixture.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Tests/Data/ModelActorDatabase/StoreTestSupport.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"

namespace {

using Platform::Async;
using Platform::Date;
using Platform::Dependency;
using Vorna::PublishUpload;
using Vorna::TaskDatabase;
using ZelCore::TaskDo;

// The cloud's task client, recording each call in order; `held` are the ids the cloud has.
struct RecordingTaskClient final : Vorna::TaskFirestoreClient {
  // Held through pointers because the overrides are const yet have to record their calls.
  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::vector<std::string>> held = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<bool> failFetch = std::make_shared<bool>(false);

  Async<void> uploadTask(TaskDo task) const override {
    calls->push_back("upload " + task.id);
    co_return;
  }
  Async<std::optional<TaskDo>> fetchTask(std::string id) const override {
    // Recorded before the failure is thrown, so a failed lookup still appears among the calls.
    calls->push_back("fetch " + id);
    if (*failFetch) throw std::runtime_error("offline");
    if (std::ranges::find(*held, id) == held->end()) co_return std::nullopt;
    // Carries nothing but the id, which is enough to show that the cloud holds the task.
    TaskDo cloudCopy;
    cloudCopy.id = id;
    co_return cloudCopy;
  }
  Async<void> deleteTask(std::string id) const override {
    calls->push_back("delete " + id);
    co_return;
  }
};

TaskDo task(std::string id, std::optional<double> updatedAt = std::nullopt) {
  TaskDo t = Vorna::Testing::makeTask(std::move(id), "p1");
  if (updatedAt) t.updatedAt = Date(*updatedAt);
  return t;
}

struct TaskFreshness : Vorna::Testing::StoreFixture {
  const Date now = Date(750'000'000.0);
  std::shared_ptr<RecordingTaskClient> cloud = std::make_shared<RecordingTaskClient>();
  // The notification centre waits on this clock for a reminder's moment.
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  // Captured by its initialiser, before the constructor body replaces the process default. Reading
  // it after the replacement would save the test's own values, and the destructor could not put
  // the old ones back.
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();
  Platform::Shared<Platform::IdentifiedArray<TaskDo>> allTasks{Vorna::SharedKeys::allTasks};
  // Also built before the constructor body runs, so it has to find the cloud client when it is
  // used, not when it is created.
  TaskDatabase taskDB;

  TaskFreshness() {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<Vorna::SwiftDataKey>(db);
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(now));
    values.set<Platform::ContinuousClockKey>(clock);
    Vorna::FirestoreClient facade;
    facade.taskClient = cloud;
    values.set<Vorna::FirestoreClientKey>(std::make_shared<const Vorna::FirestoreClient>(facade));
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~TaskFreshness() override { Platform::DependencyValues::setProcessDefault(previous); }

  std::vector<Platform::NotificationRequest> pending() {
    return Dependency<Vorna::NotificationManagerProvider>{}()->center()->pendingNotificationRequests();
  }
  std::vector<std::string> reloads() { return Dependency<Platform::WidgetCenterKey>{}()->recordedReloads(); }
  void store(const TaskDo& t) { await(db->addTask(t)); }
};

TEST_F(TaskFreshness, LaterStampWinsAgainstStoreAndCache) {
  struct Row {
    const char* name;
    std::optional<std::optional<double>> stored, cached;  // outer none: no copy there
    std::optional<double> incoming;
    bool fresh;
  };
  // A bare nullopt means no copy, while std::optional<double>{} is a copy without a stamp. A tie
  // counts as fresh, and a missing stamp loses to a present one. Either copy can reject the
  // incoming task: with 9 in the store, 11 in the cache and 10 incoming, the store alone would
  // accept it but the cache does not.
  const std::vector<Row> rows = {
      {"equal stamps", 10.0, 10.0, 10.0, true},
      {"no copies", std::nullopt, std::nullopt, 10.0, true},
      {"no copies, no stamp", std::nullopt, std::nullopt, std::nullopt, true},
      {"neither stamped", std::optional<double>{}, std::optional<double>{}, std::nullopt, true},
      {"incoming unstamped, stored stamped", 10.0, std::nullopt, std::nullopt, false},
      {"stored newer", 11.0, std::nullopt, 10.0, false},
      {"stored older, cache newer", 9.0, 11.0, 10.0, false},
      {"stored unstamped", std::optional<double>{}, std::nullopt, 10.0, true},
      {"newer than both", 9.0, 9.5, 10.0, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The store and "allTasks" keep their contents between rows, so a new id stops one row's
    // copies from affecting the next.
    const std::string id = "t" + std::to_string(n++);
    if (row.stored) store(task(id, *row.stored));
    if (row.cached) allTasks.upsert(task(id, *row.cached));
    EXPECT_EQ(await(taskDB.isIncomingTaskFresh(task(id, row.incoming))), row.fresh);
  }
}

TEST_F(TaskFreshness, RemoteChangesAreStoredAndMirroredOnly) {
  Platform::LogRecorder log;
  // A pending reminder of this device must survive every remote change.
  TaskDo reminded = task("a", 5.0);
  reminded.reminder = now.addingTimeInterval(3600);
  store(reminded);
  taskDB.scheduleTaskReminder(reminded, *reminded.reminder);
  allTasks.upsert(task("z"));

  // Stale: nothing changes.
  await(taskDB.applyRemoteTask(task("a", 4.0)));
  EXPECT_EQ(await(db->fetchTask("a"))->updatedAt, Date(5.0));
  // The same task with a user id only: nothing is written or logged.
  TaskDo sameButUser = reminded;
  // The store does not keep the user id, as the expected copy further down shows, so this task
  // equals the stored one and there is nothing to write.
  sameButUser.userID = "user-1";
  await(taskDB.applyRemoteTask(sameButUser));
  // Moved into the recently deleted list with a new reminder: stored (not pending upload) and
  // mirrored with the user id.
  TaskDo moved = sameButUser;
  // 6 is later than the stored 5, so this change passes the freshness check.
  moved.updatedAt = Date(6.0);
  moved.projectID = moved.sectionID = "deleted";
  moved.reminder = now.addingTimeInterval(7200);
  await(taskDB.applyRemoteTask(moved));
  // (A task read back from the store always says it has changes, as a decoded cloud copy does.)
  TaskDo expectedStored = moved;
  expectedStored.userID.clear();
  EXPECT_EQ(await(db->fetchTask("a")), expectedStored);
  // The shared list, unlike the store, keeps the user id.
  EXPECT_EQ(*allTasks.value().find("a"), moved);
  // A new task: inserted and appended at the end.
  await(taskDB.applyRemoteTask(task("b", 1.0)));
  EXPECT_TRUE(await(db->fetchTask("b")).has_value());
  EXPECT_THAT(allTasks.value().ids(), testing::ElementsAre("z", "a", "b"));

  // The task moved to the deleted list with another reminder, yet its pending request is still
  // there: remote changes leave notifications alone.
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_EQ(pending()[0].identifier, "a");
  EXPECT_THAT(*cloud->calls, testing::IsEmpty());
  EXPECT_THAT(reloads(), testing::IsEmpty());
  std::vector<std::string> messages;
  for (const auto& entry : log.entries("TaskDatabase")) messages.push_back(entry.message);
  // Four changes give three messages, because the one that differs only in its user id is silent.
  EXPECT_THAT(messages, testing::ElementsAre("Ignored stale Firestore task <private>", "Modified task <private>",
                                             "Inserted new task <private>"));
}

TEST_F(TaskFreshness, ReminderFollowsTheTask) {
  struct Row {
    const char* name;
    std::string projectID;
    std::optional<double> reminderFromNow;
    bool scheduled;
  };
  // A reminder must lie strictly after now: 60 seconds ahead is scheduled, 0 is not. The completed
  // list still gets reminders, the deleted list does not.
  const std::vector<Row> rows = {
      {"future reminder", "p1", 60.0, true},
      {"future reminder in the completed list", "completed", 60.0, true},
      {"future reminder in the deleted list", "deleted", 60.0, false},
      {"reminder now", "p1", 0.0, false},
      {"past reminder", "p1", -60.0, false},
      {"no reminder", "p1", std::nullopt, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TaskDo t = task("r");
    t.title = "Call Ana";
    t.reminder = now.addingTimeInterval(3600);
    // Starting with a pending request means that a row expecting none proves the old one is
    // removed, not just that no new one is added. Requests are keyed by the task id, so the second
    // call replaces the first.
    await(taskDB.rescheduleTaskReminders(t));  // one pending to start with
    await(taskDB.rescheduleTaskReminders(t));  // scheduling again keeps one
    ASSERT_EQ(pending().size(), 1u);
    t.projectID = row.projectID;
    t.reminder.reset();
    if (row.reminderFromNow) t.reminder = now.addingTimeInterval(*row.reminderFromNow);
    await(taskDB.rescheduleTaskReminders(t));
    EXPECT_EQ(pending().size(), row.scheduled ? 1u : 0u);
  }

  TaskDo t = task("r");
  t.title = "Call Ana";
  // 90,061 seconds are one day, one hour, one minute and one second, so the reminder falls on a
  // later day than now. The last row left nothing pending, so the request read below comes from
  // the direct scheduling call.
  const Date at = now.addingTimeInterval(90'061.0);
  taskDB.scheduleTaskReminder(t, at);
  ASSERT_EQ(pending().size(), 1u);
  const auto request = pending()[0];
  EXPECT_EQ(request.identifier, "r");
  EXPECT_EQ(request.content.title, "Call Ana");
  EXPECT_EQ(request.content.subtitle, "");
  // The body names the reminder's day and time, as every reminder of a task does.
  EXPECT_EQ(request.content.body, ZelCore::friendlyDayText(at, true, false, now, Platform::Calendar::current()) +
                                      ", " + ZelCore::timeString(at, Platform::Calendar::current()) + ".");
  EXPECT_EQ(request.content.sound, Platform::NotificationSound::defaultSound());
  EXPECT_EQ(request.content.badge, 1);
  EXPECT_EQ(request.content.interruptionLevel, Platform::NotificationInterruptionLevel::timeSensitive);
  EXPECT_EQ(request.content.userInfo, Platform::Json::object({{"taskID", "r"}}));
  EXPECT_EQ(request.trigger,
            Platform::NotificationTrigger(Platform::CalendarNotificationTrigger::matching(at, Platform::Calendar::current())));
}

TEST_F(TaskFreshness, PublishUploadsOnlyWhatTheCloudHolds) {
  // The order matters, as the first three reloads are compared with this list position by
  // position.
  const std::vector<std::string> kinds = {"com.kobrant.widgets.today-tasks", "com.kobrant.widgets.up-next",
                                          "com.kobrant.widgets.project-tasks"};
  allTasks.upsert(task("x"));
  allTasks.upsert(task("held", 1.0));
  cloud->held->push_back("held");

  // A default publish asks the cloud first and uploads if the task is there, so "local" is looked
  // up but not sent. PublishUpload::always skips the lookup, so "moved" is sent although the cloud
  // does not hold it.
  await(taskDB.publishTaskUpdate(task("held", 2.0)));
  await(taskDB.publishTaskUpdate(task("local", 2.0)));
  await(taskDB.publishTaskUpdate(task("moved", 2.0), PublishUpload::always));
  EXPECT_THAT(*cloud->calls, testing::ElementsAre("fetch held", "upload held", "fetch local", "upload moved"));
  // A known id is replaced in place, so "held" stays second; new ids go to the end.
  EXPECT_THAT(allTasks.value().ids(), testing::ElementsAre("x", "held", "local", "moved"));
  EXPECT_EQ(allTasks.value().find("held")->updatedAt, Date(2.0));
  const auto reloaded = reloads();
  // Three publishes reload three kinds each, whether or not the task was uploaded.
  ASSERT_EQ(reloaded.size(), 9u);
  EXPECT_THAT(std::vector(reloaded.begin(), reloaded.begin() + 3), testing::ElementsAreArray(kinds));

  // A failed cloud lookup cannot tell that the cloud lacks the task: the task is uploaded (the
  // write waits in the queue), and the reminder, "allTasks" and the widgets follow it.
  Dependency<Platform::WidgetCenterKey>{}()->clearRecordedReloads();
  cloud->calls->clear();
  *cloud->failFetch = true;
  TaskDo reminded = task("late", 3.0);
  reminded.reminder = now.addingTimeInterval(60);
  await(taskDB.publishTaskUpdate(reminded));
  EXPECT_THAT(*cloud->calls, testing::ElementsAre("fetch late", "upload late"));
  EXPECT_TRUE(allTasks.value().contains("late"));
  EXPECT_EQ(pending().size(), 1u);
  EXPECT_EQ(reloads().size(), 3u);
}

TEST_F(TaskFreshness, RepeatingTaskInstancesUpToTodayOnce) {
  const Platform::Calendar& calendar = Platform::Calendar::gregorianUTC();
  const Date today = calendar.startOfDay(now);
  TaskDo repeating = Vorna::Testing::makeTask("rep", "inbox");
  repeating.title = "Stretch";
  repeating.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
  repeating.isRepeating = true;
  // A cursor three days back leaves the day before yesterday, yesterday and today to fill.
  repeating.lastRepeatDate = *calendar.dateByAdding(Platform::Calendar::Component::day, -3, today);
  // This is 9:30:45 on the cursor's day, while the instances are expected at 9:30:00, so the
  // seconds are dropped. Adding seconds to the start of a day gives wall time here because the
  // calendar is in UTC, which has no clock changes.
  repeating.reminder = repeating.lastRepeatDate->addingTimeInterval(9 * 3600 + 30 * 60 + 45);
  store(repeating);

  std::vector<TaskDo> known;
  await(taskDB.addDueOccurrences(repeating, calendar, known));
  std::vector<Date> days;
  for (const auto& instance : known) {
    EXPECT_FALSE(instance.recurrence.has_value());
    EXPECT_EQ(instance.isRepeating, std::optional<bool>(false));
    EXPECT_EQ(instance.reminder, instance.startDate->addingTimeInterval(9 * 3600 + 30 * 60));
    EXPECT_TRUE(await(db->fetchTask(instance.id)).has_value());
    days.push_back(*instance.startDate);
  }
  EXPECT_THAT(days, testing::ElementsAre(*calendar.dateByAdding(Platform::Calendar::Component::day, -2, today),
                                         *calendar.dateByAdding(Platform::Calendar::Component::day, -1, today),
                                         today));
  // The new cursor is saved in the store; the local copy still holds the old one and is passed in
  // again below.
  EXPECT_EQ(await(db->fetchTask("rep"))->lastRepeatDate, today);

  // A second pass, even one that starts from the old cursor, adds nothing.
  await(taskDB.addDueOccurrences(repeating, calendar, known));
  // Puts the old cursor back into the store too, so in the next pass the same three days come due
  // and the tasks in known are what stop duplicates.
  store(repeating);
  await(taskDB.addDueOccurrences(repeating, calendar, known));
  EXPECT_EQ(known.size(), 3u);
  EXPECT_EQ(await(db->fetchAllTasks()).size(), 4u);

  // Gone from the store: nothing is written.
  await(taskDB.addDueOccurrences(task("missing"), calendar, known));
  EXPECT_EQ(await(db->fetchAllTasks()).size(), 4u);
}

TEST(TaskSortByIndex, StableAscending) {
  std::vector<TaskDo> tasks;
  // The tie at 1024 is listed as b1 before b2 and must stay so; the negative index comes first.
  for (const auto& [id, index] : std::vector<std::pair<std::string, std::int64_t>>{
           {"c", 2048}, {"a", 0}, {"b1", 1024}, {"n", -1024}, {"b2", 1024}}) {
    tasks.push_back(Vorna::Testing::makeTask(id, "p", index));
  }
  TaskDatabase::sortTasksByIndex(tasks);
  std::vector<std::string> ids;
  for (const auto& t : tasks) ids.push_back(t.id);
  EXPECT_THAT(ids, testing::ElementsAre("n", "a", "b1", "b2", "c"));
  // Sorting moves tasks but does not renumber them.
  EXPECT_EQ(tasks[2].index, 1024);

  // The order a plain stable sort gives, on lists already sorted, reversed and with many ties.
  const auto idsOf = [](const std::vector<TaskDo>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.id);
    return out;
  };
  // 7919 leaves 2 when divided by 13, so the ties case gives 0, 2, 4 and so on, wrapping within 13
  // values; among 500 tasks each index then occurs 38 or 39 times. The reversed case has to end
  // with t499 first, and the equal case has to keep the input order.
  for (const auto& [name, indexOf] : std::vector<std::pair<std::string, std::function<std::int64_t(int)>>>{
           {"sorted", [](int n) { return n * 1024; }},
           {"reversed", [](int n) { return -n; }},
           {"ties", [](int n) { return (n * 7919) % 13; }},
           {"all equal", [](int) { return 5; }}}) {
    SCOPED_TRACE(name);
    std::vector<TaskDo> list;
    for (int n = 0; n < 500; ++n) list.push_back(Vorna::Testing::makeTask("t" + std::to_string(n), "p", indexOf(n)));
    // Copied before either sort runs, so both start from the same order.
    auto expected = list;
    std::ranges::stable_sort(expected, {}, &TaskDo::index);
    TaskDatabase::sortTasksByIndex(list);
    EXPECT_EQ(idsOf(list), idsOf(expected));
    // Comparing whole tasks also catches a sort that mixes up other fields while the ids come out
    // right.
    EXPECT_EQ(list, expected);
  }
}

}  // namespace
