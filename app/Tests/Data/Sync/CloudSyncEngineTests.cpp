// The live sync engine against the local fake of the cloud platform: two computers of one account,
// each with its own store, cloud database and engine, where what one does to a task reaches the
// other; the data checks' queries and the local-changes upload with the gate open. The in-memory
// shared collections are the process's, so both computers publish into the same ones: these tests
// judge a computer by its own store.

#include "app/Sources/Data/Firebase/CloudSyncStatus.hpp"
#include "app/Sources/Data/Firebase/CloudSyncStatusKeys.hpp"
#include "app/Tests/Data/Sync/CloudSyncFixture.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <set>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Firebase/Authentication/AccountDataTeardown.hpp"
#include "app/Sources/Data/Firebase/Authentication/AuthStateManager.hpp"
#include "app/Sources/Data/Firebase/Authentication/CloudDataOwnerKey.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagsFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UnsentRecords.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimits.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/TaskChange.hpp"
#include "app/Sources/Data/Sync/AppOpenMaintenanceCoordinator.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "platform/Concurrency/Waiter.hpp"

namespace Vorna::CloudTesting {
namespace {

TEST_F(CloudSyncEngineTest, ATaskMadeEditedCompletedAndDeletedOnOneComputerFollowsOnTheOther) {
  // Launch on both: the full sync loads, pulls, checks and attaches the listeners.
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  ASSERT_FALSE(logged(logs, "Error fetching data for checks"));

  const auto deskTasks = tasks(desk);
  on(desk, [&] { return deskTasks.addTask("T1", inboxTask("T1", "Water the plants"), "inbox", std::nullopt, false); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Water the plants"; }));

  auto edited = *run(desk.store->fetchTask("T1"));
  edited.title = "Water the plants twice";
  edited.notes = "the fern first";
  on(desk, [&] { return deskTasks.updateTask(edited, Platform::Dependency<Platform::DateKey>{}()()); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) {
    return task.title == "Water the plants twice" && task.notes == "the fern first";
  }));

  on(desk, [&] { return deskTasks.setCompletion("T1"); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.done && task.completionDate; }));

  // Deleted once, it waits among the deleted; deleted there, it is gone for good.
  on(desk, [&] { return deskTasks.deleteTask("T1"); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.projectID == TaskListID::deleted; }));
  on(desk, [&] { return deskTasks.deleteTask("T1"); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", {}));
  EXPECT_FALSE(documents.document(DocPath("tasks", "T1")));

  // The way back works as well, and the data checks still hold on both after all of it.
  const auto laptopTasks = tasks(laptop);
  on(laptop, [&] { return laptopTasks.addTask("T2", inboxTask("T2", "Call the plumber"), "inbox", std::nullopt, false); });
  flush(laptop);
  EXPECT_TRUE(stores(desk, "T2", [](const ZelCore::TaskDo& task) { return task.title == "Call the plumber"; }));
  on(desk, [this] { return desk.sync->runDataChecks(); });
  on(laptop, [this] { return laptop.sync->runDataChecks(); });
  EXPECT_FALSE(logged(logs, "Error fetching data for checks"));
  EXPECT_TRUE(run(desk.store->fetchTask("T2")));
  // No listener was handed another collection's document (the profile the completion counted).
  EXPECT_FALSE(logged(logs, "Failed to decode Firestore task listener change"));
  EXPECT_FALSE(run(laptop.store->fetchTask("T1")));
}

// What each user edit costs: one commit of the task and no query of the cloud (whether the cloud
// holds the task is this computer's own knowledge of it), however often the user edits.
TEST_F(CloudSyncEngineTest, EachEditOfATaskMakesOneCommitAndNoQuery) {
  using Method = Platform::CloudTest::CloudTestDatabase::Method;
  on(desk, [this] { return desk.sync->performSync(); });
  const auto deskTasks = tasks(desk);
  const auto now = [] { return Platform::Dependency<Platform::DateKey>{}()(); };
  // A completion also counts the day's completed tasks, a record of its own, which goes in a
  // commit of its own or, when the queue takes both writes at once, in the task's.
  const struct {
    const char* name;
    std::function<void()> edit;
    int commits = 1;
    int mostCommits = 1;
  } edits[] = {
      {"add", [&] { on(desk, [&] { return deskTasks.addTask("T1", inboxTask("T1", "W"), "inbox", std::nullopt, false); }); }},
      {"first keystroke", [&] {
         auto task = *run(desk.store->fetchTask("T1"));
         task.title = "Wa";
         on(desk, [&] { return deskTasks.updateTask(task, now()); });
       }},
      {"second keystroke", [&] {
         auto task = *run(desk.store->fetchTask("T1"));
         task.title = "Water";
         on(desk, [&] { return deskTasks.updateTask(task, now()); });
       }},
      {"notes", [&] {
         auto task = *run(desk.store->fetchTask("T1"));
         task.notes = "the fern first";
         on(desk, [&] { return deskTasks.updateTask(task, now()); });
       }},
      {"complete", [&] { on(desk, [&] { return deskTasks.setCompletion("T1"); }); }, 1, 2},
      {"delete", [&] { on(desk, [&] { return deskTasks.deleteTask("T1"); }); }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    flush(desk);
    settle(*desk.database);
    documents.resetCalls();
    e.edit();
    flush(desk);
    settle(*desk.database);
    // The listener's echo of the commit is heard and applied before the counts are read.
    turnEventsUntil([] { return false; }, 1s);
    EXPECT_GE(documents.calls(Method::commit), e.commits);
    EXPECT_LE(documents.calls(Method::commit), e.mostCommits);
    EXPECT_EQ(documents.calls(Method::runQuery), 0);
    EXPECT_EQ(documents.calls(Method::batchGet), 0);
  }
  EXPECT_EQ(cloudTitle("T1"), "Water");
}

// The account of the fixture, whose recovery code, once the gate is armed, is given to the next
// caller only when the gate opens: an upload held between its save and its write.
struct HeldUploadAuthClient final : FirebaseAuthClient {
  std::shared_ptr<const FirebaseAuthClient> account = std::make_shared<SharedStateAuthClient>();
  mutable std::mutex mutex;
  mutable std::shared_ptr<Platform::Waiter> gate;
  mutable std::atomic<bool> holding = false;

  Platform::Async<std::optional<std::string>> currentUserID() const override { return account->currentUserID(); }
  Platform::Async<std::optional<std::string>> recoveryCode() const override {
    std::shared_ptr<Platform::Waiter> held;
    {
      const std::lock_guard lock(mutex);
      held = std::exchange(gate, nullptr);
    }
    if (held) {
      holding = true;
      co_await held->wait();
    }
    auto loading = account->recoveryCode();
    co_return co_await std::move(loading);
  }
  std::shared_ptr<Platform::Waiter> arm() const {
    const std::lock_guard lock(mutex);
    gate = std::make_shared<Platform::Waiter>();
    return gate;
  }
};

// A task made and typed at once (Ctrl+N): keystrokes saved while the task's first upload is in
// flight, one keystroke's upload overtaken by the next one's. The cloud and the other computer end
// with the last keystroke, and the task counts as changed here until the cloud has that copy.
TEST_F(CloudSyncEngineTest, ATaskTypedWhileItsUploadsAreOnTheWayReachesTheOtherComputerWhole) {
  const auto account = std::make_shared<HeldUploadAuthClient>();
  desk.values.set<FirebaseAuthClientKey>(account);
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  const auto deskTasks = tasks(desk);
  // Each keystroke's save runs on its own, as the editor's effects do.
  const auto type = [&](const char* title) {
    const Platform::DependencyScope scope(desk.values);
    TaskChange change;
    change.title = title;
    return Platform::spawn(deskTasks.modifyTask("T1", change, Platform::Dependency<Platform::DateKey>{}()()));
  };
  const auto typed = [&](const char* title) {
    auto saving = type(title);
    ASSERT_TRUE(turnEventsUntil([&] { return saving.isFinished(); }));
  };
  const auto stored = [&] { return *run(desk.store->fetchTask("T1")); };
  // The stored record's own mark (a task read from the store always has it set).
  const auto markedChanged = [&] {
    return run(desk.store->run([](Platform::ModelContext& context) {
      return context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == std::string("T1")))
          .front()
          .hadChanges;
    }));
  };

  documents.holdCommits(true);
  on(desk, [&] { return deskTasks.addTask("T1", inboxTask("T1", ""), "inbox", std::nullopt, true); });
  ASSERT_TRUE(turnEventsUntil([&] { return documents.heldCommits() > 0; }));
  typed("Second UI t");
  const auto gate = account->arm();
  auto overtaken = type("Second UI ta");
  ASSERT_TRUE(turnEventsUntil([&] { return account->holding.load(); }));
  typed("Second UI task");
  gate->wake();
  turnEventsUntil([&] { return overtaken.isFinished(); });
  EXPECT_TRUE(markedChanged());

  documents.holdCommits(false);
  flush(desk);
  EXPECT_EQ(cloudTitle("T1"), "Second UI task");
  EXPECT_EQ(documents.document(DocPath("tasks", "T1"))->at("updatedAt"),
            Platform::Cloud::Value(Platform::Cloud::Timestamp::fromDate(*stored().updatedAt)));
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Second UI task"; }));
  EXPECT_TRUE(turnEventsUntil([&] { return !markedChanged(); }));
}

// A start on a healthy cloud (the user's record and the service key in place) reads each collection
// once and logs nothing at error level; a start whose pull the cloud refuses says which kind of
// failure stopped it, in words the log keeps, and never a task's title.
TEST_F(CloudSyncEngineTest, AStartReadsEachCollectionOnceAndSaysWhatKindOfFailureStoppedIt) {
  auto record = UserInfo::blank();
  record.id = record.userID = uid;
  record.email = email;
  const auto deskTasks = tasks(desk);
  on(desk, [&] { return deskTasks.addTask("T1", inboxTask("T1", "Secret plans"), "inbox", std::nullopt, false); });
  flush(desk);
  documents.putDocument(DocPath("users", uid), UserInfoDocument::encode(record));
  {
    const Platform::DependencyScope scope(desk.values);
    KeychainHelper::saveRecoveryCode(recoveryCode, uid);
  }
  documents.putDocument(DocPath("apiKeys", "openAiKey"), Map{{"id", Platform::Cloud::Value(std::string("openAiKey"))},
                                                             {"key", Platform::Cloud::Value(std::string("sk-test"))}});
  documents.resetCalls();
  logs.clear();
  on(desk, [this] { return desk.sync->performSync(); });
  for (const auto& [collection, count] : documents.queryCallsByCollection()) {
    EXPECT_EQ(count, 1) << collection;
  }
  for (const auto& entry : logs.entries()) {
    EXPECT_LT(entry.level, Platform::LogLevel::error) << entry.category << ": " << entry.message;
  }

  logs.clear();
  documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::runQuery,
                     Platform::Cloud::CloudError::Code::permissionDenied, 100);
  on(desk, [this] { return desk.sync->performSync(); });
  documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::runQuery,
                     Platform::Cloud::CloudError::Code::permissionDenied, 0);
  bool named = false;
  for (const auto& entry : logs.entries()) {
    EXPECT_EQ(entry.message.find("Secret plans"), std::string::npos) << entry.message;
    if (entry.message.starts_with("Error syncing from Firestore")) {
      named = true;
      EXPECT_NE(entry.message.find("CloudError.permissionDenied"), std::string::npos) << entry.message;
    }
  }
  EXPECT_TRUE(named);
}

// An edit made while the cloud is away stays in the computer's queue: the fake holds its commit,
// then goes down and comes back (the held commit refused, nothing of it written). Once the fake
// takes writes again the queue reaches it, and the other computer hears the edit.
TEST_F(CloudSyncEngineTest, AnEditMadeWhileTheCloudIsAwayArrivesWhenItIsBack) {
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  const auto deskTasks = tasks(desk);
  on(desk, [&] { return deskTasks.addTask("T1", inboxTask("T1", "Before"), "inbox", std::nullopt, false); });
  flush(desk);
  ASSERT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Before"; }));

  documents.holdCommits(true);
  auto edited = *run(desk.store->fetchTask("T1"));
  edited.title = "After";
  on(desk, [&] { return deskTasks.updateTask(edited, Platform::Dependency<Platform::DateKey>{}()()); });
  EXPECT_TRUE(turnEventsUntil([&] { return documents.heldCommits() > 0; }));
  documents.restart();
  EXPECT_EQ(cloudTitle("T1"), "Before");
  EXPECT_EQ(run(laptop.store->fetchTask("T1"))->title, "Before");
  EXPECT_EQ(run(desk.store->fetchTask("T1"))->title, "After");

  documents.holdCommits(false);
  // The clients wait out their back-off on the test clock.
  EXPECT_TRUE(turnEventsUntil([&] {
    clock->advance(61s);
    return desk.database->pendingWriteCount() == 0;
  }));
  EXPECT_EQ(cloudTitle("T1"), "After");
  EXPECT_TRUE(turnEventsUntil([&] {
    clock->advance(61s);
    return run(laptop.store->fetchTask("T1"))->title == "After";
  }));
}

// With the gate open every kind's query goes to the cloud (another computer's documents of each
// kind decrypted and let go), each followed by its local records republished, to the task graph's
// repair pass at the end; a query the cloud refuses ends the checks there.
TEST_F(CloudSyncEngineTest, WithTheGateOpenTheDataChecksQueryEveryKindAndStopAtARefusal) {
  {
    const Platform::DependencyScope scope(laptop.values);
    run(AreaFirestoreClient::live()->uploadArea(ZelCore::Area("0000FF", "", "tray", "A1", 1, true, false, "Home")));
    run(ProjectFirestoreClient::live()->uploadProject(
        ZelCore::Project("A1", false, "FF0000", std::nullopt, "", "folder", "P1", 0, false, false, "", {}, "Plan")));
    run(ProjectSectionFirestoreClient::live()->uploadSection(
        ZelCore::ProjectSection("00FF00", false, "S1", 0, false, "P1", "Later")));
    run(TagsFirestoreClient::live()->uploadTag(ZelCore::UserTag("G1", "urgent", "FF00FF", Platform::Date(800'000'000))));
  }
  const auto laptopTasks = tasks(laptop);
  on(laptop, [&] { return laptopTasks.addTask("T1", inboxTask("T1", "Pack"), "inbox", std::nullopt, false); });
  flush(laptop);

  const ZelCore::Project sentinel("", false, "", std::nullopt, "", "", "kept", 0, false, false, "", {}, "Kept");
  const struct {
    const char* name;
    bool refused;
  } cases[] = {{"every query answers", false}, {"the first query is refused", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Shared{SharedKeys::allAreas}.set({});
    Platform::Shared{SharedKeys::allProjects}.set({sentinel});
    Platform::Shared{SharedKeys::allTags}.set({});
    Platform::Shared{SharedKeys::currentStreak}.set(Streak("sentinel", 99, 99, std::nullopt, 1));
    logs.clear();
    if (c.refused) documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::runQuery,
                                      Platform::Cloud::CloudError::Code::permissionDenied, 1);
    on(desk, [this] { return desk.sync->runDataChecks(); });
    EXPECT_EQ(logged(logs, "Error fetching data for checks"), c.refused);
    // The built-in area and project come back from the store; the sentinel only when nothing ran.
    EXPECT_EQ(Platform::Shared{SharedKeys::allAreas}.value().size(), c.refused ? 0u : 1u);
    EXPECT_EQ(Platform::Shared{SharedKeys::allProjects}.value().find("kept") != nullptr, c.refused);
    EXPECT_EQ(Platform::Shared{SharedKeys::currentStreak}.value().id == "sentinel", c.refused);
  }
}

// The local-changes upload runs the five store passes, then raises the cloud streak to the local
// counts where they are larger and uploads the stored days.
TEST_F(CloudSyncEngineTest, TheLocalChangesUploadPushesTheStreakAndTheDays) {
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  const auto yesterday = *calendar.dateByAdding(Platform::Calendar::Component::day, -1,
                                                calendar.startOfDay(Platform::Date::now()));
  run(desk.store->addStreak(Streak("local", 5, 7, yesterday, 1)));
  run(desk.store->addDailyProgress(DailyProgress("D1", yesterday, 4)));
  auto cloudStreak = StreakDocument::of(Streak("x", 3, 10, yesterday, 1), uid, Platform::Date(1));
  cloudStreak.encryptFields();
  documents.putDocument(DocPath("streaks", uid), cloudStreak.encode());

  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  EXPECT_TRUE(logged(logs, "Local changes synced to Firestore successfully."));
  const auto pushed = StreakDocument::decode(*documents.document(DocPath("streaks", uid))).streak();
  EXPECT_EQ(pushed.currentCount, 5);
  EXPECT_EQ(pushed.bestCount, 10);
  const auto day = documents.document(DocPath("dailyProgresses", "D1"));
  ASSERT_TRUE(day);
  EXPECT_EQ(day->at("tasksCompleted"), Platform::Cloud::Value(std::int64_t{4}));
}

// The records of one kind each that the rename tests below edit, and what the cloud's copy and the
// computer's store must name them.
struct Renamed {
  const char* collection;
  const char* id;
  std::string name;
};
struct RenameFixture {
  static ZelCore::Project project(const std::string& id, const std::string& title) {
    return ZelCore::Project("noArea", false, "FF0000", std::nullopt, "", "folder", id, 0, false, false, "", {},
                            title);
  }
  static ZelCore::Area area(const std::string& title) {
    return ZelCore::Area("0000FF", "", "tray", "A1", 1, true, false, title);
  }
  static ZelCore::ProjectSection section(const std::string& title) {
    return ZelCore::ProjectSection("FF0000", false, "S1", 0, false, "P1", title);
  }
  static ZelCore::UserTag tag(const std::string& name) {
    return ZelCore::UserTag("G1", name, "FF00FF", Platform::Date(800'000'000));
  }
  // Made, or renamed, through the program's own stores on that computer.
  static void write(CloudSyncEngineTest& test, Computer& computer, const std::string& suffix, bool made) {
    const auto data = [&] {
      const Platform::DependencyScope scope(computer.values);
      return DataManager::live();
    }();
    const auto name = [&](const char* base) { return std::string(base) + suffix; };
    if (made) {
      test.on(computer, [&] { return data.projectDB->addProject(project("P1", name("Plan"))); });
      test.on(computer, [&] { return data.areaDB->addArea(area(name("Home"))); });
      test.on(computer, [&] { return data.sectionDB->upsertSection(section(name("Doing"))); });
      test.on(computer, [&] { return data.tagDB->addTag(tag(name("red"))); });
      return;
    }
    test.on(computer, [&] { return data.projectDB->updateProject(project("P1", name("Plan"))); });
    test.on(computer, [&] { return data.areaDB->updateArea(area(name("Home"))); });
    test.on(computer, [&] { return data.sectionDB->updateSection(section(name("Doing"))); });
    test.on(computer, [&] { return data.tagDB->updateTag(tag(name("red"))); });
  }
  // The cloud's copy and the computer's store name each record so.
  static void expectHeld(CloudSyncEngineTest& test, Computer& computer, const std::vector<Renamed>& expected) {
    for (const auto& each : expected) {
      const std::string collection = each.collection;
      const char* key = collection == "tags" ? "name" : "title";
      const auto document = test.documents.document(DocPath(each.collection, each.id));
      ASSERT_TRUE(document && document->contains(key)) << collection;
      EXPECT_EQ(ZelCore::CryptoUtils::decryptString(*document->at(key).get<std::string>(), recoveryCode), each.name)
          << collection << " " << each.id << " in the cloud";
      std::optional<std::string> here;
      if (collection == "projects") here = test.run(computer.store->fetchProject(each.id))->title;
      if (collection == "areas") here = test.run(computer.store->fetchArea(each.id))->title;
      if (collection == "projectSections") here = test.run(computer.store->fetchSection(each.id))->title;
      if (collection == "tags") here = test.run(computer.store->fetchTag(each.id))->name;
      EXPECT_EQ(here, each.name) << collection << " " << each.id << " here";
    }
  }
  static std::vector<Renamed> four(const std::string& suffix) {
    return {{"projects", "P1", "Plan" + suffix},
            {"areas", "A1", "Home" + suffix},
            {"projectSections", "S1", "Doing" + suffix},
            {"tags", "G1", "red" + suffix}};
  }
};

// A commit the cloud applied but whose answer was lost is sent again by its computer, and by then
// the other computer may have renamed what it made: the copy sent again is the older one. Each
// computer that had heard the rename keeps it and sends it again, so the cloud ends with the
// rename too, for every kind without a task's own stamp. Before, the desk took the older copy
// and the rename was lost everywhere.
TEST_F(CloudSyncEngineTest, AWriteSentAgainAfterItsAnswerWasLostNeverUndoesALaterRenameMadeElsewhere) {
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  documents.loseNextCommitAnswers(1000);
  RenameFixture::write(*this, laptop, "", true);
  const auto inCloud = [this](const std::string& suffix) {
    return std::ranges::all_of(RenameFixture::four(suffix), [&](const Renamed& each) {
      const auto document = documents.document(DocPath(each.collection, each.id));
      const char* key = std::string(each.collection) == "tags" ? "name" : "title";
      return document && document->contains(key) &&
             ZelCore::CryptoUtils::decryptString(*document->at(key).get<std::string>(), recoveryCode) == each.name;
    });
  };
  // The laptop sends one commit at a time, each again after its back-off.
  ASSERT_TRUE(turnEventsUntil([&] {
    clock->advance(61s);
    return inCloud("");
  }));
  documents.loseNextCommitAnswers(0);
  // The desk hears the laptop's records and renames them while the laptop waits to send again.
  ASSERT_TRUE(turnEventsUntil(
      [&] { return run(desk.store->fetchTag("G1")).has_value() && run(desk.store->fetchSection("S1")).has_value(); }));
  on(desk, [this] { return desk.sync->performSync(); });
  RenameFixture::write(*this, desk, ", renamed on the desk", false);
  flush(desk);
  ASSERT_TRUE(inCloud(", renamed on the desk"));
  // The cloud has shown the desk its renames back: nothing is left to send there.
  on(desk, [this] { return desk.sync->performSync(); });
  ASSERT_TRUE(turnEventsUntil([&] {
    const auto& marks = desk.store->editMarks();
    return !marks.stamp("project", "P1") && !marks.stamp("area", "A1") && !marks.stamp("section", "S1") &&
           !marks.stamp("tag", "G1");
  }));

  EXPECT_TRUE(turnEventsUntil([&] {
    clock->advance(61s);
    return laptop.database->pendingWriteCount() == 0;
  }));
  for (int round = 0; round < 2; ++round) {
    for (Computer* each : {&desk, &laptop}) {
      on(*each, [each] { return each->sync->performSync(); });
      flush(*each);
    }
  }
  EXPECT_TRUE(turnEventsUntil([&] {
    return desk.database->heardVersion() >= documents.version() && laptop.database->heardVersion() >= documents.version();
  }));
  RenameFixture::expectHeld(*this, desk, RenameFixture::four(", renamed on the desk"));
  RenameFixture::expectHeld(*this, laptop, RenameFixture::four(", renamed on the desk"));
}

// Switching cloud sync on pulls first: copies that went stale while sync was off never overwrite
// the other computer's newer edits, and what changed here since (a task newer than the cloud's
// copy, a record the cloud lacks) is sent.
TEST_F(CloudSyncEngineTest, SwitchingSyncOnSendsOnlyWhatTheCloudLacksOrWhatIsNewerHere) {
  const auto at = [base = Platform::Dependency<Platform::DateKey>{}()()](double seconds) {
    return base.addingTimeInterval(seconds);
  };
  const auto stamped = [&](const std::string& id, const std::string& title, double seconds) {
    auto task = inboxTask(id, title);
    task.updatedAt = at(seconds);
    return task;
  };
  // What both held at the last sync, then the laptop's edits while the desk's sync was off.
  const auto project = [](const std::string& title) {
    return ZelCore::Project("noArea", false, "FF0000", std::nullopt, "", "folder", "P1", 0, false, false, "", {},
                            title);
  };
  run(desk.store->addProject(project("Plan")));
  run(desk.store->addTask(stamped("T1", "Stale here", 1)));
  run(desk.store->addTask(stamped("T2", "Edited here", 30)));
  run(desk.store->addTask(stamped("T3", "Made here", 31)));
  {
    const Platform::DependencyScope scope(laptop.values);
    run(ProjectFirestoreClient::live()->uploadProject(project("Plan, edited on the laptop")));
    const auto client = Platform::Dependency<FirestoreClientKey>{}()->taskClient;
    run(client->uploadTask(stamped("T1", "Edited on the laptop", 20)));
    run(client->uploadTask(stamped("T2", "Stale in the cloud", 1)));
  }
  flush(laptop);

  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  const auto cloudProject = documents.document(DocPath("projects", "P1"));
  ASSERT_TRUE(cloudProject);
  EXPECT_EQ(ZelCore::CryptoUtils::decryptString(*cloudProject->at("title").get<std::string>(), recoveryCode),
            "Plan, edited on the laptop");
  EXPECT_EQ(run(desk.store->fetchProject("P1"))->title, "Plan, edited on the laptop");
  EXPECT_EQ(cloudTitle("T1"), "Edited on the laptop");
  EXPECT_EQ(run(desk.store->fetchTask("T1"))->title, "Edited on the laptop");
  EXPECT_EQ(cloudTitle("T2"), "Edited here");
  EXPECT_EQ(cloudTitle("T3"), "Made here");
}

// The area limit is for what the user adds on this computer: another computer's areas arrive
// through the pull and the listener whatever this one already holds, and only an add here is
// refused once the count is past it.
TEST_F(CloudSyncEngineTest, AtTheAreaLimitTheOtherComputersAreasStillArriveAndOnlyAnAddHereIsRefused) {
  const auto area = [](const std::string& id) { return ZelCore::Area("0000FF", "", "tray", id, 1, true, false, id); };
  const auto areasOf = [this](Computer& computer) {
    const Platform::DependencyScope scope(computer.values);
    const auto stores = DataManager::live();
    return on(computer, [&] { return stores.areaDB->fetchAllAreas(); });
  };
  const auto add = [this](Computer& computer, const ZelCore::Area& made) {
    const Platform::DependencyScope scope(computer.values);
    const auto stores = DataManager::live();
    on(computer, [&] { return stores.areaDB->addArea(made); });
  };
  for (int i = 0; i < WorkspaceLimits::maxAreasPerUser; ++i) add(desk, area("D" + std::to_string(i)));
  add(laptop, area("L0"));
  flush(desk);
  flush(laptop);

  // The pull of the desk's launch, then the laptop's next area heard by the desk's listener.
  on(desk, [this] { return desk.sync->performSync(); });
  add(laptop, area("L1"));
  flush(laptop);
  EXPECT_TRUE(turnEventsUntil([&] { return areasOf(desk).find("L1") != nullptr; }));
  on(laptop, [this] { return laptop.sync->performSync(); });
  for (Computer* computer : {&desk, &laptop}) {
    const auto held = areasOf(*computer);
    EXPECT_TRUE(held.find("L0") && held.find("L1") && held.find("D24")) << (computer == &desk ? "desk" : "laptop");
    EXPECT_EQ(static_cast<std::int64_t>(held.size()), WorkspaceLimits::maxAreasPerUser + 3) << "with the built-in area";
  }
  EXPECT_THAT([&] { add(desk, area("D25")); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("You can create up to 25 areas.")));
  EXPECT_EQ(areasOf(desk).find("D25"), nullptr);
}

// Renames made here while sync was off are sent when it is switched on instead of taking the
// cloud's older names, for every kind without a task's own stamp; a project the laptop renamed
// after this computer did keeps the laptop's name here as well.
TEST_F(CloudSyncEngineTest, RenamesMadeWhileSyncWasOffAreSentUnlessRenamedLaterElsewhere) {
  RenameFixture::write(*this, desk, "", true);
  const auto desks = [this] {
    const Platform::DependencyScope scope(desk.values);
    return DataManager::live();
  }();
  on(desk, [&] { return desks.projectDB->addProject(RenameFixture::project("P2", "Trip")); });
  flush(desk);

  setCloudSync(false);
  on(desk, [&] { return desks.projectDB->updateProject(RenameFixture::project("P2", "Trip, renamed here")); });
  RenameFixture::write(*this, desk, ", renamed here", false);
  setCloudSync(true);
  {
    const Platform::DependencyScope scope(laptop.values);
    run(ProjectFirestoreClient::live()->uploadProject(RenameFixture::project("P2", "Trip, renamed on the laptop")));
  }
  flush(laptop);

  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  auto expected = RenameFixture::four(", renamed here");
  expected.push_back({"projects", "P2", "Trip, renamed on the laptop"});
  RenameFixture::expectHeld(*this, desk, expected);
}

// A rename made here after this computer heard a copy from a computer whose clock runs hours ahead
// is the later edit, for every kind without a task's own stamp, and so is a deletion: made while
// sync was off, they are sent when sync is switched on instead of taking the copy's later
// wall-clock name or bringing the record back, and the other computer takes them too.
TEST_F(CloudSyncEngineTest, EditsMadeAfterACopyFromAComputerWhoseClockIsAheadWin) {
  const auto desks = stores(desk);
  const auto laptops = stores(laptop);
  const auto spare = [](const std::string& name) {
    return ZelCore::UserTag("G2", name, "FF00FF", Platform::Date(800'000'000));
  };
  RenameFixture::write(*this, desk, "", true);
  on(desk, [&] { return desks.tagDB->addTag(spare("blue")); });
  flush(desk);
  laptop.values.set<Platform::DateKey>(Platform::DateGenerator(
      [base = values.get<Platform::DateKey>()] { return base().addingTimeInterval(10 * 3600.0); }));
  on(laptop, [this] { return laptop.sync->performSync(); });
  RenameFixture::write(*this, laptop, ", renamed on the laptop", false);
  on(laptop, [&] { return laptops.tagDB->updateTag(spare("blue, renamed on the laptop")); });
  flush(laptop);
  on(desk, [this] { return desk.sync->performSync(); });
  RenameFixture::expectHeld(*this, desk, RenameFixture::four(", renamed on the laptop"));

  setCloudSync(false);
  RenameFixture::write(*this, desk, ", renamed here", false);
  on(desk, [&] { return desks.tagDB->deleteTag("G2"); });
  setCloudSync(true);
  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  RenameFixture::expectHeld(*this, desk, RenameFixture::four(", renamed here"));
  EXPECT_FALSE(run(desk.store->fetchTag("G2")));
  EXPECT_FALSE(documents.document(DocPath("tags", "G2")));
  on(laptop, [this] { return laptop.sync->performSync(); });
  RenameFixture::expectHeld(*this, laptop, RenameFixture::four(", renamed here"));
  EXPECT_FALSE(run(laptop.store->fetchTag("G2")));
}

// A task deleted for good after this computer heard a copy stamped by a computer whose clock runs
// ahead stays deleted: the deletion is stamped after that copy. Before, the deletion kept this
// clock's time, earlier than the copy's, so the laptop's copy counted as edited after it and came
// back everywhere.
TEST_F(CloudSyncEngineTest, ATaskDeletedForGoodAfterACopyFromAComputerWhoseClockIsAheadStaysDeleted) {
  const auto desks = stores(desk);
  const auto laptops = stores(laptop);
  RenameFixture::write(*this, desk, "", true);
  on(desk, [&] { return desks.taskDB->addTask("T1", inboxTask("T1", "Water the plants"), "inbox", std::nullopt, false); });
  flush(desk);
  laptop.values.set<Platform::DateKey>(Platform::DateGenerator(
      [base = values.get<Platform::DateKey>()] { return base().addingTimeInterval(10 * 3600.0); }));
  on(laptop, [this] { return laptop.sync->performSync(); });
  auto edited = run(laptop.store->fetchTask("T1"));
  ASSERT_TRUE(edited);
  edited->title = "Water the plants, on the laptop";
  on(laptop, [&] { return laptops.taskDB->updateTask(*edited, laptop.values.get<Platform::DateKey>()()); });
  flush(laptop);
  on(desk, [this] { return desk.sync->performSync(); });
  ASSERT_EQ(run(desk.store->fetchTask("T1"))->title, "Water the plants, on the laptop");

  on(desk, [&] { return desks.taskDB->deleteTask("T1"); });  // into the trash
  flush(desk);
  on(desk, [&] { return desks.taskDB->deleteTask("T1"); });  // for good
  flush(desk);
  on(laptop, [this] { return laptop.sync->performSync(); });
  flush(laptop);
  on(desk, [this] { return desk.sync->performSync(); });
  EXPECT_FALSE(documents.document(DocPath("tasks", "T1")));
  EXPECT_FALSE(run(desk.store->fetchTask("T1")));
  EXPECT_FALSE(run(laptop.store->fetchTask("T1")));
}

// Deletions made here while sync was off are sent when it is switched on instead of the pull
// bringing the cloud's copies back: a task deleted for good and a tag.
TEST_F(CloudSyncEngineTest, DeletionsMadeWhileSyncWasOffStayDeleted) {
  RenameFixture::write(*this, desk, "", true);
  const auto desks = [this] {
    const Platform::DependencyScope scope(desk.values);
    return DataManager::live();
  }();
  on(desk, [&] { return desks.taskDB->addTask("T1", inboxTask("T1", "Water the plants"), "inbox", std::nullopt, false); });
  on(desk, [&] { return desks.taskDB->deleteTask("T1"); });
  flush(desk);
  ASSERT_TRUE(documents.document(DocPath("tasks", "T1")));

  setCloudSync(false);
  on(desk, [&] { return desks.taskDB->deleteTask("T1"); });
  on(desk, [&] { return desks.tagDB->deleteTag("G1"); });
  ASSERT_FALSE(run(desk.store->fetchTask("T1")));
  setCloudSync(true);
  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  EXPECT_FALSE(run(desk.store->fetchTask("T1")));
  EXPECT_FALSE(run(desk.store->fetchTag("G1")));
  EXPECT_FALSE(documents.document(DocPath("tasks", "T1")));
  EXPECT_FALSE(documents.document(DocPath("tags", "G1")));
}

// A deletion that reached the cloud is weighed against the edits another computer made while it
// had not heard of it (sync was off there): a record edited there before the deletion goes there
// too, one edited after it comes back everywhere with that edit; tasks deleted for good and tags.
// Whether or not that computer's copy of the cloud saw the record go (a new one, after a restart
// that lost it, never did): with it the later edit was lost, without it the earlier one came back.
struct DeletionElsewhere : CloudSyncEngineTest, ::testing::WithParamInterface<bool> {
  // The laptop's cloud client opened on a new folder: what its copy of the cloud held is gone.
  void reopenLaptopsCloudOnANewFolder() {
    {
      const Platform::DependencyScope scope(laptop.values);
      Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
    }
    laptop.database->terminate();
    laptop.database = openDatabase("laptop-again");
    laptop.values = valuesFor(laptop.database);
    laptop.values.set<SwiftDataKey>(laptop.store);
    const Platform::DependencyScope scope(laptop.values);
    laptop.values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient::live()));
  }
};

TEST_P(DeletionElsewhere, TakesTheRecordsEditedBeforeItAndKeepsThoseEditedAfter) {
  const auto stores = [](Computer& computer) {
    const Platform::DependencyScope scope(computer.values);
    return DataManager::live();
  };
  const auto desks = stores(desk);
  const auto laptops = stores(laptop);
  for (const char* id : {"T1", "T2"}) {
    on(desk, [&] { return desks.taskDB->addTask(id, inboxTask(id, "Water the plants"), "inbox", std::nullopt, false); });
    on(desk, [&] { return desks.taskDB->deleteTask(id); });
  }
  for (const char* id : {"G1", "G2"}) {
    on(desk, [&] { return desks.tagDB->addTag(ZelCore::UserTag(id, "red", "FF00FF", Platform::Date(800'000'000))); });
  }
  flush(desk);
  on(laptop, [this] { return laptop.sync->performSync(); });
  ASSERT_TRUE(run(laptop.store->fetchTask("T2")));
  ASSERT_TRUE(run(laptop.store->fetchTag("G2")));

  const auto editOnTheLaptop = [&](const char* task, const char* tag, const std::string& text) {
    auto edited = *run(laptop.store->fetchTask(task));
    edited.title = text;
    on(laptop, [&] { return laptops.taskDB->updateTask(edited, Platform::Dependency<Platform::DateKey>{}()()); });
    auto renamed = *run(laptop.store->fetchTag(tag));
    renamed.name = text;
    on(laptop, [&] { return laptops.tagDB->updateTag(renamed); });
  };
  setCloudSync(false);
  editOnTheLaptop("T1", "G1", "before");
  for (const char* id : {"T1", "T2"}) on(desk, [&] { return desks.taskDB->deleteTask(id); });
  for (const char* id : {"G1", "G2"}) on(desk, [&] { return desks.tagDB->deleteTag(id); });
  editOnTheLaptop("T2", "G2", "after");
  if (GetParam()) reopenLaptopsCloudOnANewFolder();
  setCloudSync(true);
  for (Computer* computer : {&desk, &laptop, &desk}) {
    on(*computer, [computer] { return computer->sync->syncLocalChanges(); });
    flush(*computer);
  }

  EXPECT_FALSE(documents.document(DocPath("tasks", "T1")));
  EXPECT_FALSE(documents.document(DocPath("tags", "G1")));
  EXPECT_EQ(cloudTitle("T2"), "after");
  ASSERT_TRUE(documents.document(DocPath("tags", "G2")));
  for (Computer* computer : {&desk, &laptop}) {
    EXPECT_FALSE(run(computer->store->fetchTask("T1")));
    EXPECT_FALSE(run(computer->store->fetchTag("G1")));
    const auto task = run(computer->store->fetchTask("T2"));
    EXPECT_EQ(task ? task->title : "", "after");
    const auto tag = run(computer->store->fetchTag("G2"));
    EXPECT_EQ(tag ? tag->name : "", "after");
  }
}

INSTANTIATE_TEST_SUITE_P(CloudSyncEngineTest, DeletionElsewhere, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithANewCopyOfTheCloud") : std::string("WithItsCopyOfTheCloud");
                         });

// A deletion held back on its way (its commit refused, sent again later) reaches the cloud after
// an edit the laptop made later and removes that edit's document: the laptop, hearing the removal,
// keeps its later copy, and its next sync brings the task back everywhere. So it does when the
// cloud cannot be asked when the deletion was made as the removal arrives (the next sync weighs it
// then); before, the removal went and the later edit was lost everywhere.
struct DeletionAfterALaterEdit : CloudSyncEngineTest, ::testing::WithParamInterface<bool> {};

TEST_P(DeletionAfterALaterEdit, LeavesThatEdit) {
  const bool lookupFails = GetParam();
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  const auto deskTasks = tasks(desk);
  const auto laptopTasks = tasks(laptop);
  on(desk, [&] { return deskTasks.addTask("T1", inboxTask("T1", "Water the plants"), "inbox", std::nullopt, false); });
  on(desk, [&] { return deskTasks.deleteTask("T1"); });
  flush(desk);
  ASSERT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.projectID == TaskListID::deleted; }));

  documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::commit, Platform::Cloud::CloudError::Code::unavailable, 1);
  const int commits = documents.commitCalls();
  auto deleting = [&] {
    const Platform::DependencyScope scope(desk.values);
    return Platform::spawn(deskTasks.deleteTask("T1"));
  }();
  ASSERT_TRUE(turnEventsUntil([&] { return documents.commitCalls() > commits; }));
  auto edited = *run(laptop.store->fetchTask("T1"));
  edited.title = "Water the plants, edited after";
  on(laptop, [&] { return laptopTasks.updateTask(edited, Platform::Dependency<Platform::DateKey>{}()()); });
  flush(laptop);
  using Method = Platform::CloudTest::CloudTestDatabase::Method;
  if (lookupFails) documents.failNext(Method::runQuery, Platform::Cloud::CloudError::Code::unavailable, 1000);
  ASSERT_TRUE(turnEventsUntil([&] {
    clock->advance(1s);
    return deleting.isFinished();
  }));
  ASSERT_TRUE(turnEventsUntil([&] {
    clock->advance(1s);
    return desk.database->pendingWriteCount() == 0;
  }));
  ASSERT_FALSE(documents.document(DocPath("tasks", "T1")));
  ASSERT_TRUE(turnEventsUntil([&] { return laptop.database->heardVersion() >= documents.version(); }));
  laptop.database->drainDeliveries();
  turnEventsUntil([] { return false; }, 300ms);
  documents.failNext(Method::runQuery, Platform::Cloud::CloudError::Code::unavailable, 0);

  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Water the plants, edited after"; }));
  on(laptop, [this] { return laptop.sync->performSync(); });
  flush(laptop);
  EXPECT_EQ(cloudTitle("T1"), "Water the plants, edited after");
  EXPECT_TRUE(stores(desk, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Water the plants, edited after"; }));
}

INSTANTIATE_TEST_SUITE_P(CloudSyncEngineTest, DeletionAfterALaterEdit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WhenItsTimeCannotBeRead") : std::string("WhenItsTimeIsRead");
                         });

// The mirror of the case above: an edit held back on its way (its commit refused, sent again
// later) reaches the cloud after a deletion for good made later elsewhere and puts the record's
// document back. The deleting computer, hearing the older copy, keeps the deletion and takes the
// copy out of the cloud again, so the record ends deleted everywhere. Before, the desk applied the
// copy it heard (its mark of the deletion had gone once the cloud took it), and the task and the
// tag were back on both computers and in the cloud.
TEST_F(CloudSyncEngineTest, AnEditThatReachesTheCloudAfterALaterDeletionDoesNotBringTheRecordBack) {
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  const auto desks = stores(desk);
  const auto laptops = stores(laptop);
  on(desk, [&] { return desks.taskDB->addTask("T1", inboxTask("T1", "Water the plants"), "inbox", std::nullopt, false); });
  on(desk, [&] { return desks.taskDB->deleteTask("T1"); });
  on(desk, [&] { return desks.tagDB->addTag(ZelCore::UserTag("G1", "red", "FF00FF", Platform::Date(800'000'000))); });
  flush(desk);
  ASSERT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.projectID == TaskListID::deleted; }));
  ASSERT_TRUE(turnEventsUntil([&] { return run(laptop.store->fetchTag("G1")).has_value(); }));

  using Method = Platform::CloudTest::CloudTestDatabase::Method;
  documents.failNext(Method::commit, Platform::Cloud::CloudError::Code::unavailable, 1);
  const int commits = documents.commitCalls();
  auto edited = *run(laptop.store->fetchTask("T1"));
  edited.title = "Water the plants, edited before";
  on(laptop, [&] { return laptops.taskDB->updateTask(edited, Platform::Dependency<Platform::DateKey>{}()()); });
  auto renamed = *run(laptop.store->fetchTag("G1"));
  renamed.name = "edited before";
  on(laptop, [&] { return laptops.tagDB->updateTag(renamed); });
  ASSERT_TRUE(turnEventsUntil([&] { return documents.commitCalls() > commits; }));
  // The laptop waits out its back-off on the test clock, which stands still meanwhile.
  on(desk, [&] { return desks.taskDB->deleteTask("T1"); });
  on(desk, [&] { return desks.tagDB->deleteTag("G1"); });
  flush(desk);
  ASSERT_FALSE(documents.document(DocPath("tasks", "T1")));
  ASSERT_FALSE(documents.document(DocPath("tags", "G1")));
  ASSERT_TRUE(turnEventsUntil([&] {
    clock->advance(1s);
    return laptop.database->pendingWriteCount() == 0;
  }));
  ASSERT_TRUE(turnEventsUntil([&] { return desk.database->heardVersion() >= documents.version(); }));
  desk.database->drainDeliveries();
  turnEventsUntil([] { return false; }, 300ms);
  for (Computer* computer : {&desk, &laptop, &desk, &laptop}) {
    on(*computer, [computer] { return computer->sync->performSync(); });
    flush(*computer);
  }

  EXPECT_FALSE(documents.document(DocPath("tasks", "T1")));
  EXPECT_FALSE(documents.document(DocPath("tags", "G1")));
  for (Computer* computer : {&desk, &laptop}) {
    EXPECT_TRUE(stores(*computer, "T1", {}));
    EXPECT_TRUE(turnEventsUntil([&] { return !run(computer->store->fetchTag("G1")).has_value(); }));
  }
}

// A task in the completed or deleted list that the data checks mend (here a completion without its
// date, as another client may write it) is mended on this computer only: its stamp stays and
// nothing is sent. Before, the mend was saved as a new edit stamped with this computer's clock and
// uploaded, so on a computer whose clock runs ahead it beat every edit made elsewhere since.
TEST_F(CloudSyncEngineTest, AMendOfTheDataChecksInTheCompletedListIsNoEditOfTheUsers) {
  on(desk, [this] { return desk.sync->performSync(); });
  auto completed = inboxTask("T1", "Water the plants");
  completed.done = true;
  completed.projectID = TaskListID::completed;
  completed.sectionID = TaskListID::completed;
  completed.beforeDoneProjectID = TaskListID::inbox;
  completed.beforeDoneSectionID = TaskListID::inbox;
  completed.completionDate.reset();
  completed.updatedAt = Platform::Date(800'000'000);
  {
    const Platform::DependencyScope scope(laptop.values);
    run(Platform::Dependency<FirestoreClientKey>{}()->taskClient->uploadTask(completed));
  }
  flush(laptop);
  on(desk, [this] { return desk.sync->performSync(); });
  flush(desk);
  const auto here = run(desk.store->fetchTask("T1"));
  ASSERT_TRUE(here);
  EXPECT_TRUE(here->completionDate.has_value());
  EXPECT_EQ(here->updatedAt, Platform::Date(800'000'000));
  EXPECT_EQ(TaskDocument::decode(*documents.document(DocPath("tasks", "T1"))).updatedAt, Platform::Date(800'000'000));
}

// Renumbering a crowded list sends only the new indexes: an edit made on another computer while
// this one was closed keeps its title in the cloud, and the cloud takes the new order.
TEST_F(CloudSyncEngineTest, RenumberingSendsOnlyTheIndexesAndKeepsEditsMadeElsewhere) {
  const auto project = [](const std::string& id, std::int64_t index, const std::string& title) {
    return ZelCore::Project("A1", false, "FF0000", std::nullopt, "", "folder", id, index, false, false, "", {},
                            title);
  };
  auto task = [](const std::string& id, std::int64_t index, const std::string& title, double stamp) {
    auto made = inboxTask(id, title);
    made.index = index;
    made.updatedAt = Platform::Date(stamp);
    return made;
  };
  run(desk.store->addProject(project("P1", 3, "Plan")));
  run(desk.store->addProject(project("P2", 3, "Trip")));
  run(desk.store->addTask(task("T1", 1, "Pack", 800'000'000)));
  run(desk.store->addTask(task("T2", 1, "Book", 800'000'000)));
  // Two areas the list renumbers whenever it is read.
  const auto area = [](const std::string& id, const std::string& title) {
    return ZelCore::Area("0000FF", "", "tray", id, 3, true, false, title);
  };
  run(desk.store->addArea(area("A1", "Home")));
  run(desk.store->addArea(area("A2", "Work")));
  {
    const Platform::DependencyScope scope(laptop.values);
    run(ProjectFirestoreClient::live()->uploadProject(project("P1", 3, "Plan, edited on the laptop")));
    run(ProjectFirestoreClient::live()->uploadProject(project("P2", 3, "Trip")));
    run(AreaFirestoreClient::live()->uploadArea(area("A1", "Home, edited on the laptop")));
    run(AreaFirestoreClient::live()->uploadArea(area("A2", "Work")));
    const auto client = Platform::Dependency<FirestoreClientKey>{}()->taskClient;
    run(client->uploadTask(task("T1", 1, "Pack, edited on the laptop", 800'000'100)));
    run(client->uploadTask(task("T2", 1, "Book", 800'000'000)));
  }
  flush(laptop);

  {
    const Platform::DependencyScope scope(desk.values);
    const auto data = DataManager::live();
    on(desk, [&] { return data.projectDB->reorderProjectsInArea("A1"); });
    on(desk, [&] { return data.taskDB->reorderTasks(std::string(TaskListID::inbox)); });
    on(desk, [&] { return data.areaDB->fetchAllAreas(); });
  }
  flush(desk);
  const auto cloudProject = documents.document(DocPath("projects", "P1"));
  ASSERT_TRUE(cloudProject);
  EXPECT_EQ(ZelCore::CryptoUtils::decryptString(*cloudProject->at("title").get<std::string>(), recoveryCode),
            "Plan, edited on the laptop");
  const auto indexes = [&](const char* collection, std::initializer_list<const char*> ids) {
    std::set<std::int64_t> found;
    for (const char* id : ids) found.insert(*documents.document(DocPath(collection, id))->at("index").get<std::int64_t>());
    return found;
  };
  EXPECT_EQ(indexes("projects", {"P1", "P2"}), (std::set<std::int64_t>{0, 1}));
  EXPECT_EQ(ZelCore::CryptoUtils::decryptString(*documents.document(DocPath("areas", "A1"))->at("title").get<std::string>(),
                                                recoveryCode),
            "Home, edited on the laptop");
  EXPECT_EQ(indexes("areas", {"A1", "A2"}), (std::set<std::int64_t>{1, 2}));
  EXPECT_EQ(indexes("tasks", {"T1", "T2"}), (std::set<std::int64_t>{0, 1024}));
  EXPECT_EQ(cloudTitle("T1"), "Pack, edited on the laptop");
  EXPECT_EQ(documents.document(DocPath("tasks", "T1"))->at("updatedAt"),
            Platform::Cloud::Value(Platform::Cloud::Timestamp::fromDate(Platform::Date(800'000'100))));
}

// The launch renumbers crowded lists only after its pull: a reorder made on the laptop while the
// desk was closed (the tasks and the projects the desk holds crowded) stays in the cloud and
// reaches the desk, instead of the desk's stale order going out first.
TEST_F(CloudSyncEngineTest, TheLaunchRenumbersAfterItsPullAndKeepsAReorderMadeElsewhere) {
  struct NoNudges final : EventNudgeScheduler {
    Platform::Async<void> refreshNudges() const override { co_return; }
  };
  desk.values.set<EventNudgeSchedulerKey>(std::make_shared<NoNudges>());
  const auto project = [](const std::string& id, std::int64_t index) {
    return ZelCore::Project("A1", false, "FF0000", std::nullopt, "", "folder", id, index, false, false, "", {}, id);
  };
  const auto task = [](const std::string& id, std::int64_t index, double stamp) {
    auto made = inboxTask(id, id);
    made.index = index;
    made.updatedAt = Platform::Date(stamp);
    return made;
  };
  const ZelCore::Area area("0000FF", "", "tray", "A1", 1, true, false, "Home");
  run(desk.store->addArea(area));
  run(desk.store->addProject(project("P1", 3)));
  run(desk.store->addProject(project("P2", 4)));
  run(desk.store->addTask(task("T1", 1, 800'000'000)));
  run(desk.store->addTask(task("T2", 2, 800'000'000)));
  {
    // The laptop put the second of each first.
    const Platform::DependencyScope scope(laptop.values);
    run(AreaFirestoreClient::live()->uploadArea(area));
    run(ProjectFirestoreClient::live()->uploadProject(project("P1", 1)));
    run(ProjectFirestoreClient::live()->uploadProject(project("P2", 0)));
    const auto client = Platform::Dependency<FirestoreClientKey>{}()->taskClient;
    run(client->uploadTask(task("T1", 2048, 800'000'100)));
    run(client->uploadTask(task("T2", 0, 800'000'100)));
  }
  flush(laptop);

  // The window's upkeep is asked for as the content appears, beside the launch's sync.
  AppOpenMaintenanceCoordinator upkeep;
  auto opening = [&] {
    const Platform::DependencyScope scope(desk.values);
    return Platform::spawn(upkeep.runOnAppOpen(DataManager::live(), Platform::Dependency<Platform::DateKey>{}()()));
  }();
  on(desk, [this] { return desk.sync->performSync(); });
  ASSERT_TRUE(turnEventsUntil([&] { return opening.isFinished(); }));
  flush(desk);

  const auto cloudIndex = [&](const char* collection, const char* id) {
    return *documents.document(DocPath(collection, id))->at("index").get<std::int64_t>();
  };
  EXPECT_LT(cloudIndex("projects", "P2"), cloudIndex("projects", "P1"));
  EXPECT_LT(cloudIndex("tasks", "T2"), cloudIndex("tasks", "T1"));
  EXPECT_LT(run(desk.store->fetchProject("P2"))->index, run(desk.store->fetchProject("P1"))->index);
  EXPECT_LT(run(desk.store->fetchTask("T2"))->index, run(desk.store->fetchTask("T1"))->index);
}

// A task can reach a computer before its project or section does (that upload refused by a full
// disk, or still queued on the other computer). The data checks show it in the inbox or in its
// project's own list meanwhile, but only here: the cloud keeps where the user filed it, and once
// the project or section arrives the task is back in it on every computer.
TEST_F(CloudSyncEngineTest, ATaskThatArrivesBeforeItsProjectOrSectionIsRefiledOnlyHereUntilTheyCome) {
  const auto project = [](const std::string& id) {
    return ZelCore::Project("noArea", false, "FF0000", std::nullopt, "", "folder", id, 0, false, false, "", {}, id);
  };
  const auto section = [](const std::string& id, const std::string& projectID) {
    return ZelCore::ProjectSection("00FF00", false, id, 0, false, projectID, id);
  };
  const auto filedIn = [](const std::string& id, const std::string& projectID, const std::string& sectionID) {
    auto made = inboxTask(id, id);
    made.projectID = projectID;
    made.sectionID = sectionID;
    made.updatedAt = Platform::Date(800'000'000);
    return made;
  };
  const auto cloudFiling = [this](const std::string& id) {
    const auto task = TaskDocument::decode(*documents.document(DocPath("tasks", id)));
    return task.projectID + "/" + task.sectionID;
  };
  const auto filing = [this](Computer& computer, const std::string& id) {
    const auto task = run(computer.store->fetchTask(id));
    return task ? task->projectID + "/" + task->sectionID : std::string("none");
  };
  on(desk, [this] { return desk.sync->performSync(); });

  const struct {
    const char* name;
    std::string task, project, section;
    bool projectFirst;     // the project reaches the cloud with the task; the section comes later
    std::string meanwhile;  // where the desk shows the task until the rest arrives
  } cases[] = {{"the project comes later", "T1", "P1", "P1", false, "inbox/inbox"},
               {"the section comes later", "T2", "P2", "S2", true, "P2/P2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string filed = c.project + "/" + c.section;
    {
      const Platform::DependencyScope scope(laptop.values);
      if (c.projectFirst) run(ProjectFirestoreClient::live()->uploadProject(project(c.project)));
      run(Platform::Dependency<FirestoreClientKey>{}()->taskClient->uploadTask(filedIn(c.task, c.project, c.section)));
    }
    flush(laptop);

    on(desk, [this] { return desk.sync->performSync(); });
    EXPECT_EQ(filing(desk, c.task), c.meanwhile);
    EXPECT_EQ(cloudFiling(c.task), filed);
    EXPECT_EQ(TaskDocument::decode(*documents.document(DocPath("tasks", c.task))).updatedAt,
              Platform::Date(800'000'000));

    {
      const Platform::DependencyScope scope(laptop.values);
      if (!c.projectFirst) run(ProjectFirestoreClient::live()->uploadProject(project(c.project)));
      if (c.section != c.project) run(ProjectSectionFirestoreClient::live()->uploadSection(section(c.section, c.project)));
    }
    flush(laptop);
    on(desk, [this] { return desk.sync->performSync(); });
    flush(desk);
    EXPECT_EQ(filing(desk, c.task), filed);
    EXPECT_EQ(cloudFiling(c.task), filed);
  }
}

// An edit that stays on this computer (sync off: the save sends nothing) is counted as unsent
// until the cloud holds it, so a sign-out asks first; once sync is on again it is sent and the
// count is back to nothing.
TEST_F(CloudSyncEngineTest, AnEditMadeWhileSyncIsOffCountsAsUnsentUntilTheCloudHoldsIt) {
  on(desk, [this] { return desk.sync->performSync(); });
  const auto deskTasks = tasks(desk);
  const auto unsent = [this] { return on(desk, [] { return UnsentRecords::count(); }); };
  const auto marked = [this] { return desk.store->editMarks().stamp("task", "T1").has_value(); };
  on(desk, [&] { return deskTasks.addTask("T1", inboxTask("T1", "Water the plants"), "inbox", std::nullopt, false); });
  flush(desk);
  ASSERT_TRUE(turnEventsUntil([&] { return !marked(); }));
  EXPECT_EQ(unsent(), 0u);

  setCloudSync(false);
  auto edited = *run(desk.store->fetchTask("T1"));
  edited.title = "Water the plants twice";
  on(desk, [&] { return deskTasks.updateTask(edited, Platform::Dependency<Platform::DateKey>{}()()); });
  EXPECT_EQ(unsent(), 1u);
  EXPECT_EQ(desk.store->editMarks().stamp("task", "T1"), run(desk.store->fetchTask("T1"))->updatedAt);

  setCloudSync(true);
  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  EXPECT_EQ(cloudTitle("T1"), "Water the plants twice");
  EXPECT_TRUE(turnEventsUntil([&] { return !marked(); }));
  EXPECT_EQ(unsent(), 0u);
}

// The desk as the program runs it, for the account's sessions: the cloud platform made from the
// settings (its database in the data folder, following the identity client), the live account
// manager and auth client, the store file in the data folder, the live facade and engine, and a
// keyring of its own that outlives a relaunch. The data folder is the test's VORNA_HOME (the
// caches in it). The laptop, whose clients follow the account the desk shows, stays idle: what
// the account's other computers would see is judged by the fake's own documents.
struct AccountSessionSyncTest : CloudSyncEngineTest {
  static constexpr const char* graceEmail = "grace@example.com";
  static constexpr const char* gracePassword = "compiler-first";

  std::shared_ptr<Platform::InMemoryKeychain> keyring = std::make_shared<Platform::InMemoryKeychain>();
  std::shared_ptr<const CloudPlatform> platform;

  void SetUp() override {
    CloudSyncEngineTest::SetUp();
    launchDesk();
  }
  void TearDown() override {
    CloudSyncEngineTest::TearDown();
    platform.reset();
  }

  // A start of the program on the desk: the kept session is restored from the keyring (nothing
  // when it is locked) before the account manager listens.
  void launchDesk() {
    GoogleServiceInfo info;
    const auto settings = configuration();
    info.apiKey = settings.apiKey;
    info.projectID = settings.projectID;
    info.storageBucket = settings.storageBucket;
    info.authURL = settings.authURL;
    info.tokenURL = settings.tokenURL;
    info.databaseURL = settings.databaseURL;
    info.storageURL = settings.storageURL;
    platform = std::make_shared<const CloudPlatform>(CloudPlatform::make(info, http, keyring, clock));
    desk.database = platform->database;
    desk.store = std::make_shared<ModelActorDatabase>(ModelActorDatabaseContainer::openLiveContainer());
    desk.sync = std::make_shared<LiveSyncManager>();
    desk.values = values;
    desk.values.set<SwiftDataKey>(desk.store);
    desk.values.set<Platform::KeychainKey>(keyring);
    desk.values.set<CloudPlatformKey>(platform);
    desk.values.set<AuthStateManagerKey>(std::make_shared<AuthStateManager>());
    desk.values.set<FirebaseAuthClientKey>(FirebaseAuthClient::live());
    {
      const Platform::DependencyScope scope(desk.values);
      desk.values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient::live()));
    }
    // The desk is the program: what runs off its own scope (the identity client's listeners, the
    // account manager's strand) sees its values.
    Platform::DependencyValues::setProcessDefault(desk.values);
    on(desk, [] { return Platform::Dependency<FirebaseAuthClientKey>{}()->startAuthStateListener(); });
  }
  // The desk's program quits: its engine and listeners stop, its database and store close, the
  // files waiting to be written are written, and nothing of the process's memory carries over.
  void quitDesk() {
    on(desk, [this] { return desk.sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::inactive, 1'000'000); });
    {
      const Platform::DependencyScope scope(desk.values);
      Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
    }
    desk.sync->stopMaintenance(std::chrono::seconds(2));
    desk.database->terminate();
    Platform::SharedWrites::flush();
    desk.sync.reset();
    desk.database.reset();
    desk.store.reset();
    desk.values = values;
    Platform::DependencyValues::setProcessDefault(values);
    platform.reset();
    Platform::SharedTesting::resetAllKeys();
  }

  std::shared_ptr<const FirebaseAuthClient> accountClient() {
    const Platform::DependencyScope scope(desk.values);
    return Platform::Dependency<FirebaseAuthClientKey>{}();
  }
  // The account's recovery code entered on the desk, as the account tray keeps it, with the
  // escrow key the account's set-up leaves.
  void enterRecoveryCode(const std::string& userID) {
    const Platform::DependencyScope scope(desk.values);
    KeychainHelper::saveRecoveryCode(recoveryCode, userID);
    KeychainHelper::saveEscrowKey(KeychainHelper::EscrowKey{}, userID);
  }
  // A sign-in on the desk, then the full sync that follows it.
  void signIn(const std::string& who, const std::string& secret, const std::string& userID) {
    ASSERT_TRUE(on(desk, [&] { return accountClient()->signInWithEmail(who, secret); }));
    ASSERT_EQ(on(desk, [&] { return accountClient()->currentUserID(); }), userID);
    on(desk, [this] { return desk.sync->performSync(); });
  }
  void addTask(Computer& computer, const std::string& id, const std::string& title) {
    const auto store = tasks(computer);
    on(computer, [&] { return store.addTask(id, inboxTask(id, title), "inbox", std::nullopt, false); });
  }
  void retitle(Computer& computer, const std::string& id, const std::string& title) {
    const auto store = tasks(computer);
    auto task = *run(computer.store->fetchTask(id));
    task.title = title;
    on(computer, [&] { return store.updateTask(task, Platform::Dependency<Platform::DateKey>{}()()); });
  }
  // A retitle on the desk whose commit the fake holds: the edit waits in the desk's queue.
  void retitleHeld(const std::string& id, const std::string& title) {
    documents.holdCommits(true);
    retitle(desk, id, title);
    ASSERT_TRUE(turnEventsUntil([&] { return documents.heldCommits() > 0; }));
  }
  // Until the fake holds the task under this title, the clients' back-off waited out on the test clock.
  bool cloudHolds(const std::string& id, const std::string& title) {
    return turnEventsUntil([&] {
      clock->advance(61s);
      return cloudTitle(id) == title;
    });
  }

  // The service ends the session: the refresh token is revoked and the id tokens expire, a write
  // meets the expired token and the refresh the refused session, and the desk is signed out.
  void endSession() {
    const auto session = keyring->read(Platform::Cloud::AuthSession::itemName(documents.projectID()));
    ASSERT_TRUE(session);
    server.state().revokeRefreshToken(
        Platform::Cloud::AuthSession::restore(std::string(session->begin(), session->end()))->refreshToken);
    server.state().expireIDTokens();
    retitle(desk, "T1", "Nudge");
    ASSERT_TRUE(turnEventsUntil([&] {
      clock->advance(61s);
      return warningTitle() == AuthStateManager::sessionEndedMessage;
    }));
    ASSERT_TRUE(turnEventsUntil([&] { return !on(desk, [this] { return accountClient()->currentUserID(); }); }));
  }

  std::string owner() { return Platform::Shared(SharedKeys::cloudDataOwner).value(); }
  std::optional<std::string> warningTitle() {
    const auto warning = Platform::Shared(SharedKeys::warning).value();
    return warning ? std::optional<std::string>(warning->title) : std::nullopt;
  }
  bool inKeyring(const std::string& item) { return keyring->read(item).has_value(); }
  // The account's own items: the escrow key under the bare id and the recovery code.
  bool accountItemsInKeyring(const std::string& userID) {
    return inKeyring(userID) || inKeyring(KeychainHelper::recoveryCodeItemName(userID));
  }
  std::filesystem::path cloudStoreOf(const std::string& userID) const {
    return Platform::AppPaths::dataDirectory() / "cloud" / documents.projectID() / userID;
  }

  // Every file below the data folder (the caches and logs are inside it), relative.
  static std::vector<std::string> filesOnDesk() {
    std::vector<std::string> files;
    const auto root = Platform::AppPaths::dataDirectory();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(root).generic_string());
    }
    std::ranges::sort(files);
    return files;
  }
  // The files below the data folder whose bytes hold `text`.
  static std::vector<std::string> filesHolding(const std::string& text) {
    std::vector<std::string> holding;
    for (const auto& file : filesOnDesk()) {
      std::ifstream in(Platform::AppPaths::dataDirectory() / file, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (bytes.find(text) != std::string::npos) holding.push_back(file);
    }
    return holding;
  }
};

// A sign-out on the desk removes everything of the user there: after it, the data folder holds
// only the settings, the store emptied of records and its companions and the logs, none of which
// holds the user's id, e-mail or a task's title; the keyring holds nothing. The cloud keeps the
// task for the account's other computers.
TEST_F(AccountSessionSyncTest, ASignOutLeavesNoFileOfTheUserAndNoKeyringItem) {
  enterRecoveryCode(uid);
  signIn(email, password, uid);
  addTask(desk, "T1", "Water the plants");
  flush(desk);
  const auto exported = GeneralSettingsDatabase::live().exportData();
  ASSERT_TRUE(exported && exported->string().starts_with(Platform::AppPaths::cacheDirectory().string()));
  Platform::SharedWrites::flush();
  ASSERT_TRUE(std::filesystem::exists(cloudStoreOf(uid)));
  ASSERT_FALSE(filesHolding("Water the plants").empty());
  ASSERT_TRUE(accountItemsInKeyring(uid));

  on(desk, [this] { return accountClient()->signOut(); });
  Platform::SharedWrites::flush();
  EXPECT_EQ(on(desk, [this] { return accountClient()->currentUserID(); }), std::nullopt);
  for (const auto& file : filesOnDesk()) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(file == "settings.json" || file.starts_with("default.store") || file.starts_with("log/"));
  }
  EXPECT_FALSE(std::filesystem::exists(cloudStoreOf(uid)));
  for (const std::string& trace : {std::string("Water the plants"), uid, std::string(email)}) {
    EXPECT_THAT(filesHolding(trace), ::testing::IsEmpty()) << trace;
  }
  EXPECT_EQ(keyring->count(), 0u);
  EXPECT_EQ(owner(), "");
  EXPECT_EQ(warningTitle(), std::nullopt);
  EXPECT_EQ(cloudTitle("T1"), "Water the plants");
}

// A sign-out closes every listener, which is no failure; the next start, signed out, runs no cloud
// step: it asks the cloud nothing and logs nothing at error level.
TEST_F(AccountSessionSyncTest, ASignOutAndASignedOutStartLogNoErrorAndTheStartAsksTheCloudNothing) {
  const auto errors = [this] {
    std::vector<std::string> found;
    for (const auto& entry : logs.entries()) {
      if (entry.level >= Platform::LogLevel::error) found.push_back(entry.category + ": " + entry.message);
    }
    return found;
  };
  enterRecoveryCode(uid);
  signIn(email, password, uid);
  addTask(desk, "T1", "Water the plants");
  flush(desk);
  logs.clear();
  on(desk, [this] { return accountClient()->signOut(); });
  desk.database->drainDeliveries();
  EXPECT_THAT(errors(), ::testing::IsEmpty()) << "at the sign-out";

  quitDesk();
  launchDesk();
  documents.resetCalls();
  logs.clear();
  on(desk, [this] { return desk.sync->performSync(); });
  EXPECT_THAT(errors(), ::testing::IsEmpty()) << "at the signed-out start";
  EXPECT_THAT(documents.queryCallsByCollection(), ::testing::IsEmpty());
  for (const auto method : {Platform::CloudTest::CloudTestDatabase::Method::commit, Platform::CloudTest::CloudTestDatabase::Method::batchGet,
                            Platform::CloudTest::CloudTestDatabase::Method::listen}) {
    EXPECT_EQ(documents.calls(method), 0);
  }
}

// The fake ends the desk's session (its refresh token refused once its ID token expires) while
// an edit waits to be sent: the desk keeps its records, the queued edit, the account's keyring
// items and the data's owner, and says to sign in again. Signed in again, the edit lands.
TEST_F(AccountSessionSyncTest, ASessionTheFakeEndsKeepsTheDataAndItsQueuedEditLandsAfterSigningInAgain) {
  enterRecoveryCode(uid);
  signIn(email, password, uid);
  addTask(desk, "T1", "Before");
  flush(desk);

  // The edit is queued while the session still counts; the fake holds its commit, then refuses it.
  retitleHeld("T1", "After");
  const auto session = keyring->read(Platform::Cloud::AuthSession::itemName(documents.projectID()));
  ASSERT_TRUE(session);
  server.state().revokeRefreshToken(
      Platform::Cloud::AuthSession::restore(std::string(session->begin(), session->end()))->refreshToken);
  server.state().expireIDTokens();
  documents.restart();
  documents.holdCommits(false);
  // The resend meets the expired token, and the refresh the refused session.
  ASSERT_TRUE(turnEventsUntil([&] {
    clock->advance(61s);
    return warningTitle() == AuthStateManager::sessionEndedMessage;
  }));
  EXPECT_TRUE(turnEventsUntil([&] { return !on(desk, [this] { return accountClient()->currentUserID(); }); }));
  EXPECT_EQ(run(desk.store->fetchTask("T1"))->title, "After");
  EXPECT_TRUE(std::filesystem::exists(cloudStoreOf(uid)));
  EXPECT_TRUE(accountItemsInKeyring(uid));
  EXPECT_EQ(owner(), uid);
  EXPECT_EQ(cloudTitle("T1"), "Before");

  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  signIn(email, password, uid);
  EXPECT_TRUE(cloudHolds("T1", "After"));
  EXPECT_EQ(run(desk.store->fetchTask("T1"))->title, "After");
  EXPECT_EQ(warningTitle(), std::nullopt);
}

// An edit made after the service ended the session is kept for the data's owner and sent by the
// pull of that user's next sign-in, instead of staying on this computer alone.
TEST_F(AccountSessionSyncTest, AnEditMadeAfterTheSessionEndedIsSentAtTheNextSignIn) {
  enterRecoveryCode(uid);
  signIn(email, password, uid);
  addTask(desk, "T1", "Before");
  flush(desk);
  endSession();

  retitle(desk, "T1", "Edited after the session ended");
  EXPECT_EQ(owner(), uid);
  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  signIn(email, password, uid);
  EXPECT_TRUE(cloudHolds("T1", "Edited after the session ended"));
  EXPECT_EQ(run(desk.store->fetchTask("T1"))->title, "Edited after the session ended");
}

// The same for projects, areas, sections and tags: renamed after the session ended, they are sent
// at the next sign-in instead of taking the cloud's older names.
TEST_F(AccountSessionSyncTest, RenamesMadeAfterTheSessionEndedAreSentAtTheNextSignIn) {
  enterRecoveryCode(uid);
  signIn(email, password, uid);
  RenameFixture::write(*this, desk, "", true);
  addTask(desk, "T1", "Before");
  flush(desk);
  endSession();

  RenameFixture::write(*this, desk, ", renamed after the session ended", false);
  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  signIn(email, password, uid);
  flush(desk);
  RenameFixture::expectHeld(*this, desk, RenameFixture::four(", renamed after the session ended"));
}

// Another data folder of the account signed out and took the kept session with it: the next start
// here keeps the data's owner and says why nobody is signed in.
TEST_F(AccountSessionSyncTest, AStartWhoseSessionWasRemovedElsewhereSaysWhyTheUserIsSignedOut) {
  enterRecoveryCode(uid);
  signIn(email, password, uid);
  quitDesk();
  keyring->remove(Platform::Cloud::AuthSession::itemName(documents.projectID()));
  launchDesk();
  EXPECT_FALSE(on(desk, [this] { return accountClient()->currentUserID(); }));
  EXPECT_EQ(owner(), uid);
  EXPECT_EQ(warningTitle(), FirebaseAuthClient::sessionRemovedMessage);
  // It stays said where the sync's state shows until the next sign-in.
  EXPECT_TRUE(Platform::Shared(SharedKeys::signInLost).value());
  EXPECT_EQ(CloudSyncStatus::current().summary(), CloudSyncStatus::signedOutSummary);
  // A start that finds the data without an owner, or the session in place, says nothing.
  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  signIn(email, password, uid);
  EXPECT_FALSE(Platform::Shared(SharedKeys::signInLost).value());
  quitDesk();
  launchDesk();
  EXPECT_TRUE(turnEventsUntil([&] { return on(desk, [this] { return accountClient()->currentUserID(); }).has_value(); }));
  EXPECT_EQ(warningTitle(), std::nullopt);
}

// Ada's edit is queued when the program quits; the next start finds the keyring locked, so her
// session is not restored. Grace signs in: Ada's records, files and keyring items go first, with
// the warning, and Ada's queue stays closed in her own cloud store, never sent as Grace. Grace's
// task then arrives alone. Once Grace signs out and Ada signs in again, Ada's edit lands and her
// records come back from the cloud.
TEST_F(AccountSessionSyncTest, AfterALaunchWithALockedKeyringASecondAccountsSignInRemovesTheFirstAccountsData) {
  const std::string grace = server.state().addUser(graceEmail, gracePassword).uid;
  enterRecoveryCode(uid);
  signIn(email, password, uid);
  addTask(desk, "T1", "Pay the rent");
  flush(desk);
  retitleHeld("T1", "Pay the rent on Friday");
  documents.restart();
  quitDesk();

  keyring->setState(Platform::InMemoryKeychain::State::locked);
  launchDesk();
  EXPECT_EQ(warningTitle(), FirebaseAuthClient::keyringUnavailableMessage);
  EXPECT_EQ(on(desk, [this] { return accountClient()->currentUserID(); }), std::nullopt);
  EXPECT_EQ(owner(), uid);
  EXPECT_EQ(run(desk.store->fetchTask("T1"))->title, "Pay the rent on Friday");

  // The user unlocks the keyring and signs in as another account.
  keyring->setState(Platform::InMemoryKeychain::State::available);
  documents.holdCommits(false);
  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  enterRecoveryCode(grace);
  ASSERT_TRUE(on(desk, [&] { return accountClient()->signInWithEmail(graceEmail, gracePassword); }));
  // Nothing of Grace is written before the sign-in returns (her records come with the sync that
  // follows it); by then Ada's are gone.
  EXPECT_EQ(warningTitle(), AccountDataTeardown::previousAccountMessage);
  EXPECT_EQ(owner(), grace);
  EXPECT_FALSE(run(desk.store->fetchTask("T1")));
  EXPECT_FALSE(accountItemsInKeyring(uid));
  EXPECT_THAT(filesHolding("Pay the rent"), ::testing::IsEmpty());
  EXPECT_TRUE(std::filesystem::exists(cloudStoreOf(uid)));

  on(desk, [this] { return desk.sync->performSync(); });
  addTask(desk, "G1", "Grace's own");
  flush(desk);
  EXPECT_EQ(cloudTitle("G1"), "Grace's own");
  EXPECT_EQ(documents.document(DocPath("tasks", "G1"))->at("userID"), Platform::Cloud::Value(grace));
  EXPECT_FALSE(run(desk.store->fetchTask("T1")));
  EXPECT_EQ(cloudTitle("T1"), "Pay the rent");

  on(desk, [this] { return accountClient()->signOut(); });
  // Signed in again, Ada enters her code and turns cloud sync back on (the sign-out turned it off).
  enterRecoveryCode(uid);
  setCloudSync(true);
  signIn(email, password, uid);
  EXPECT_TRUE(cloudHolds("T1", "Pay the rent on Friday"));
  EXPECT_TRUE(stores(desk, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Pay the rent on Friday"; }));
  EXPECT_FALSE(run(desk.store->fetchTask("G1")));
}

}  // namespace
}  // namespace Vorna::CloudTesting
