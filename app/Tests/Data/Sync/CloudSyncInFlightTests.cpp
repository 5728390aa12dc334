// What is on its way while a deletion for good lands: a save's look-up or upload that resumes after
// the purge, and an older copy that reaches the cloud after the deletion. Two computers of one
// account on the local fake of the cloud platform, as in CloudSyncEngineTests.

#include "app/Tests/Data/Sync/CloudSyncFixture.hpp"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/CloudSyncProblemKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/DeletionDocument.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "app/Tests/Data/Sync/HoldingAuthClient.hpp"

namespace Vorna::CloudTesting {
namespace {

// One kind of record: made on a computer (and, for a task, put in the deleted list, where a
// deletion is for good), edited, deleted for good, and looked for in a store.
struct RecordKind {
  const char* name;
  const char* collection;
  const char* id;
  std::function<void(CloudSyncEngineTest&, Computer&)> make;
  std::function<Platform::Async<void>(const DataManager&, ModelActorDatabase&)> edit;
  std::function<Platform::Async<void>(const DataManager&)> purge;
  std::function<bool(CloudSyncEngineTest&, ModelActorDatabase&)> stored;
  const char* noun;
};

ZelCore::Project plan(const std::string& title) {
  return ZelCore::Project("noArea", false, "FF0000", std::nullopt, "", "folder", "P1", 0, false, false, "", {}, title);
}
ZelCore::Area home(const std::string& title) { return ZelCore::Area("0000FF", "", "tray", "A1", 1, true, false, title); }
ZelCore::ProjectSection doing(const std::string& title) {
  return ZelCore::ProjectSection("FF0000", false, "S1", 0, false, "P1", title);
}
ZelCore::UserTag red(const std::string& name) { return ZelCore::UserTag("G1", name, "FF00FF", Platform::Date(800'000'000)); }

const RecordKind taskKind{
    "Task", "tasks", "T1",
    [](CloudSyncEngineTest& test, Computer& computer) {
      const auto data = test.stores(computer);
      test.on(computer, [&] { return data.taskDB->addTask("T1", inboxTask("T1", "Water the plants"), "inbox", std::nullopt, false); });
      test.on(computer, [&] { return data.taskDB->deleteTask("T1"); });
    },
    [](const DataManager& data, ModelActorDatabase& store) -> Platform::Async<void> {
      auto reading = store.fetchTask("T1");
      auto task = co_await std::move(reading);
      task->title = "Water the plants, typed on";
      auto saving = data.taskDB->updateTask(*task, Platform::Dependency<Platform::DateKey>{}()());
      co_await std::move(saving);
    },
    [](const DataManager& data) { return data.taskDB->deleteTask("T1"); },
    [](CloudSyncEngineTest& test, ModelActorDatabase& store) { return test.run(store.fetchTask("T1")).has_value(); },
    "task"};
const RecordKind projectKind{
    "Project", "projects", "P1",
    [](CloudSyncEngineTest& test, Computer& computer) {
      const auto data = test.stores(computer);
      test.on(computer, [&] { return data.projectDB->addProject(plan("Plan")); });
    },
    [](const DataManager& data, ModelActorDatabase&) { return data.projectDB->updateProject(plan("Plan, typed on")); },
    [](const DataManager& data) { return data.projectDB->deleteProject("P1"); },
    [](CloudSyncEngineTest& test, ModelActorDatabase& store) { return test.run(store.fetchProject("P1")).has_value(); },
    "project"};
const RecordKind areaKind{
    "Area", "areas", "A1",
    [](CloudSyncEngineTest& test, Computer& computer) {
      const auto data = test.stores(computer);
      test.on(computer, [&] { return data.areaDB->addArea(home("Home")); });
    },
    [](const DataManager& data, ModelActorDatabase&) { return data.areaDB->updateArea(home("Home, typed on")); },
    [](const DataManager& data) { return data.areaDB->deleteArea("A1"); },
    [](CloudSyncEngineTest& test, ModelActorDatabase& store) { return test.run(store.fetchArea("A1")).has_value(); },
    "area"};
const RecordKind sectionKind{
    "Section", "projectSections", "S1",
    [](CloudSyncEngineTest& test, Computer& computer) {
      const auto data = test.stores(computer);
      test.on(computer, [&] { return data.projectDB->addProject(plan("Plan")); });
      test.on(computer, [&] { return data.sectionDB->upsertSection(doing("Doing")); });
    },
    [](const DataManager& data, ModelActorDatabase&) { return data.sectionDB->updateSection(doing("Doing, typed on")); },
    [](const DataManager& data) { return data.sectionDB->deleteSection("S1"); },
    [](CloudSyncEngineTest& test, ModelActorDatabase& store) { return test.run(store.fetchSection("S1")).has_value(); },
    "section"};
const RecordKind tagKind{
    "Tag", "tags", "G1",
    [](CloudSyncEngineTest& test, Computer& computer) {
      const auto data = test.stores(computer);
      test.on(computer, [&] { return data.tagDB->addTag(red("red")); });
    },
    [](const DataManager& data, ModelActorDatabase&) { return data.tagDB->updateTag(red("red, typed on")); },
    [](const DataManager& data) { return data.tagDB->deleteTag("G1"); },
    [](CloudSyncEngineTest& test, ModelActorDatabase& store) { return test.run(store.fetchTag("G1")).has_value(); },
    "tag"};

struct InFlight {
  const RecordKind* kind;
  HoldingAuthClient::Answer held;  // where the save waits while the purge lands
};

// A save whose look-up (the user) or upload (the recovery code) waits while the record is
// deleted for good on the same computer. The purge stays: the cloud, the other computer and this
// one end without the record, and this computer holds no unsent edit of it (a sign-out would ask
// about a record that exists nowhere) and still knows the deletion the cloud took. Before, the
// upload queued the copy it was handed after its waits and put the record back in the cloud and
// on the other computer; a look-up that resumed after the purge marked the record edited and
// forgot the deletion.
struct PurgeDuringASave : CloudSyncEngineTest, ::testing::WithParamInterface<InFlight> {};

TEST_P(PurgeDuringASave, StaysDeletedEverywhereAndLeavesNothingUnsent) {
  const auto& kind = *GetParam().kind;
  const auto holding = std::make_shared<HoldingAuthClient>();
  desk.values.set<FirebaseAuthClientKey>(holding);
  kind.make(*this, desk);
  flush(desk);
  on(laptop, [this] { return laptop.sync->performSync(); });
  ASSERT_TRUE(turnEventsUntil([&] { return kind.stored(*this, *laptop.store); }));
  ASSERT_TRUE(documents.document(DocPath(kind.collection, kind.id)));

  const auto desks = stores(desk);
  holding->holdNext(GetParam().held);
  auto saving = [&] {
    const Platform::DependencyScope scope(desk.values);
    return Platform::spawn(kind.edit(desks, *desk.store));
  }();
  ASSERT_TRUE(turnEventsUntil([&] { return holding->reached(); })) << "the save never asked";
  on(desk, [&] { return kind.purge(desks); });
  flush(desk);
  ASSERT_FALSE(documents.document(DocPath(kind.collection, kind.id)));
  holding->release();
  ASSERT_TRUE(turnEventsUntil([&] { return saving.isFinished(); }));
  flush(desk);
  settle(*laptop.database);
  turnEventsUntil([] { return false; }, 300ms);

  EXPECT_FALSE(documents.document(DocPath(kind.collection, kind.id))) << "the save put it back in the cloud";
  EXPECT_FALSE(kind.stored(*this, *desk.store));
  EXPECT_FALSE(kind.stored(*this, *laptop.store)) << "the other computer took it back";
  // What a sign-out counts of the record: its unsent edit or deletion.
  const auto& marks = desk.store->editMarks();
  EXPECT_FALSE(marks.stamp(kind.noun, kind.id)) << "a sign-out would ask about a record that exists nowhere";
  EXPECT_THAT(marks.deletions(kind.noun), ::testing::Not(::testing::Contains(std::string(kind.id))));
  EXPECT_TRUE(desk.store->editMarks().deletion(kind.noun, kind.id)) << "the deletion the cloud took was forgotten";
}

INSTANTIATE_TEST_SUITE_P(
    CloudSyncEngineTest, PurgeDuringASave,
    ::testing::Values(InFlight{&taskKind, HoldingAuthClient::Answer::user}, InFlight{&taskKind, HoldingAuthClient::Answer::code},
                      InFlight{&projectKind, HoldingAuthClient::Answer::user},
                      InFlight{&projectKind, HoldingAuthClient::Answer::code}, InFlight{&areaKind, HoldingAuthClient::Answer::code},
                      InFlight{&sectionKind, HoldingAuthClient::Answer::code}, InFlight{&tagKind, HoldingAuthClient::Answer::code}),
    [](const ::testing::TestParamInfo<InFlight>& info) {
      return std::string(info.param.kind->name) +
             (info.param.held == HoldingAuthClient::Answer::user ? "WhileItsLookUpWaits" : "WhileItsUploadWaits");
    });

// A deletion for good made on a computer while its own pull is on its way, after the pull read the
// store: the cloud's copy the pull read, older than the deletion, is not put back in the store, and
// the record stays gone here, in the cloud and on the other computer. The pull is held at its read
// of the cloud's deletion documents, which it makes for a second record the cloud lacks. Before,
// the pull applied the copy to a store that no longer held the record, and the record was back
// (and with its next edit, in the cloud again).
struct LateApply {
  const RecordKind* kind;
  const char* otherID;  // a second record of the kind, which the cloud is made to lack
  std::function<Platform::Async<void>(const DataManager&)> makeOther;
};
struct APurgeWhileAPullIsOnItsWay : CloudSyncEngineTest, ::testing::WithParamInterface<LateApply> {};

TEST_P(APurgeWhileAPullIsOnItsWay, LeavesTheRecordGone) {
  const auto& kind = *GetParam().kind;
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  kind.make(*this, desk);
  const auto desks = stores(desk);
  on(desk, [&] { return GetParam().makeOther(desks); });
  flush(desk);
  ASSERT_TRUE(turnEventsUntil([&] { return kind.stored(*this, *laptop.store); }));
  // Neither listener weighs the second record's removal: the pulls read the cloud alone.
  for (Computer* computer : {&desk, &laptop}) {
    const Platform::DependencyScope scope(computer->values);
    Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
  }
  documents.deleteDocument(DocPath(kind.collection, GetParam().otherID));

  documents.holdNextReadOf(DeletionDocument::collection);
  auto pulling = [&] {
    const Platform::DependencyScope scope(desk.values);
    return Platform::spawn(desk.sync->syncLocalChanges());
  }();
  ASSERT_TRUE(turnEventsUntil([&] { return documents.readHeld(); })) << "the pull never read the deletions";
  on(desk, [&] { return kind.purge(desks); });
  flush(desk);
  ASSERT_FALSE(kind.stored(*this, *desk.store));
  ASSERT_FALSE(documents.document(DocPath(kind.collection, kind.id)));
  documents.releaseRead();
  ASSERT_TRUE(turnEventsUntil([&] { return pulling.isFinished(); }));
  run(pulling.value());
  flush(desk);

  EXPECT_FALSE(kind.stored(*this, *desk.store)) << "the pull put the record deleted meanwhile back";
  EXPECT_FALSE(documents.document(DocPath(kind.collection, kind.id))) << "the cloud holds the deleted record";
  on(laptop, [this] { return laptop.sync->syncLocalChanges(); });
  EXPECT_FALSE(kind.stored(*this, *laptop.store));
}

INSTANTIATE_TEST_SUITE_P(
    CloudSyncEngineTest, APurgeWhileAPullIsOnItsWay,
    ::testing::Values(
        LateApply{&taskKind, "T2",
                  [](const DataManager& data) {
                    return data.taskDB->addTask("T2", inboxTask("T2", "Post the letter"), "inbox", std::nullopt, false);
                  }},
        LateApply{&projectKind, "P2",
                  [](const DataManager& data) {
                    auto other = plan("Other");
                    other.id = "P2";
                    return data.projectDB->addProject(other);
                  }},
        LateApply{&areaKind, "A2",
                  [](const DataManager& data) {
                    auto other = home("Other");
                    other.id = "A2";
                    return data.areaDB->addArea(other);
                  }},
        LateApply{&sectionKind, "S2",
                  [](const DataManager& data) {
                    auto other = doing("Other");
                    other.id = "S2";
                    return data.sectionDB->upsertSection(other);
                  }},
        LateApply{&tagKind, "G2",
                  [](const DataManager& data) {
                    auto other = red("blue");
                    other.id = "G2";
                    return data.tagDB->addTag(other);
                  }}),
    [](const ::testing::TestParamInfo<LateApply>& info) { return std::string(info.param.kind->name); });

// A project moved into an area on one computer while its look-up of the cloud's copy waits, and
// deleted on the other computer before the move: the deletion reaches the moving computer while
// the look-up waits, through its next pull or (made while sync was off there, sent only then)
// through its listener. Either weighs the move, stored before it came, and the move, the later,
// brings the project back in the cloud and on the other computer, with nothing left unsent.
// Before, the move marked the project only once its look-up was answered, so the pull or the
// listener took the moved project for one unedited since the deletion and removed it, and the
// mark set after it kept a record that exists nowhere counted unsent.
enum class HeardBy { pull, listener };
struct MoveDuringADeletion : CloudSyncEngineTest, ::testing::WithParamInterface<HeardBy> {};

TEST_P(MoveDuringADeletion, TheMoveWinsAndNothingStaysUnsent) {
  const bool listening = GetParam() == HeardBy::listener;
  const auto holding = std::make_shared<HoldingAuthClient>();
  desk.values.set<FirebaseAuthClientKey>(holding);
  on(laptop, [this] { return laptop.sync->performSync(); });
  areaKind.make(*this, desk);
  projectKind.make(*this, desk);
  flush(desk);
  ASSERT_TRUE(turnEventsUntil([&] { return projectKind.stored(*this, *laptop.store); }));

  // The laptop's deletion: sent at once, or made while sync was off and sent by its next pull.
  const auto laptops = stores(laptop);
  if (listening) setCloudSync(false);
  on(laptop, [&] { return laptops.projectDB->deleteProject("P1"); });
  if (listening) {
    setCloudSync(true);
    on(desk, [this] { return desk.sync->performSync(); });
    ASSERT_TRUE(documents.document(DocPath("projects", "P1")));
  } else {
    flush(laptop);
    ASSERT_FALSE(documents.document(DocPath("projects", "P1")));
  }
  ASSERT_TRUE(run(desk.store->fetchProject("P1")));

  // The move is stored on the desk, which asks the cloud for its copy; the deletion comes meanwhile.
  const auto desks = stores(desk);
  holding->holdNext(HoldingAuthClient::Answer::user);
  auto moved = plan("Plan");
  moved.areaID = "A1";
  auto moving = [&] {
    const Platform::DependencyScope scope(desk.values);
    return Platform::spawn(desks.projectDB->updateProject(moved));
  }();
  ASSERT_TRUE(turnEventsUntil([&] { return holding->reached(); })) << "the move never looked its project up";
  if (listening) {
    on(laptop, [this] { return laptop.sync->syncLocalChanges(); });
    flush(laptop);
    ASSERT_FALSE(documents.document(DocPath("projects", "P1")));
    // The desk's listener applies the changes of its collection in order: once the next one is
    // here, the deletion was weighed.
    auto later = plan("Later");
    later.id = "P2";
    on(laptop, [&] { return laptops.projectDB->addProject(later); });
    ASSERT_TRUE(turnEventsUntil([&] { return run(desk.store->fetchProject("P2")).has_value(); }));
  } else {
    on(desk, [this] { return desk.sync->syncLocalChanges(); });
  }
  holding->release();
  ASSERT_TRUE(turnEventsUntil([&] { return moving.isFinished(); }));
  run(moving.value());
  flush(desk);
  // Each pulls once more: the desk sends the move, the laptop takes it, the desk sees it held.
  for (Computer* computer : {&desk, &laptop, &desk}) {
    on(*computer, [computer] { return computer->sync->syncLocalChanges(); });
    flush(*computer);
  }

  EXPECT_EQ(desk.store->editMarks().count(), 0U) << "the desk counts the project unsent";
  const auto held = run(desk.store->fetchProject("P1"));
  ASSERT_TRUE(held) << "the desk removed the project moved after its deletion";
  EXPECT_EQ(held->areaID, "A1");
  ASSERT_TRUE(documents.document(DocPath("projects", "P1"))) << "the cloud lacks the moved project";
  const auto there = run(laptop.store->fetchProject("P1"));
  EXPECT_TRUE(there && there->areaID == "A1") << "the other computer lacks the moved project";
}

INSTANTIATE_TEST_SUITE_P(CloudSyncEngineTest, MoveDuringADeletion, ::testing::Values(HeardBy::pull, HeardBy::listener),
                         [](const ::testing::TestParamInfo<HeardBy>& info) {
                           return std::string(info.param == HeardBy::pull ? "HeardByAPull" : "HeardByTheListener");
                         });

// A task deleted for good on one computer and edited on the other while the other's listener,
// hearing the removal, waits for the deletion's time from the cloud: the removal was weighed
// against the copy stored before the edit, and the edit, the later, stays, and comes back in the
// cloud and on the deleting computer. Before, the listener's removal took the edited task out of
// the store after the edit was saved.
TEST_F(CloudSyncEngineTest, ATaskEditedWhileItsRemovalIsWeighedStaysEdited) {
  const auto holding = std::make_shared<HoldingAuthClient>();
  desk.values.set<FirebaseAuthClientKey>(holding);
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  const auto desks = stores(desk);
  taskKind.make(*this, desk);
  on(desk, [&] { return taskKind.edit(desks, *desk.store); });
  flush(desk);
  ASSERT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Water the plants, typed on"; }));

  // The desk's listener asks for the user before it reads the deletion's time.
  holding->holdNext(HoldingAuthClient::Answer::user);
  const auto laptops = stores(laptop);
  on(laptop, [&] { return taskKind.purge(laptops); });
  flush(laptop);
  ASSERT_TRUE(turnEventsUntil([&] { return holding->reached(); })) << "the desk never weighed the removal";
  on(desk, [&]() -> Platform::Async<void> {
    auto reading = desk.store->fetchTask("T1");
    auto task = co_await std::move(reading);
    task->notes = "Twice a week";
    auto saving = desks.taskDB->updateTask(*task, Platform::Dependency<Platform::DateKey>{}()());
    co_await std::move(saving);
  });
  holding->release();
  // The listener applies its batches in order: once the next task is here, the removal was done.
  on(laptop, [&] { return laptops.taskDB->addTask("T2", inboxTask("T2", "Later"), "inbox", std::nullopt, false); });
  ASSERT_TRUE(stores(desk, "T2", [](const ZelCore::TaskDo&) { return true; }));

  const auto kept = run(desk.store->fetchTask("T1"));
  ASSERT_TRUE(kept) << "the removal took the task edited after its deletion";
  EXPECT_EQ(kept->notes, "Twice a week");
  for (Computer* computer : {&desk, &laptop, &desk}) {
    on(*computer, [computer] { return computer->sync->syncLocalChanges(); });
    flush(*computer);
  }
  EXPECT_TRUE(documents.document(DocPath("tasks", "T1"))) << "the cloud lacks the edited task";
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.notes == "Twice a week"; }))
      << "the deleting computer lacks the edit made after its deletion";
}

// A record edited on one computer while its listener, hearing the other computer's later
// deletion, waits for the deletion's time from the cloud: the first edit (its upload still on its
// way) was weighed and lost to the deletion, but the edit saved meanwhile is the later one, and it
// stays, and comes back in the cloud and on the deleting computer, with nothing left unsent.
// Before, the removal weighed the first edit's mark and then took the record out of the store a
// turn later, after the second edit was saved: the project was gone everywhere and counted unsent.
struct EditWhileARemovalIsWeighed : CloudSyncEngineTest, ::testing::WithParamInterface<const RecordKind*> {};

TEST_P(EditWhileARemovalIsWeighed, TheEditSavedMeanwhileStays) {
  const auto& kind = *GetParam();
  const auto holding = std::make_shared<HoldingAuthClient>();
  desk.values.set<FirebaseAuthClientKey>(holding);
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  kind.make(*this, desk);
  flush(desk);
  ASSERT_TRUE(turnEventsUntil([&] { return kind.stored(*this, *laptop.store); }));

  // The desk's first edit is stored and marked; its upload waits for the user, so the mark stands
  // when the laptop's deletion comes.
  const auto desks = stores(desk);
  holding->holdNext(HoldingAuthClient::Answer::user);
  auto first = [&] {
    const Platform::DependencyScope scope(desk.values);
    return Platform::spawn(kind.edit(desks, *desk.store));
  }();
  ASSERT_TRUE(turnEventsUntil([&] { return holding->reached(); })) << "the first edit never asked";
  ASSERT_TRUE(desk.store->editMarks().stamp(kind.noun, kind.id));

  // The laptop's deletion, heard by the desk only once the read of its time will be held.
  documents.pauseWatch(true);
  const auto laptops = stores(laptop);
  on(laptop, [&] { return kind.purge(laptops); });
  flush(laptop);
  ASSERT_FALSE(documents.document(DocPath(kind.collection, kind.id)));
  documents.holdNextRead();
  documents.pauseWatch(false);
  ASSERT_TRUE(turnEventsUntil([&] { return documents.readHeld(); })) << "the desk never weighed the removal";

  // Saved while the removal waits: later than the deletion.
  on(desk, [&] { return kind.edit(desks, *desk.store); });
  documents.releaseRead();
  holding->release();
  ASSERT_TRUE(turnEventsUntil([&] { return first.isFinished(); }));
  run(first.value());
  flush(desk);
  settle(*desk.database);
  settle(*laptop.database);
  for (Computer* computer : {&desk, &laptop, &desk}) {
    on(*computer, [computer] { return computer->sync->syncLocalChanges(); });
    flush(*computer);
  }

  EXPECT_TRUE(kind.stored(*this, *desk.store)) << "the removal took the record edited after its deletion";
  EXPECT_TRUE(documents.document(DocPath(kind.collection, kind.id))) << "the cloud lacks the edited record";
  EXPECT_TRUE(turnEventsUntil([&] { return kind.stored(*this, *laptop.store); }))
      << "the deleting computer lacks the edit made after its deletion";
  EXPECT_EQ(desk.store->editMarks().count(), 0U) << "the desk counts the record unsent";
}

INSTANTIATE_TEST_SUITE_P(CloudSyncEngineTest, EditWhileARemovalIsWeighed,
                         ::testing::Values(&projectKind, &areaKind, &sectionKind, &tagKind),
                         [](const ::testing::TestParamInfo<const RecordKind*>& info) { return std::string(info.param->name); });

// An edit held back on its way (its commit refused, sent again later) reaches the cloud after a
// deletion for good made later on the other computer and puts the record's document back. The
// deleting computer, hearing the older copy, takes it out of the cloud again at once, so no third
// computer (nor this one after a sign-out) takes it for good. Before, it stayed in the cloud until
// the deleting computer's next pull.
struct AnEditHeldBack : CloudSyncEngineTest {
  using Method = Platform::CloudTest::CloudTestDatabase::Method;
  // The record, made on the desk, is edited on the laptop, whose commit is refused once, and
  // deleted for good on the desk meanwhile.
  void editOnTheLaptopAndPurgeOnTheDesk(const RecordKind& kind) {
    on(desk, [this] { return desk.sync->performSync(); });
    on(laptop, [this] { return laptop.sync->performSync(); });
    kind.make(*this, desk);
    flush(desk);
    ASSERT_TRUE(turnEventsUntil([&] { return kind.stored(*this, *laptop.store); }));

    documents.failNext(Method::commit, Platform::Cloud::CloudError::Code::unavailable, 1);
    const int commits = documents.commitCalls();
    const auto laptops = stores(laptop);
    on(laptop, [&] { return kind.edit(laptops, *laptop.store); });
    ASSERT_TRUE(turnEventsUntil([&] { return documents.commitCalls() > commits; }));
    // The laptop waits out its back-off on the test clock, which stands still meanwhile.
    const auto desks = stores(desk);
    on(desk, [&] { return kind.purge(desks); });
    flush(desk);
    ASSERT_FALSE(documents.document(DocPath(kind.collection, kind.id)));
  }
  // The laptop's edit, sent again, lands in the cloud.
  void landTheEdit() {
    ASSERT_TRUE(turnEventsUntil([&] {
      clock->advance(1s);
      return laptop.database->pendingWriteCount() == 0;
    }));
  }
};

struct OlderCopyAfterAPurge : AnEditHeldBack, ::testing::WithParamInterface<const RecordKind*> {};

TEST_P(OlderCopyAfterAPurge, IsDeletedFromTheCloudAgainAtOnce) {
  const auto& kind = *GetParam();
  ASSERT_NO_FATAL_FAILURE(editOnTheLaptopAndPurgeOnTheDesk(kind));
  ASSERT_NO_FATAL_FAILURE(landTheEdit());

  EXPECT_TRUE(turnEventsUntil([&] { return !documents.document(DocPath(kind.collection, kind.id)); }))
      << "the older copy stayed in the cloud";
  EXPECT_FALSE(kind.stored(*this, *desk.store));
  EXPECT_TRUE(turnEventsUntil([&] { return !kind.stored(*this, *laptop.store); }));
}

INSTANTIATE_TEST_SUITE_P(CloudSyncEngineTest, OlderCopyAfterAPurge,
                         ::testing::Values(&taskKind, &projectKind, &areaKind, &sectionKind, &tagKind),
                         [](const ::testing::TestParamInfo<const RecordKind*>& info) { return std::string(info.param->name); });

// The same older copy, landing after the deleting computer's pull read the cloud's deletion
// document and let its own mark of the deletion go: weighed against that document instead, it is
// still deleted from the cloud again and applied on neither computer, whether the listener hears
// it or a pull reads it. When the document cannot be read, the copy is applied nowhere and stays
// for the next pull, which deletes it.
struct LateCopy {
  const RecordKind* kind;
  HeardBy heardBy;
  bool unreadable;  // the deletion documents cannot be read when the copy lands
};
struct AnOlderCopyAfterAPrunedDeletion : AnEditHeldBack, ::testing::WithParamInterface<LateCopy> {};

TEST_P(AnOlderCopyAfterAPrunedDeletion, IsStillDeletedFromTheCloudAgain) {
  const auto& kind = *GetParam().kind;
  const bool listening = GetParam().heardBy == HeardBy::listener;
  ASSERT_NO_FATAL_FAILURE(editOnTheLaptopAndPurgeOnTheDesk(kind));
  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  const auto& marks = desk.store->editMarks();
  ASSERT_FALSE(marks.deletion(kind.noun, kind.id)) << "the pull kept the mark of a deletion the cloud keeps";
  ASSERT_TRUE(marks.prunedUpTo(kind.noun));

  if (!listening) {
    const Platform::DependencyScope scope(desk.values);
    Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
  }
  if (GetParam().unreadable) documents.failNext(Method::batchGet, Platform::Cloud::CloudError::Code::unavailable, 1'000'000);
  ASSERT_NO_FATAL_FAILURE(landTheEdit());
  if (!listening) {
    ASSERT_TRUE(documents.document(DocPath(kind.collection, kind.id))) << "the older copy never landed";
    on(desk, [this] { return desk.sync->syncLocalChanges(); });
  }
  if (GetParam().unreadable) {
    turnEventsUntil([] { return false; }, 300ms);
    EXPECT_FALSE(kind.stored(*this, *desk.store)) << "a copy whose deletion could not be read was applied";
    EXPECT_TRUE(documents.document(DocPath(kind.collection, kind.id))) << "a copy was deleted on a guess";
    documents.failNext(Method::batchGet, Platform::Cloud::CloudError::Code::unavailable, 0);
    on(desk, [this] { return desk.sync->syncLocalChanges(); });
  }

  EXPECT_TRUE(turnEventsUntil([&] { return !documents.document(DocPath(kind.collection, kind.id)); }))
      << "the older copy stayed in the cloud";
  EXPECT_FALSE(kind.stored(*this, *desk.store)) << "the deleting computer took the older copy";
  EXPECT_TRUE(turnEventsUntil([&] { return !kind.stored(*this, *laptop.store); }));
  EXPECT_EQ(marks.count(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    CloudSyncEngineTest, AnOlderCopyAfterAPrunedDeletion,
    ::testing::Values(LateCopy{&taskKind, HeardBy::listener, false}, LateCopy{&taskKind, HeardBy::pull, false},
                      LateCopy{&projectKind, HeardBy::listener, false}, LateCopy{&projectKind, HeardBy::pull, false},
                      LateCopy{&tagKind, HeardBy::pull, false}, LateCopy{&taskKind, HeardBy::listener, true},
                      LateCopy{&taskKind, HeardBy::pull, true}, LateCopy{&sectionKind, HeardBy::listener, true},
                      LateCopy{&areaKind, HeardBy::pull, true}),
    [](const ::testing::TestParamInfo<LateCopy>& info) {
      return std::string(info.param.kind->name) + (info.param.heardBy == HeardBy::pull ? "ReadByAPull" : "HeardByTheListener") +
             (info.param.unreadable ? "WhileItsDeletionCannotBeRead" : "");
    });

// Deletions the cloud took leave no mark here once a pull has read their documents in the cloud,
// however many there were; records made elsewhere afterwards (a task's first copy carries no
// stamp, so it is weighed against a deletion it cannot have) are applied as before, and so is an
// edit made after the deletion. Before, each deletion kept a line in the marks file for good.
TEST_F(CloudSyncEngineTest, DeletionsTheCloudKeepsLeaveNoMarkAndLaterRecordsAreApplied) {
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  const auto desks = stores(desk);
  const std::vector<std::string> ids = {"T1", "T2", "T3", "T4", "T5"};
  for (const auto& id : ids) {
    on(desk, [&] { return desks.taskDB->addTask(id, inboxTask(id, "Pack " + id), "inbox", std::nullopt, false); });
  }
  on(desk, [&] { return desks.projectDB->addProject(plan("Plan")); });
  flush(desk);
  for (const auto& id : ids) {
    on(desk, [&] { return desks.taskDB->deleteTask(id); });
    on(desk, [&] { return desks.taskDB->deleteTask(id); });
  }
  on(desk, [&] { return desks.projectDB->deleteProject("P1"); });
  flush(desk);
  const auto& marks = desk.store->editMarks();
  ASSERT_TRUE(marks.deletion("task", "T1")) << "the deletion the cloud took is remembered until a pull";
  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  for (const auto& id : ids) EXPECT_FALSE(marks.deletion("task", id)) << id << ": a mark the cloud's document replaces";
  EXPECT_FALSE(marks.deletion("project", "P1"));
  EXPECT_EQ(marks.count(), 0U);

  const auto laptops = stores(laptop);
  on(laptop, [&] { return laptops.taskDB->addTask("T9", inboxTask("T9", "Later"), "inbox", std::nullopt, false); });
  auto later = plan("Later");
  later.id = "P9";
  on(laptop, [&] { return laptops.projectDB->addProject(later); });
  flush(laptop);
  EXPECT_TRUE(stores(desk, "T9", [](const ZelCore::TaskDo&) { return true; })) << "the listener dropped a new task";
  EXPECT_TRUE(turnEventsUntil([&] { return run(desk.store->fetchProject("P9")).has_value(); }));
  {
    const Platform::DependencyScope scope(desk.values);
    Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
  }
  on(laptop, [&] { return laptops.taskDB->addTask("T8", inboxTask("T8", "Read by a pull"), "inbox", std::nullopt, false); });
  flush(laptop);
  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  EXPECT_TRUE(run(desk.store->fetchTask("T8"))) << "the pull dropped a new task";
  EXPECT_TRUE(documents.document(DocPath("tasks", "T8")));
}

// An import that fails part-way (a look-up of a project it renames is not answered) while a pull
// runs: the pull sends none of the records the import had written and then took back, so neither
// the cloud nor the next pull brings them back. Before, the pull read the import's records from the
// store's shared context while the import's saves were held, and sent them through the live
// clients: the area and the project the failed import had made were in the cloud and came back
// at the next pull.
TEST_F(CloudSyncEngineTest, AnImportThatFailsWhileAPullRunsLeavesNothingOfItInTheCloud) {
  const auto holding = std::make_shared<HoldingAuthClient>();
  desk.values.set<FirebaseAuthClientKey>(holding);
  const auto desks = stores(desk);
  on(desk, [&] { return desks.projectDB->addProject(plan("Plan")); });
  flush(desk);
  const auto transfer = [&] {
    const Platform::DependencyScope scope(desk.values);
    return GeneralSettingsDatabase::live();
  }();
  const auto exported = [&] {
    const Platform::DependencyScope scope(desk.values);
    return transfer.exportData();
  }();
  ASSERT_TRUE(exported);
  auto json = Platform::parseJson(*Platform::readFileIfExists(*exported));
  auto area = ZelCore::Area("0000FF", "", "tray", "A9", 2, true, false, "Imported area");
  json["areas"].push_back(SDArea::initFromArea(area).toJson());
  auto made = ZelCore::Project("noArea", false, "FF0000", std::nullopt, "", "folder", "P9", 1, false, false, "", {},
                               "Imported project");
  json["projects"].insert(json["projects"].begin(), SDProject::initFromProject(made).toJson());
  for (auto& project : json["projects"]) {
    if (project["id"] == "P1") project["title"] = "Plan, renamed by the file";
  }
  const auto file = folder.path() / "import.json";
  Platform::writeFileAtomically(file, json.dump());

  // The import waits in the look-up of P1, after writing A9 and P9; the pull runs meanwhile.
  holding->holdNext(HoldingAuthClient::Answer::code);
  auto importing = [&] {
    const Platform::DependencyScope scope(desk.values);
    return Platform::spawn(transfer.importData(file));
  }();
  ASSERT_TRUE(turnEventsUntil([&] { return holding->reached(); })) << "the import never looked P1 up";
  auto pulling = [&] {
    const Platform::DependencyScope scope(desk.values);
    return Platform::spawn(desk.sync->syncLocalChanges());
  }();
  turnEventsUntil([&] { return pulling.isFinished(); }, 2s);
  holding->release(true);
  ASSERT_TRUE(turnEventsUntil([&] { return importing.isFinished() && pulling.isFinished(); }));
  EXPECT_THROW(run(importing.value()), std::runtime_error);
  flush(desk);
  EXPECT_FALSE(documents.document(DocPath("areas", "A9"))) << "the pull sent the failed import's area";
  EXPECT_FALSE(documents.document(DocPath("projects", "P9"))) << "the pull sent the failed import's project";

  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  EXPECT_FALSE(run(desk.store->fetchArea("A9"))) << "the next pull brought the area back";
  EXPECT_FALSE(run(desk.store->fetchProject("P9"))) << "the next pull brought the project back";
  EXPECT_EQ(run(desk.store->fetchProject("P1"))->title, "Plan");
}

// A record's new place in its list (its index) written on one computer while that computer's read
// of the record's document waits and the other deletes the record for good. The index write lands
// after the deletion and may change only a document that still exists: the cloud keeps no
// document of the record, neither computer holds it after a pull, and the refused write is no
// sync problem. Before, the write made a document holding only the index, and the record came
// back as an empty one.
struct Reindexed {
  const RecordKind* kind;
  std::function<Platform::Async<void>(const FirestoreClient&)> upload;
};
struct IndexDuringADeletion : CloudSyncEngineTest, ::testing::WithParamInterface<Reindexed> {};

TEST_P(IndexDuringADeletion, WritesNothingOfTheGoneRecord) {
  const auto& kind = *GetParam().kind;
  kind.make(*this, desk);
  flush(desk);
  on(laptop, [this] { return laptop.sync->performSync(); });
  ASSERT_TRUE(turnEventsUntil([&] { return kind.stored(*this, *laptop.store); }));
  // Heard on the database's strand, as the program hears it.
  std::mutex hearingMutex;
  std::vector<Platform::Cloud::WriteRejection> refused;
  const auto hearing = laptop.database->onWriteRejected([&](const Platform::Cloud::WriteRejection& rejection) {
    const std::scoped_lock lock(hearingMutex);
    refused.push_back(rejection);
    CloudPlatform::reportRefusedWrite(rejection);
  });
  Platform::Shared(SharedKeys::cloudSyncProblem).set("");

  documents.holdNextRead();
  auto indexing = [&] {
    const Platform::DependencyScope scope(laptop.values);
    return Platform::spawn(GetParam().upload(*Platform::Dependency<FirestoreClientKey>{}()));
  }();
  ASSERT_TRUE(turnEventsUntil([&] { return documents.readHeld(); })) << "the index write never read";
  on(desk, [&] { return kind.purge(stores(desk)); });
  flush(desk);
  ASSERT_FALSE(documents.document(DocPath(kind.collection, kind.id)));
  documents.releaseRead();
  ASSERT_TRUE(turnEventsUntil([&] { return indexing.isFinished(); }));
  run(indexing.value());
  flush(laptop);

  EXPECT_FALSE(documents.document(DocPath(kind.collection, kind.id))) << "the index write made a document";
  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  on(laptop, [this] { return laptop.sync->syncLocalChanges(); });
  settle(*desk.database);
  settle(*laptop.database);
  EXPECT_FALSE(documents.document(DocPath(kind.collection, kind.id)));
  EXPECT_FALSE(kind.stored(*this, *desk.store)) << "the record came back here";
  EXPECT_FALSE(kind.stored(*this, *laptop.store)) << "the record came back on the computer that wrote its index";
  const std::scoped_lock lock(hearingMutex);
  ASSERT_THAT(refused, ::testing::SizeIs(1));
  EXPECT_TRUE(refused.front().mustExist);
  EXPECT_EQ(refused.front().error.code(), Platform::Cloud::CloudError::Code::notFound);
  EXPECT_EQ(Platform::Shared(SharedKeys::cloudSyncProblem).value(), "") << "a refused index write was shown";
}

INSTANTIATE_TEST_SUITE_P(
    CloudSyncEngineTest, IndexDuringADeletion,
    ::testing::Values(
        Reindexed{&areaKind, [](const FirestoreClient& cloud) { return cloud.areaClient->uploadIndex("A1", 7); }},
        Reindexed{&projectKind, [](const FirestoreClient& cloud) { return cloud.projectClient->uploadIndex("P1", 7); }},
        Reindexed{&sectionKind,
                  [](const FirestoreClient& cloud) { return cloud.projectSectionClient->uploadIndex("S1", 7); }}),
    [](const ::testing::TestParamInfo<Reindexed>& info) { return std::string(info.param.kind->name); });

}  // namespace
}  // namespace Vorna::CloudTesting
