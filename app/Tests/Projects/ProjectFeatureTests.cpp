/*
 * Exercises the project page: loading the project, ordering its sections, walking tasks from the
 * keyboard, and making, reopening and deleting tasks. Sections and tasks reach the page through
 * shared keys, so some tests set those directly, while saved results are checked in the database
 * once the event loop has run. Stores from page state the expected changes beside the actions;
 * stores from live serve where the outcome of the effects matters. A change from another device is
 * played by writing to the database through loop.runToCompletion.
 */
#include <gmock/gmock.h>

#include <chrono>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Projects/ProjectFeature/ProjectFeature.hpp"
#include "app/Tests/Projects/ProjectsTestSupport.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using PF = ProjectFeature;
using ZelCore::Project;
using ZelCore::ProjectSection;
using ZelCore::TaskDo;

struct ProjectPage : ProjectsTest {
  Platform::TestStore<PF> page(const Project& project) { return storeOf<PF>(PF::State(project.id, project)); }
  // A plain store, for what the effects leave in the local store and the shared keys.
  static Platform::Store<PF> live(PF::State state) { return Platform::makeStore<PF>(std::move(state)); }
  static Platform::Store<PF> live(const Project& project) { return live(PF::State(project.id, project)); }
  static std::vector<std::string> ids(const Platform::IdentifiedArray<ProjectSectionFeature::State>& states) {
    std::vector<std::string> out;
    for (const auto& s : states) out.push_back(s.id);
    return out;
  }
  static void setSelection(std::optional<std::string> id) { Platform::Shared(SharedKeys::selectedTask).set(id); }
};

TEST_F(ProjectPage, AppearingReloadsThenRebuildsTheSectionsAndBuiltInListsAreMadeInPlace) {
  for (const char* id : {"inbox", "completed", "deleted"}) {
    SCOPED_TRACE(id);
    Project stale = makeProject(id, "stale");
    auto store = page(stale);
    // Appearing sets off two actions in a fixed order: the project is reloaded first, then the
    // section states are built from it. A built-in list is made inside UpdateProject itself,
    // whereas a stored project comes back later in UpdateProjectValue.
    store.send(PF::OnAppear{});
    store.receive(PF::UpdateProject{}, [&](PF::State& s) { s.project = Project::makeBaseProject(id); });
    store.receive(PF::UpdateSections{}, [&](PF::State& s) { s.sectionStates = PF::sectionStatesOf(s); });
    EXPECT_EQ(ids(store.state().sectionStates), std::vector<std::string>{id});
    store.finish();
  }
  EXPECT_THAT(log->take(), testing::IsEmpty());  // no store read for a built-in list
}

TEST_F(ProjectPage, ANewerReloadCancelsAnOlderOneStillReading) {
  seedProject(makeProject("P", "First"));
  auto store = page(makeProject("P", "Old"));
  // Only one delay is queued, so the first read takes five seconds and the second returns at once
  // with the new title.
  projects->readDelays->push_back(5s);
  store.send(PF::UpdateProject{});
  Project renamed = makeProject("P", "Second");
  loop.runToCompletion(db->updateProject(renamed, true));
  store.send(PF::UpdateProject{});
  store.receive(PF::UpdateProjectValue{renamed}, [&](PF::State& s) { s.project = renamed; });
  store.advance(5s);  // the slow first read ends, its value goes nowhere
  store.finish();
}

TEST_F(ProjectPage, SectionStatesPutNoSectionFirstThenTheProjectsSectionsByIndex) {
  struct Row {
    const char* name;
    std::vector<ProjectSection> sections;
    std::vector<std::string> expected;
  };
  // The project's own id stands first as "No Section", ahead even of a section at -1024. Sorting
  // must be stable, as B and A, both at index 0, stay in stored order. A stored section bearing
  // the project's id is dropped, so that the id appears once.
  const Row rows[] = {
      {"no sections", {}, {"P"}},
      {"other projects never appear", {makeSection("X", "Q", -5000), makeSection("A", "P", 0)}, {"P", "A"}},
      {"by index", {makeSection("B", "P", 2048), makeSection("A", "P", -1024)}, {"P", "A", "B"}},
      {"equal indexes keep their order", {makeSection("B", "P", 0), makeSection("A", "P", 0)}, {"P", "B", "A"}},
      {"a stored section with the project's id gives no second state", {makeSection("P", "P", -9)}, {"P"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::IdentifiedArray<ProjectSection> all;
    for (const auto& s : row.sections) all.append(s);
    Platform::Shared(SharedKeys::allSections).set(all);
    auto store = page(makeProject("P"));
    store.send(PF::UpdateSections{}, [&](PF::State& s) { s.sectionStates = PF::sectionStatesOf(s); });
    EXPECT_EQ(ids(store.state().sectionStates), row.expected);
    EXPECT_EQ(store.state().sectionStates[0].title, "No Section");
    store.finish();
  }
}

TEST_F(ProjectPage, TheKeyboardWalksNoSectionThenEachSectionByIndex) {
  Platform::Shared(SharedKeys::allSections).set({makeSection("S2", "P", 1024), makeSection("S1", "P", 0)});
  // Task z names a section that doesn't exist and is therefore walked with the tasks that have
  // none. Those come first by index: z at 1, then a and y, both at 3, in stored order. S1 at 0
  // follows with b, then S2 at 1024 with c, although c itself has index 0. Task o is left out
  // because it belongs to another project.
  Platform::Shared(SharedKeys::allTasks)
      .set({taskIn("c", "P", "S2", 0), taskIn("b", "P", "S1", 5), taskIn("a", "P", "P", 3),
            taskIn("z", "P", "gone", 1), taskIn("y", "P", "P", 3), taskIn("o", "Other", "S1", 0)});
  auto store = page(makeProject("P"));
  EXPECT_EQ(PF::orderedTaskIDs(store.state()), (std::vector<std::string>{"z", "a", "y", "b", "c"}));
  struct Row {
    const char* name;
    std::optional<std::string> selected;
    bool forward;
    std::string expected;
  };
  // The walk doesn't wrap around: next on c and previous on z stay put. Without a selection, next
  // begins at the front and previous at the back, and o counts as no selection because it isn't on
  // this page.
  const Row rows[] = {
      {"next from nothing", std::nullopt, true, "z"},
      {"previous from nothing", std::nullopt, false, "c"},
      {"next", "a", true, "y"},
      {"next stays on the last", "c", true, "c"},
      {"previous stays on the first", "z", false, "z"},
      {"an unknown selection starts over", "o", true, "z"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setSelection(row.selected);
    store.send(row.forward ? PF::Action(PF::SelectNextTask{}) : PF::Action(PF::SelectPreviousTask{}),
               [&](PF::State& s) { s.selectedTask.set(row.expected); });
  }
  store.finish();
}

// Id expected for the first task or section created in a test.
constexpr const char* firstUUID = "00000000-0000-0000-0000-000000000000";

TEST_F(ProjectPage, ANewTaskOpensAtOnceAndGoesAgainWhenEditingEndsWithNothingInIt) {
  seedProject(makeProject("P"));
  {
    auto store = page(makeProject("P"));
    // The blank task is in the editor as soon as send returns, and saving it follows when the loop
    // runs. The action's two strings don't matter: the task goes to the project's own id, meaning
    // no section.
    store.send(PF::AddButtonTapped{"ignored", "ignored"}, [&](PF::State& s) {
      s.taskEditorState.emplace(PF::blankTask(firstUUID, "P", now));
      s.showTaskEditorSheet = true;
    });
    store.runUntilIdle();
    store.send(PF::UpdateTaskEditorVisibility{false}, [&](PF::State& s) {
      s.showTaskEditorSheet = false;
      s.allTasks.set(Platform::Shared(SharedKeys::allTasks).value());  // stored meanwhile
      s.selectedTask.set(std::string(firstUUID));
    });
    store.finish();
  }
  EXPECT_EQ(stored(firstUUID)->sectionID, "P");
  // A second store starts with the editor open on the stored blank task. A section is selected
  // before editing ends so that clearing it can be seen.
  auto store = live(PF::State("P", makeProject("P"), false, TaskEditorFeature::State(*stored(firstUUID))));
  Platform::Shared(SharedKeys::selectedSections).set({"S"});
  store.send(PF::FinishTaskEdit{});
  EXPECT_FALSE(store.state().taskEditorState);
  loop.runUntilIdle();
  EXPECT_FALSE(stored(firstUUID));
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
  EXPECT_TRUE(Platform::Shared(SharedKeys::selectedSections).value().empty());
}

TEST_F(ProjectPage, AnUntitledTaskThatHoldsAnythingStaysWhenEditingEnds) {
  struct Row {
    const char* name;
    std::function<void(TaskDo&)> fill;
    bool stays;
  };
  // Each row fills at most one field of a blank, untitled task, so that field alone decides
  // whether it stays. An attachment counts by being there, even with nothing set in it.
  const Row rows[] = {
      {"nothing at all", [](TaskDo&) {}, false},
      {"only tags", [](TaskDo& t) { t.tags = {"tag"}; }, true},
      {"an attachment", [](TaskDo& t) { t.attachments.push_back(ZelCore::Attachment{}); }, true},
      {"a start date", [this](TaskDo& t) { t.startDate = now; }, true},
      {"a repeat rule", [](TaskDo& t) { t.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1, {}); }, true},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TaskDo task = PF::blankTask("T" + std::to_string(++n), "P", now);
    row.fill(task);
    seed(task);
    auto store = live(PF::State("P", makeProject("P"), false, TaskEditorFeature::State(task)));
    store.send(PF::FinishTaskEdit{});
    loop.runUntilIdle();
    EXPECT_EQ(stored(task.id).has_value(), row.stays);
  }
}

TEST_F(ProjectPage, TheDeleteKeyDeletesTheHighlightedTasksOneStepEachUnlessAFieldHasFocus) {
  seed(taskIn("A", "P", "P", 0));
  seed(taskIn("B", "P", "P", 1));
  Platform::Shared(SharedKeys::highlightedTasks).set({"A", "B"});
  auto store = live(makeProject("P"));
  // With the title field focused the key belongs to text editing, so the highlighted tasks must
  // stay in P.
  setFocus(FieldType::title);
  store.send(PF::DeleteKeyPressed{});
  loop.runUntilIdle();
  EXPECT_EQ(stored("A")->projectID, "P");
  setFocus(std::nullopt);
  store.send(PF::DeleteKeyPressed{});
  loop.runUntilIdle();
  // Deleting from the page moves a task to the deleted list and keeps its record, unlike the empty
  // task that vanishes when editing ends.
  EXPECT_EQ(stored("A")->projectID, "deleted");
  EXPECT_EQ(stored("B")->projectID, "deleted");
}

TEST_F(ProjectPage, TakingACompletedTaskBackReopensItAndNeverCompletesOne) {
  TaskDo open = taskIn("Open", "P", "P", 0);
  TaskDo done = taskIn("Done", "completed", "completed", 0);
  done.done = true;
  done.completionDate = now;
  // A completed task sits in the completed list and carries the place it came from, which is where
  // reopening puts it back.
  done.beforeDoneProjectID = "P";
  done.beforeDoneSectionID = "P";
  seed(open);
  seed(done);
  auto store = live(makeProject("P"));
  store.send(PF::UndoCompleteTask{"Done", "ignored"});
  store.send(PF::UndoCompleteTask{"Open", "ignored"});
  loop.runUntilIdle();
  EXPECT_EQ(stored("Done")->projectID, "P");
  EXPECT_FALSE(stored("Done")->done);
  EXPECT_EQ(stored("Open")->projectID, "P");  // not completed by a toggle
  EXPECT_FALSE(stored("Open")->done);
}

TEST_F(ProjectPage, TheEditorClosesWhenItsTaskMovesAwayOrIsDeleted) {
  TaskDo task = taskIn("T", "P", "P", 0);
  seed(task);
  seedProject(makeProject("P"));
  seedProject(makeProject("Q"));
  auto store = live(PF::State("P", makeProject("P"), false, TaskEditorFeature::State(task)));
  // Picking the project the page already shows leaves the editor open; picking Q takes the task
  // off this page and closes it.
  store.send(PF::TaskEditorAction{TaskEditorFeature::ProjectSelected{"P"}});
  EXPECT_TRUE(store.state().taskEditorState);
  store.send(PF::TaskEditorAction{TaskEditorFeature::ProjectSelected{"Q"}});
  EXPECT_FALSE(store.state().taskEditorState);
  loop.runUntilIdle();

  setSelection("T");
  auto other = live(PF::State("P", makeProject("P"), false, TaskEditorFeature::State(task)));
  other.send(PF::TaskEditorAction{TaskEditorFeature::DeleteButtonTapped{}});
  EXPECT_FALSE(other.state().taskEditorState);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
  loop.runUntilIdle();
}

TEST_F(ProjectPage, TitleAndNotesEditsStoreOnlyTheirOwnFieldAndOtherBindingsNothing) {
  seedProject(makeProject("P", "Garden"));
  auto store = live(makeProject("P", "Garden"));
  // The notes change on another device meanwhile.
  Project elsewhere = makeProject("P", "Garden");
  elsewhere.notes = "from the phone";
  loop.runToCompletion(db->updateProject(elsewhere, true));
  store.send(PF::Binding::set<&PF::State::project, &Project::title>("Allotment"));
  // A display binding such as the tag picker must not cause a save. The title save before it may
  // write only the title, because the page's copy still has the old notes and would overwrite the
  // newer ones.
  store.send(PF::Binding::set<&PF::State::showTagPicker>(true));
  loop.runUntilIdle();
  EXPECT_EQ(storedProject("P")->title, "Allotment");
  EXPECT_EQ(storedProject("P")->notes, "from the phone");
}

TEST_F(ProjectPage, ANewSectionIsSelectedAndAFailedOneIsShown) {
  seedProject(makeProject("P"));
  auto store = live(makeProject("P"));
  store.send(PF::AddSectionButtonTapped{});
  loop.runUntilIdle();
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedSections).value(), std::vector<std::string>{firstUUID});
  // Set after the first section succeeded. Adding a section depends on a fetch, so breaking that
  // alone is enough to raise the warning.
  projects->failing->insert("fetch");
  store.send(PF::AddSectionButtonTapped{});
  loop.runUntilIdle();
  EXPECT_EQ(warningTitle(), "Error adding section");
}

}  // namespace
}  // namespace Vorna::Testing
