/*
 * Exercises the project operations against a test store, a fake cloud and the shared lists the
 * interface reads. Tests put projects in the store directly, call one operation, and then compare
 * three results: the stored record, the shared "allProjects" list and the log of outgoing calls.
 * Reading the log also empties it, so each expectation covers just the calls made since the last
 * read. The cases cover reading, adding, limits, renumbering, uploading, deletion, remote changes
 * and completion with undo. One test changes the store in the middle of a renumbering pass to
 * check that the pass does not write back old data.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/UserInfo.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Undo/UndoManager.hpp"

namespace {

using testing::ElementsAre;
using Vorna::SharedKeys::allProjects;
using Vorna::SharedKeys::allSections;
using Vorna::SharedKeys::allTasks;
using Vorna::Testing::WorkspaceFixture;

// Both helpers go straight to the database. A project stored this way appears neither in
// "allProjects" nor in the log, so whatever shows up there later comes from the operation under
// test.
struct ProjectStore : WorkspaceFixture {
  void storeProject(const ZelCore::Project& project) { await(db->addProject(project)); }
  std::optional<ZelCore::Project> storedProject(std::string id) { return await(db->fetchProject(std::move(id))); }
};

TEST_F(ProjectStore, FullReadPutsTheBaseProjectsFirstAndRenumbersEachAreaInTheBackground) {
  // P and Q share index 7, so the pass has to give them distinct places. "completed" and "deleted"
  // are not stored at all, yet the full read must still return them.
  storeProject(makeProject("inbox", "A", 0));
  storeProject(makeProject("recentlyDeleted", "A", 1));
  storeProject(makeProject("P", "A", 7));
  storeProject(makeProject("Q", "A", 7));
  Platform::Shared(Vorna::SharedKeys::allAreas).set({makeArea("A")});

  const auto all = await(projects.fetchAllProjects());
  std::vector<std::string> ids;
  for (const auto& p : all) ids.push_back(p.id);
  EXPECT_THAT(ids, ElementsAre("inbox", "completed", "deleted", "recentlyDeleted", "P", "Q"));
  EXPECT_TRUE(all[0].baseProject);

  loop.runUntilIdle();  // the renumbering pass nobody awaits
  // The stored base projects take places in the area too: inbox gets 0 and recentlyDeleted 1, so P
  // and Q follow at 2 and 3.
  EXPECT_EQ(storedProject("inbox")->index, 0);
  EXPECT_EQ(storedProject("recentlyDeleted")->index, 1);
  EXPECT_EQ(storedProject("P")->index, 2);
  EXPECT_EQ(storedProject("Q")->index, 3);
}

TEST_F(ProjectStore, AddingStoresUploadsAndCountsOnlyANewProject) {
  // A built-in id is ignored without an error: nothing is stored, uploaded or tracked.
  await(projects.addProject(makeProject("deleted")));
  EXPECT_TRUE(log->take().empty());
  EXPECT_FALSE(storedProject("deleted"));

  await(projects.addProject(makeProject("P", "A", 4)));
  EXPECT_EQ(storedProject("P")->index, 4);
  EXPECT_EQ(idsOf(allProjects), "P");
  EXPECT_THAT(log->take(), ElementsAre("projectUpload P#4", "track Project Created"));

  auto renamed = makeProject("P", "A", 4);
  renamed.title = "Renamed";
  // Z follows P in the list, so the check below shows that the update replaces P where it stands
  // instead of moving it to the end.
  Platform::Shared(allProjects).append(makeProject("Z"));
  await(projects.addProject(renamed));
  EXPECT_EQ(storedProject("P")->title, "Renamed");
  EXPECT_EQ(idsOf(allProjects), "P Z");
  EXPECT_EQ(Platform::Shared(allProjects).value()[0].title, "Renamed");
  // An update: uploaded only when the cloud holds the project, no creation counted.
  EXPECT_THAT(log->take(), ElementsAre("projectFetch P"));
}

TEST_F(ProjectStore, AFullAreaRefusesNewAndMovedProjectsButNotEdits) {
  // Fifty projects fill the area exactly, so both the new N and the moved M would be the 51st.
  for (int i = 0; i < 50; ++i) storeProject(makeProject("F" + std::to_string(i), "Full", i));
  storeProject(makeProject("M", "Other"));

  EXPECT_THROW(await(projects.addProject(makeProject("N", "Full"))), Vorna::WorkspaceLimitError);
  EXPECT_FALSE(storedProject("N"));
  EXPECT_THROW(await(projects.updateProject(makeProject("M", "Full"))), Vorna::WorkspaceLimitError);
  // The refusal has to come before any write: M keeps its old area, and neither the shared list
  // nor the log shows a trace of the attempt.
  EXPECT_EQ(storedProject("M")->areaID, "Other");
  EXPECT_TRUE(Platform::Shared(allProjects).value().empty());
  EXPECT_TRUE(log->take().empty());

  // F3 already belongs to the full area, so saving it leaves the count at 50.
  auto edited = makeProject("F3", "Full", 3);
  edited.title = "Edited";
  await(projects.updateProject(edited));
  EXPECT_EQ(storedProject("F3")->title, "Edited");
  // A local edit leaves this flag set, whereas a project applied from remote, tested further down,
  // leaves it unset.
  EXPECT_TRUE(storedFlag<Vorna::SDProject>("F3"));
}

// "allProjects" holds what the store holds: a project the store does not have stays out of it.
TEST_F(ProjectStore, UpdatingAnUnknownProjectPublishesNothingAndUploadsOnlyWhatTheCloudHolds) {
  await(projects.updateProject(makeProject("ghost")));
  EXPECT_FALSE(storedProject("ghost"));
  EXPECT_EQ(idsOf(allProjects), "");
  EXPECT_THAT(log->take(), ElementsAre("projectFetch ghost"));

  // Once the fake cloud holds the id, the look-up finds it and the upload follows, even though the
  // local store still has no such project.
  projectCloud->held = {"ghost"};
  await(projects.updateProject(makeProject("ghost", "A", 2)));
  EXPECT_THAT(log->take(), ElementsAre("projectFetch ghost", "projectUpload ghost#2"));
}

TEST_F(ProjectStore, RenumberingAnAreaSavesOnlyTheProjectsThatMove) {
  struct Case {
    std::vector<std::int64_t> indexes;
    std::size_t saved;
  };
  // {3, 3, 7} becomes 0, 1, 2, so all three are saved. In {0, 5, 2} the first stays at 0, the one
  // at 2 moves to 1 and the one at 5 moves to 2, so two are saved. A sequence already in order and
  // an empty area save nothing.
  const std::vector<Case> cases{{{3, 3, 7}, 3}, {{0, 1, 2}, 0}, {{}, 0}, {{0, 5, 2}, 2}};
  int round = 0;
  for (const auto& c : cases) {
    // Each case gets an area and ids of its own (R0 with R0p0, R0p1 and so on), so projects from
    // earlier cases cannot affect its numbering.
    const auto area = "R" + std::to_string(round++);
    for (std::size_t i = 0; i < c.indexes.size(); ++i) {
      storeProject(makeProject(area + "p" + std::to_string(i), area, c.indexes[i]));
    }
    log->take();
    const auto result = await(projects.reorderProjectsInArea(area));
    ASSERT_EQ(result.size(), c.indexes.size());
    for (std::size_t i = 0; i < result.size(); ++i) {
      EXPECT_EQ(result[i].index, static_cast<std::int64_t>(i));
      EXPECT_EQ(storedProject(result[i].id)->index, static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(log->take().size(), c.saved) << area;  // one cloud look-up per saved project
  }
}

// What a board does while the renumbering pass runs: Q is deleted, R is moved and renamed.
Platform::Async<void> deleteQAndMoveR(std::shared_ptr<Vorna::ModelActorDatabase> db) {
  // The database pointer is a by-value parameter, so the coroutine keeps its own copy and the
  // database stays alive across each suspension.
  auto deleting = db->deleteProject("Q");
  co_await std::move(deleting);
  auto saving = db->save();
  co_await std::move(saving);
  // The shared list is changed along with the store, as a board would leave it, so the test can
  // tell whether the pass puts Q back in either place.
  Platform::Shared(allProjects).remove(std::string("Q"));
  auto moved = WorkspaceFixture::makeProject("R", "A", 7);
  moved.title = "Moved";
  auto moving = db->updateProject(moved, true);
  co_await std::move(moving);
  Platform::Shared(allProjects).upsert(moved);
}

// The pass works from what it read; each of its writes reads the stored project again in the same
// store turn, so a project deleted meanwhile is not brought back (into the store or the sidebar)
// and one moved meanwhile keeps its new place and everything else it has.
TEST_F(ProjectStore, RenumberingNeverRevivesADeletedProjectNorUndoesAMove) {
  // Left undisturbed, the pass would turn 5, 6 and 9 into 0, 1 and 2. The projects are also put in
  // the shared list, because the writes of the pass must be right there as well.
  for (const auto& [id, index] : std::vector<std::pair<std::string, std::int64_t>>{{"P", 5}, {"Q", 6}, {"R", 9}}) {
    storeProject(makeProject(id, "A", index));
    Platform::Shared(allProjects).append(makeProject(id, "A", index));
  }
  bool interfered = false;
  // Runs while the pass waits for the cloud's answer about P, after it has read the area but
  // before it has dealt with Q and R. The flag limits the interference to one time. The lambda is
  // not a coroutine itself; it returns one that holds nothing of the lambda's captures by
  // reference.
  projectCloud->beforeAnswer = [db = db, &interfered](std::string id) -> Platform::Async<void> {
    if (id != "P" || interfered) return [] () -> Platform::Async<void> { co_return; }();
    interfered = true;
    return deleteQAndMoveR(db);
  };

  await(projects.reorderProjectsInArea("A"));
  // If the hook never ran, the expectations below would say nothing about interference, so the
  // test stops here.
  ASSERT_TRUE(interfered);
  EXPECT_EQ(storedProject("P")->index, 0);
  EXPECT_FALSE(storedProject("Q"));
  // R would have received index 2 from what the pass first read. Keeping 7 shows that the stored
  // project was looked at again before writing.
  EXPECT_EQ(storedProject("R")->index, 7);
  EXPECT_EQ(storedProject("R")->title, "Moved");
  EXPECT_EQ(idsOf(allProjects), "P R");
  EXPECT_EQ(Platform::Shared(allProjects).value()[0].index, 0);
  EXPECT_EQ(Platform::Shared(allProjects).value()[1].title, "Moved");
  // The hook refers to a local variable of this test, so it is removed before that variable goes
  // out of scope.
  projectCloud->beforeAnswer = nullptr;
}

TEST_F(ProjectStore, UploadPassSendsEveryProjectInOrderAndStopsAtTheFirstFailure) {
  storeProject(makeProject("P", "A", 0));
  storeProject(makeProject("Q", "A", 1));
  storeProject(makeProject("R", "A", 2));
  // The failing upload is still logged, so Q is the last entry and R never appears. The three
  // built-in lists come first although this test did not store them.
  projectCloud->failUploads = {"Q"};
  EXPECT_THROW(await(projects.syncLocalChanges()), std::runtime_error);
  EXPECT_THAT(log->take(), ElementsAre("projectUpload inbox#0", "projectUpload completed#0", "projectUpload deleted#0",
                                       "projectUpload P#0", "projectUpload Q#1"));
}

TEST_F(ProjectStore, DeletingAProjectTakesItsSectionsAndEveryTaskFiledUnderIt) {
  storeProject(makeProject("P"));
  seedSection("SA", "P");
  // Gives SA index 0 and SB index 1024, which fixes the order in which the sections are deleted
  // and so the call sequence expected below.
  await(db->updateSection(makeSection("SA", "P", 0), false));
  seedSection("SB", "P");
  await(db->updateSection(makeSection("SB", "P", 1024), false));
  seed(makeTask("t1", "P", "P"));
  seed(makeTask("t2", "P", "SA"));
  seed(makeTask("t3", "P", "SB"));
  // Completed and deleted tasks no longer name P as their project. Only the remembered earlier
  // project ties t4 and t5 to it, and that must be enough to delete them. t6 remembers another
  // project and has to stay.
  auto done = makeTask("t4", "completed", "completed", 1);
  done.beforeDoneProjectID = "P";
  seed(done);
  auto trashed = makeTask("t5", "deleted", "deleted", 2);
  trashed.beforeDoneProjectID = "P";
  seed(trashed);
  auto elsewhere = makeTask("t6", "completed", "completed");
  elsewhere.beforeDoneProjectID = "Other";
  seed(elsewhere);
  seed(makeTask("t7", "P", "SX"));  // names no section of the project
  Platform::Shared(allProjects).append(makeProject("P"));
  Platform::Shared(allSections).set({makeSection("SA", "P"), makeSection("SB", "P")});
  log->take();

  await(projects.deleteProject("P"));
  EXPECT_FALSE(storedProject("P"));
  for (const auto* id : {"t1", "t2", "t3", "t4", "t5"}) {
    EXPECT_FALSE(stored(id)) << id;
    EXPECT_FALSE(cached(id)) << id;
  }
  EXPECT_TRUE(stored("t6"));
  EXPECT_TRUE(stored("t7"));
  EXPECT_TRUE(cached("t7"));
  EXPECT_TRUE(Platform::Shared(allProjects).value().empty());
  EXPECT_TRUE(Platform::Shared(allSections).value().empty());
  EXPECT_FALSE(await(db->fetchSection("SA")));
  // Saved once at the end: nothing is left pending.
  EXPECT_FALSE(await(db->run([](Platform::ModelContext& c) { return c.hasChanges(); })));

  std::vector<std::string> order;
  // Other calls are filtered out, so the sequence below covers deletions and tracking alone.
  for (const auto& call : log->take()) {
    if (call.starts_with("cloudDelete") || call.starts_with("sectionDelete") || call.starts_with("track")) {
      order.push_back(call);
    }
  }
  // P's own list goes first, handled like a section with the project's id, then SA and SB, then
  // the completed and deleted tasks, and the project itself is tracked last. Within each list the
  // tasks go before their section. Each task deletion is logged twice, and so is each section
  // deletion, once on either side of its tracking call.
  EXPECT_THAT(order, ElementsAre("cloudDelete t1", "cloudDelete t1", "sectionDelete P", "track Section Deleted",
                                 "sectionDelete P", "cloudDelete t2", "cloudDelete t2", "sectionDelete SA",
                                 "track Section Deleted", "sectionDelete SA", "cloudDelete t3", "cloudDelete t3",
                                 "sectionDelete SB", "track Section Deleted", "sectionDelete SB", "cloudDelete t4",
                                 "cloudDelete t4", "cloudDelete t5", "cloudDelete t5", "track Project Deleted"));

  await(projects.deleteProject("inbox"));
  EXPECT_TRUE(log->take().empty());
}

TEST_F(ProjectStore, RemoteProjectsAlwaysWinAndWipeLeavesSectionsAndTasks) {
  await(projects.applyRemoteProject(makeProject("deleted")));
  EXPECT_TRUE(Platform::Shared(allProjects).value().empty());

  // P is in the shared list but not in the store, so the first remote copy is an insertion and the
  // second overwrites a stored record. X in front shows that P keeps its position.
  Platform::Shared(allProjects).set({makeProject("X"), makeProject("P")});
  auto remote = makeProject("P", "B", 9);
  remote.isCompleted = true;
  await(projects.applyRemoteProject(remote));
  EXPECT_EQ(storedProject("P")->areaID, "B");
  remote.title = "Changed elsewhere";
  await(projects.applyRemoteProject(remote));
  EXPECT_EQ(storedProject("P")->title, "Changed elsewhere");
  EXPECT_FALSE(storedFlag<Vorna::SDProject>("P"));
  EXPECT_EQ(idsOf(allProjects), "X P");
  EXPECT_TRUE(log->take().empty());  // nothing uploaded

  seedSection("S", "P");
  seed(makeTask("T", "P"));
  // Clears the projects alone; the section and task seeded under P must survive.
  await(projects.deleteAllProjects());
  EXPECT_FALSE(storedProject("P"));
  EXPECT_TRUE(Platform::Shared(allProjects).value().empty());
  EXPECT_TRUE(await(db->fetchSection("S")));
  EXPECT_TRUE(stored("T"));
}

// Adds an undo manager to the database. The notification center is declared first because the
// manager is built with it, and members are destroyed in reverse order, so the center also
// outlives the fixture's use of it.
struct ProjectCompletion : ProjectStore {
  Platform::NotificationCenter center;
  std::shared_ptr<Platform::UndoManager> undoManager = std::make_shared<Platform::UndoManager>(center);
  void SetUp() override { await(db->setUndoManager({undoManager})); }
};

TEST_F(ProjectCompletion, CompletesTheOpenTasksAtOneInstantAsOneUndoStep) {
  storeProject(makeProject("P"));
  seed(makeTask("a", "P", "P"));
  seed(makeTask("b", "P", "S1"));
  seed(makeTask("c", "P", "S2"));
  // These two are already done but still filed under P. Completing the project must neither move
  // them nor count them again.
  for (const auto* id : {"d", "e"}) {
    auto done = makeTask(id, "P", "P");
    done.done = true;
    seed(done);
  }
  // Taken before the change so that the undo can be compared with the complete set of tasks rather
  // than with single fields.
  const auto before = await(db->fetchAllTasks());
  log->take();

  await(projects.completeProject("P"));
  const auto project = storedProject("P");
  ASSERT_TRUE(project->completionDate);
  EXPECT_TRUE(project->isCompleted);
  // Each open task moves to the completed list and remembers the project and section it came from.
  // Its dates equal the project's completion date exactly, which holds only if a single instant is
  // used for the whole step.
  for (const auto& [id, section] : std::vector<std::pair<std::string, std::string>>{{"a", "P"}, {"b", "S1"}, {"c", "S2"}}) {
    const auto task = stored(id);
    EXPECT_EQ(task->projectID, "completed");
    EXPECT_EQ(task->sectionID, "completed");
    EXPECT_EQ(task->beforeDoneProjectID, "P");
    EXPECT_EQ(task->beforeDoneSectionID, section);
    EXPECT_EQ(task->completionDate, project->completionDate);
    EXPECT_EQ(task->updatedAt, project->completionDate);
    EXPECT_EQ(cached(id)->projectID, "completed");
  }
  EXPECT_EQ(stored("d")->projectID, "P");
  // Counts a, b and c; d and e were done before.
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::userInfo).value().completedTasks, 3);
  EXPECT_TRUE(Platform::Shared(allProjects).value().find("P")->isCompleted);
  EXPECT_EQ(widgets->recordedReloads().size(), 3u);
  EXPECT_EQ(undoManager->undoActionName(), "Complete Project");

  // One undo has to bring back the project and its tasks together. If they were separate steps,
  // part of the change would remain after it.
  ASSERT_TRUE(await(undoManager->undo()));
  EXPECT_EQ(await(db->fetchAllTasks()), before);
  EXPECT_FALSE(storedProject("P")->isCompleted);

  // The undo reopened the three tasks, so completing again moves and counts them a second time.
  await(projects.completeProject("P"));
  await(projects.uncompleteProject("P"));
  EXPECT_EQ(undoManager->undoActionName(), "Uncomplete Project");
  EXPECT_FALSE(storedProject("P")->isCompleted);
  EXPECT_FALSE(storedProject("P")->completionDate);
  // Uncompleting reopens the project alone; its tasks stay in the completed list, unlike after an
  // undo.
  EXPECT_EQ(stored("a")->projectID, "completed");
  // The count is outside the undo step: 3 + 3.
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::userInfo).value().completedTasks, 6);
}

TEST_F(ProjectCompletion, AProjectWithoutOpenTasksOrABuiltInListTouchesNoUserRecordOrWidget) {
  for (const auto* id : {"inbox", "completed", "deleted"}) {
    await(projects.completeProject(id));
    await(projects.uncompleteProject(id));
  }
  EXPECT_TRUE(log->take().empty());
  // Ignored calls must not register an undo step either, or the user could undo something that
  // changed nothing.
  EXPECT_FALSE(undoManager->canUndo());

  storeProject(makeProject("E"));
  await(projects.completeProject("E"));
  EXPECT_TRUE(storedProject("E")->isCompleted);
  // An empty project is still completed and uploaded. With no task to count, that upload is the
  // only outgoing call.
  EXPECT_THAT(log->take(), ElementsAre("projectUpload E#0"));
  EXPECT_TRUE(widgets->recordedReloads().empty());
}

}  // namespace
