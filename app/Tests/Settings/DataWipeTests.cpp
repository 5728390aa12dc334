/*
 * Runs the confirmed delete of the data page against record stores and checks what is left
 * afterwards. A test seeds records through the fixture, builds a feature store that shares the
 * fixture's reminder set and undo counter, then sends the two delete actions and waits for idle.
 * Results are read back from the database, from the shared values and from those recorders.
 * Seeding comes before the wipe, and the case where the project step fails pins the order of the
 * wipe's steps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderScheduler.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Sources/Settings/DataAndSync/DataAndSyncFeature.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Shared/Shared.hpp"

namespace {

using Vorna::DataAndSyncFeature;
namespace SharedKeys = Vorna::SharedKeys;

// The reminders the wipe withdraws, by task id.
struct RecordingReminders final : Vorna::TaskReminderScheduler {
  // Held through a pointer because the scheduler's methods are const: they may change the set it
  // points to, but not a plain member.
  std::shared_ptr<std::set<std::string>> pending = std::make_shared<std::set<std::string>>();
  void add(Platform::NotificationRequest request) const override { pending->insert(request.identifier); }
  void removePending(std::vector<std::string> identifiers) const override {
    // Erasing an id that is absent does nothing, so tasks without a pending reminder can be
    // withdrawn too, as in the tests that leave the set empty.
    for (const auto& id : identifiers) pending->erase(id);
  }
  // Empty even while the set holds ids. A wipe that asked the scheduler what to withdraw would
  // find nothing here, so the ids have to come from the tasks.
  std::vector<Platform::NotificationRequest> pendingRequests() const override { return {}; }
};

// The wipe of the data page over the real store: every kind of record stored, tasks with pending
// reminders, a main window whose undo history is counted.
struct DataWipe : Vorna::Testing::WorkspaceFixture {
  std::shared_ptr<int> undoCleared = std::make_shared<int>(0);
  std::shared_ptr<RecordingReminders> reminders = std::make_shared<RecordingReminders>();

  // Without an argument the database stays the one that the process defaults supply; a test passes
  // its own to make a step fail.
  Platform::TestStore<DataAndSyncFeature> makeStore(std::shared_ptr<Vorna::ModelActorDatabase> store = nullptr) {
    // Made here, outside the store, so the values the wipe reaches do not hold the store's context.
    (void)Platform::Dependency<Vorna::NotificationManagerProvider>{}();
    (void)Platform::Dependency<Vorna::EventCacheManagerKey>{}();
    (void)Platform::Dependency<Vorna::DataManagerKey>{}();
    return Platform::TestStore<DataAndSyncFeature>{loop, clock, DataAndSyncFeature::State{}, [this, store](auto& values) {
                                                     // Replaces the whole set of values, so it has to
                                                     // come first: done after the lines below, it would
                                                     // discard the clock, the reminders and the undo
                                                     // counter.
                                                     values = Platform::DependencyValues::processDefault();
                                                     values.template set<Platform::ContinuousClockKey>(clock);
                                                     if (store) values.template set<Vorna::SwiftDataKey>(store);
                                                     values.template set<Vorna::TaskReminderSchedulerKey>(reminders);
                                                     // The closure copies the pointer, so its count shows
                                                     // up in the fixture's own member.
                                                     values.template set<Vorna::ClearUndoHistoryKey>([count = undoCleared] { ++*count; });
                                                   }};
  }
  // Stores one task, section, area and tag, but puts the project in the shared list only. That
  // lets it fill a store that cannot hold projects; a test that needs a project record adds it
  // itself.
  void seedWorkspace(Vorna::ModelActorDatabase& store) {
    await(store.addTask(makeTask("T", "P")));
    await(store.addSection(makeSection("S", "P")));
    await(store.addArea(makeArea("A")));
    await(store.addTag(ZelCore::UserTag("t", "Tag", "FF0000", Platform::Date(1))));
    Platform::Shared(SharedKeys::allProjects).set({makeProject("P")});
  }
  // Counts inside the database's own context, so it sees the stored records and not the shared
  // lists.
  template <class Record>
  std::size_t countOf(Vorna::ModelActorDatabase& store) {
    return await(store.run([](Platform::ModelContext& c) { return c.fetchCount<Record>(); }));
  }
  // Keeps the list's order, so comparing the result checks the order as well as the ids.
  static std::vector<std::string> projectIDs() {
    std::vector<std::string> ids;
    for (const auto& project : Platform::Shared(SharedKeys::allProjects).value()) ids.push_back(project.id);
    return ids;
  }
  static std::optional<std::string> warningTitle() {
    const auto shown = Platform::Shared(SharedKeys::warning).value();
    return shown ? std::optional(shown->title) : std::nullopt;
  }
  // The closures state the change each action must make. The deletion itself runs after the
  // confirmation, so checks made before the loop is idle could still see the old records.
  void wipe(Platform::TestStore<DataAndSyncFeature>& store) {
    store.send(DataAndSyncFeature::DeleteTapped{}, [](auto& s) { s.showDeleteConfirmation = true; });
    store.send(DataAndSyncFeature::DeleteConfirmed{}, [](auto& s) { s.showDeleteConfirmation = false; });
    store.runUntilIdle();
  }
};

TEST_F(DataWipe, removesTheRecordsAndTheirRemindersKeepsTheBuiltInListsAndClearsUndo) {
  // One task only in the store, one only in "allTasks": both reminders go.
  await(db->addTask(makeTask("R", "P")));
  Platform::Shared(SharedKeys::allTasks).upsert(makeTask("C", "P"));
  *reminders->pending = {"R", "C", "T"};
  // Without this record the project count below would be 0 before the wipe and prove nothing.
  await(db->addProject(makeProject("P")));
  seedWorkspace(*db);
  // Starts on, so the false read afterwards is the wipe's doing.
  Platform::Shared(SharedKeys::cloudSync).set(true);

  auto store = makeStore();
  wipe(store);

  EXPECT_FALSE(Platform::Shared(SharedKeys::cloudSync).value());
  EXPECT_TRUE(reminders->pending->empty()) << "no reminder fires with a deleted title";
  EXPECT_EQ(countOf<Vorna::SDTaskDo>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDProject>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDProjectSection>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDArea>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDUserTag>(*db), 0u);
  EXPECT_FALSE(await(db->run([](Platform::ModelContext& c) { return c.hasChanges(); }))) << "the deletions are saved, so a quit cannot bring them back";
  EXPECT_EQ(projectIDs(), (std::vector<std::string>{"inbox", "completed", "deleted"}));
  EXPECT_EQ(*undoCleared, 1);
  EXPECT_EQ(warningTitle(), DataAndSyncFeature::deletedTitle);
}

// The first failing step ends the wipe: what comes after it stays, and the user is told.
TEST_F(DataWipe, aFailureAtTheProjectsStopsThereAndSaysSo) {
  // Counts split at the failing step: the task goes from 1 to 0, while section, area and tag stay
  // at 1.
  auto withoutProjects = Vorna::Testing::storeWithoutProjects();
  seedWorkspace(*withoutProjects);

  auto store = makeStore(withoutProjects);
  wipe(store);

  EXPECT_EQ(countOf<Vorna::SDTaskDo>(*withoutProjects), 0u) << "the step before went";
  EXPECT_EQ(countOf<Vorna::SDProjectSection>(*withoutProjects), 1u) << "nothing after the failure ran";
  EXPECT_EQ(countOf<Vorna::SDArea>(*withoutProjects), 1u);
  EXPECT_EQ(countOf<Vorna::SDUserTag>(*withoutProjects), 1u);
  EXPECT_EQ(projectIDs(), std::vector<std::string>{"P"}) << "its step failed before the lists were replaced";
  EXPECT_EQ(warningTitle(), DataAndSyncFeature::deleteFailedTitle);
  EXPECT_EQ(*undoCleared, 1) << "the tasks are gone, so their undo steps go too";
}

// The flag already has the value the wipe would give it, so the deletion must not depend on seeing
// it change.
TEST_F(DataWipe, withSyncAlreadyOffTheWipeStillRuns) {
  seedWorkspace(*db);
  Platform::Shared(SharedKeys::cloudSync).set(false);
  auto store = makeStore();
  wipe(store);
  EXPECT_EQ(countOf<Vorna::SDTaskDo>(*db), 0u);
  EXPECT_FALSE(Platform::Shared(SharedKeys::cloudSync).value());
  EXPECT_EQ(warningTitle(), DataAndSyncFeature::deletedTitle);
}

}  // namespace
