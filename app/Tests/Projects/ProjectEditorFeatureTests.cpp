/*
 * Drives the project editor and its area picker through their actions and checks the state, the
 * stored project and the shared selection and warning. Tests built on storeOf spell out the
 * expected state changes beside the actions, while those built on live look at the results once
 * the loop has run. The fixture holds the database, event loop and clock, plus switches that make
 * store operations fail or finish late. Pending work has to run before a stored value is read,
 * since saving goes on after send returns.
 */
#include <gmock/gmock.h>

#include <chrono>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Projects/ProjectEditor/AreaSelection.hpp"
#include "app/Sources/Projects/ProjectEditor/ProjectEditorFeature.hpp"
#include "app/Tests/Projects/ProjectsTestSupport.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using EF = ProjectEditorFeature;
using ZelCore::Project;
using ZelCore::TaskDo;

struct ProjectEditor : ProjectsTest {
  static Platform::Store<EF> live(const Project& project) { return Platform::makeStore<EF>(EF::State(project)); }
  static Panel page() { return Platform::Shared(SharedKeys::selectedPage).value(); }
  static std::optional<std::string> selectedProject() { return Platform::Shared(SharedKeys::selectedProject).value(); }
};

TEST_F(ProjectEditor, CompletingAsksFirstOnlyWhileTasksAreOpenAndEndsTheEditorOnTheCompletedList) {
  struct Row {
    const char* name;
    bool completed;
    std::vector<bool> tasksDone;
    int counted;
    bool asks;
    bool completes;
  };
  // Only open tasks count: three tasks with one done give 2 and a question, while a list with a
  // single done task gives 0 and completes at once. In the last row the open task is counted, yet
  // nothing is asked because the project is completed already.
  const Row rows[] = {
      {"no tasks: at once", false, {}, 0, false, true},
      {"only done tasks: at once", false, {true}, 0, false, true},
      {"open tasks: asks first", false, {false, false, true}, 2, true, true},
      {"already completed: only counts", true, {false}, 1, false, false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows share one database, so each gets its own project and task ids, such as P3 and P3T2; an
    // earlier row's tasks then can't enter a later count.
    const std::string id = "P" + std::to_string(++n);
    seedProject(makeProject(id, "Garden", row.completed));
    int t = 0;
    for (bool done : row.tasksDone) {
      ++t;
      TaskDo task = taskIn(id + "T" + std::to_string(t), id, id, t);
      task.done = done;
      seed(task);
    }
    Platform::Shared(SharedKeys::selectedProject).set(id);
    auto store = storeOf<EF>(EF::State(makeProject(id, "Garden", row.completed)));
    store.send(EF::CompleteButtonTapped{}, [&](EF::State& s) {
      s.incompleteTaskCount = row.counted;
      s.showCompleteConfirmation = row.asks;
    });
    // Confirming only closes the dialog. The project turns completed in the state when
    // CompleteProjectFinished arrives, so the direct and the confirmed path meet in the receive
    // below.
    if (row.asks) {
      store.send(EF::CompleteConfirmationButtonTapped{}, [](EF::State& s) { s.showCompleteConfirmation = false; });
    }
    if (row.completes) {
      store.receive(EF::CompleteProjectFinished{}, [](EF::State& s) {
        // The expected list is read from the shared key at this moment, so the check asks that the
        // editor agrees with it, whatever completing did to the tasks.
        s.allTasks.set(Platform::Shared(SharedKeys::allTasks).value());
        s.incompleteTaskCount = 0;
        s.isCompleted = true;
        s.shouldDismissEditor = true;
      });
      EXPECT_EQ(page(), Panel::project("completed"));
      EXPECT_EQ(selectedProject(), std::nullopt);
      EXPECT_TRUE(storedProject(id)->isCompleted);
    } else {
      EXPECT_EQ(selectedProject(), id);
    }
    store.finish();
  }
}

TEST_F(ProjectEditor, MarkingActiveAsksAndThenShowsTheProjectsOwnPage) {
  seedProject(makeProject("P", "Garden", true));
  auto store = storeOf<EF>(EF::State(makeProject("P", "Garden", true)));
  store.send(EF::UncompleteButtonTapped{}, [](EF::State& s) { s.showUncompleteConfirmation = true; });
  // Backing out through the binding only drops the flag, so the question has to be raised again
  // before it can be confirmed.
  store.send(EF::Binding::set<&EF::State::showUncompleteConfirmation>(false),
             [](EF::State& s) { s.showUncompleteConfirmation = false; });
  store.send(EF::UncompleteButtonTapped{}, [](EF::State& s) { s.showUncompleteConfirmation = true; });
  store.send(EF::UncompleteConfirmationButtonTapped{}, [](EF::State& s) { s.showUncompleteConfirmation = false; });
  store.receive(EF::UncompleteProjectFinished{}, [](EF::State& s) {
    s.isCompleted = false;
    s.shouldDismissEditor = true;
  });
  EXPECT_EQ(page(), Panel::project("P"));
  EXPECT_FALSE(storedProject("P")->isCompleted);
  store.finish();
}

TEST_F(ProjectEditor, EveryFailureIsShownAndChangesNothingStored) {
  struct Row {
    const char* name;
    const char* failing;
    std::function<void(Platform::Store<EF>&)> act;
    std::string warning;
  };
  // The title appears twice because typing and the Done button both fail in modify but word their
  // warning differently. Completion needs no confirmation here, as the seeded project has no
  // tasks.
  const Row rows[] = {
      {"title edit", "modify", [](auto& s) { s.send(EF::Binding::set<&EF::State::title>("New")); }, "Error updating project"},
      {"colour", "modify", [](auto& s) { s.send(EF::ColorTapped{"FF0000"}); }, "Error updating project"},
      {"icon", "modify", [](auto& s) { s.send(EF::IconTapped{"star.fill"}); }, "Error updating project"},
      {"title done", "modify", [](auto& s) { s.send(EF::TitleDoneButtonTapped{"New"}); }, "Error updating project title"},
      {"completion", "complete", [](auto& s) { s.send(EF::CompleteButtonTapped{}); }, "Error updating project"},
      {"marking active", "uncomplete", [](auto& s) { s.send(EF::UncompleteConfirmationButtonTapped{}); },
       "Error updating project"},
      {"deletion", "delete", [](auto& s) { s.send(EF::DeleteConfirmationButtonTapped{}); }, "Error deleting project"},
  };
  seedProject(makeProject("P"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Several rows expect the same warning, so it is cleared first; otherwise one row's warning
    // could satisfy the next. The failing set carries over too and is emptied below, leaving one
    // broken operation per row.
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    Platform::Shared(SharedKeys::selectedProject).set("P");
    projects->failing->clear();
    projects->failing->insert(row.failing);
    auto store = live(makeProject("P"));
    row.act(store);
    loop.runUntilIdle();
    EXPECT_EQ(warningTitle(), row.warning);
    const auto kept = storedProject("P");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->title, "Garden");
    EXPECT_EQ(kept->color, "3E95FF");
    EXPECT_EQ(kept->icon, "house.fill");
    EXPECT_FALSE(kept->isCompleted);
    // A successful completion clears the selection, so its survival shows that the failure stopped
    // the steps after the store call.
    EXPECT_EQ(selectedProject(), "P");
  }
}

TEST_F(ProjectEditor, QuickTitleEditsEndWithTheLastAndAChangeMadeElsewhereSurvives) {
  seedProject(makeProject("P", "Garden"));
  auto store = live(makeProject("P", "Garden"));
  // The description is changed on another device after the editor took its copy.
  Project elsewhere = makeProject("P", "Garden");
  // The editor still holds the old notes. If a title save wrote its whole copy back, this text
  // would be lost, so the save may only touch the title.
  elsewhere.notes = "from the phone";
  loop.runToCompletion(db->updateProject(elsewhere, true));
  // Three keystrokes whose saves reach the store in reverse order.
  for (auto delay : {3s, 2s, 1s}) projects->saveDelays->push_back(delay);
  // The delays are queued in order: "G" waits 3 seconds, "Gr" 2 and "Gro" 1, so "G" would land
  // last and win if typing order didn't decide. The clock stands still between the sends, so no
  // delay runs out before the last edit.
  for (const char* title : {"G", "Gr", "Gro"}) {
    now = now.addingTimeInterval(1);
    store.send(EF::Binding::set<&EF::State::title>(title));
  }
  now = now.addingTimeInterval(1);
  // Raising and cancelling the delete question while saves are waiting must not lose them.
  store.send(EF::DeleteButtonTapped{});
  store.send(EF::Binding::set<&EF::State::showDeleteConfirmation>(false));  // the dialog's Cancel
  loop.advance(*clock, 5s);
  EXPECT_EQ(storedProject("P")->title, "Gro");
  EXPECT_EQ(storedProject("P")->notes, "from the phone");
  EXPECT_EQ(Platform::Shared(SharedKeys::allProjects).value().find("P")->title, "Gro");
}

TEST_F(ProjectEditor, ColourAndIconTapsStoreOnlyTheirFieldAndAnIconTapClearsTheFocus) {
  seedProject(makeProject("P"));
  auto store = storeOf<EF>(EF::State(makeProject("P")));
  store.send(EF::SetFocusedField{FieldType::title}, [](EF::State& s) { s.focusedField = FieldType::title; });
  store.send(EF::ColorTapped{"FF0000"}, [](EF::State& s) { s.selectedColor = "FF0000"; });
  // An icon tap takes the focus away from the title field, whereas the colour tap before it leaves
  // the focus alone.
  store.send(EF::IconTapped{"star.fill"}, [](EF::State& s) {
    s.selectedIcon = "star.fill";
    s.focusedField.reset();
  });
  store.runUntilIdle();
  store.send(EF::DeleteButtonTapped{}, [](EF::State& s) {
    s.showDeleteConfirmation = true;
    s.allTasks.set(Platform::Shared(SharedKeys::allTasks).value());
  });
  store.finish();
  const auto saved = storedProject("P");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->color, "FF0000");
  EXPECT_EQ(saved->icon, "star.fill");
  EXPECT_EQ(saved->title, "Garden");
  EXPECT_EQ(saved->notes, "notes");
}

TEST_F(ProjectEditor, TheAreaPickerRecordsTheChoiceAndRefreshesFromTheAreaStore) {
  using A = AreaSelectionFeature;
  loop.runToCompletion(db->addArea(ZelCore::Area("FF0000", "", "house", "A1", 4, true, false, "Home")));
  auto store = storeOf<A>(A::State{.id = "picker", .projectAreaID = "A0"});
  store.send(A::AreaButtonTapped{"P", "A1"}, [](A::State& s) {
    s.selectedAreaID = "A1";
    s.projectAreaID = "A1";
  });
  store.send(A::AreaButtonTapped{"P", "A1"});
  store.send(A::UpdateIsHovering{"A1", true}, [](A::State& s) { s.highlightedAreaID = "A1"; });
  // Leaving A2 clears the highlight although A1 holds it: the id matters only when hovering
  // begins.
  store.send(A::UpdateIsHovering{"A2", false}, [](A::State& s) { s.highlightedAreaID = ""; });
  store.send(A::UpdateAllAreas{});
  // What the area store gives is checked below, field by field.
  store.receive<A::UpdateAllAreasValue>([&](A::State& s) { s.allAreas = store.state().allAreas; });
  ASSERT_EQ(store.state().allAreas.size(), 2u);
  EXPECT_EQ(store.state().allAreas[0].id, "noArea");
  EXPECT_EQ(store.state().allAreas[1].id, "A1");
  // Areas are renumbered by their place in the list, so Home gets 1 behind the noArea entry, not
  // the 4 it was stored with.
  EXPECT_EQ(store.state().allAreas[1].index, 1);
  // The value replaces the list as it stands: an empty one leaves no areas, not even the noArea
  // entry.
  store.send(A::UpdateAllAreasValue{{}}, [](A::State& s) { s.allAreas = {}; });
  store.finish();
}

}  // namespace
}  // namespace Vorna::Testing
