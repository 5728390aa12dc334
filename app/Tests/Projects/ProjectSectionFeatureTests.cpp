/*
 * Sends actions to a project section's store and checks the resulting state, the shared keys and
 * the database. Stores from live() do their saving on the loop, so a test runs loop.runUntilIdle()
 * after send before it reads stored rows; what it checks before that is the synchronous part of
 * the action. Stores from testStore instead take a closure with the state changes expected of each
 * action, and no closure means no change is expected. Shared keys are reached by key alone, from
 * the tests and the stores alike, so a table row must reset or set the keys it depends on before
 * its store is made.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <functional>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Projects/ProjectSection/ProjectSectionFeature.hpp"
#include "app/Tests/Projects/ProjectsTestSupport.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using SF = ProjectSectionFeature;
using ZelCore::ProjectSection;
using ZelCore::TaskDo;

struct SectionFeature : ProjectsTest {
  // An empty local store and fresh shared keys, for one row of a table.
  void freshStore() {
    // Keys, database and dependency values are replaced together, so that nothing from the
    // previous row is left in one of them. live() passes no dependencies of its own, which is why
    // the values end up in the process default.
    Platform::SharedTesting::resetAllKeys();
    db = std::make_shared<ModelActorDatabase>(
        Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
    auto values = Platform::DependencyValues::processDefault();
    installProjects(values);
    Platform::DependencyValues::setProcessDefault(values);
  }
  static Platform::Store<SF> live(const ProjectSection& section) { return Platform::makeStore<SF>(SF::State(section)); }
  static std::vector<std::string> selection() { return Platform::Shared(SharedKeys::selectedSections).value(); }
  // The result refers to one function-local object that the next call overwrites, so use it or
  // copy it before calling again. The id must be present in allSections, because the result of
  // find is dereferenced at once.
  static const ProjectSection& section(const std::string& id) {
    static ProjectSection found = makeSection("", "", 0);
    found = *Platform::Shared(SharedKeys::allSections).value().find(id);
    return found;
  }
  // Gives the section's tasks as (id, index) pairs sorted by index, so one comparison covers both
  // the order and the exact renumbering. The sort is stable: tasks with equal indexes keep their
  // order in allTasks.
  static std::vector<std::pair<std::string, std::int64_t>> order(const std::string& sectionID) {
    std::vector<TaskDo> tasks;
    for (const auto& t : Platform::Shared(SharedKeys::allTasks).value()) {
      if (t.sectionID == sectionID) tasks.push_back(t);
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const TaskDo& a, const TaskDo& b) { return a.index < b.index; });
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& t : tasks) out.emplace_back(t.id, t.index);
    return out;
  }
  // The same for a project's sections, whose expected indexes in this file go up in steps of 1024
  // where those of tasks go up by 1.
  static std::vector<std::pair<std::string, std::int64_t>> sectionOrder(const std::string& projectID) {
    std::vector<ProjectSection> sections;
    for (const auto& s : Platform::Shared(SharedKeys::allSections).value()) {
      if (s.projectID == projectID) sections.push_back(s);
    }
    std::stable_sort(sections.begin(), sections.end(),
                     [](const ProjectSection& a, const ProjectSection& b) { return a.index < b.index; });
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& s : sections) out.emplace_back(s.id, s.index);
    return out;
  }
};

TEST_F(SectionFeature, TapsAndRenameEndWithTheSectionSelectedAndEditableOnlyOnceSelected) {
  struct Row {
    const char* name;
    bool selectedBefore;
    SF::Action action;
    bool editing;
  };
  const Row rows[] = {
      {"a tap on an unselected section only selects it", false, SF::TitleTapped{}, false},
      {"a tap on the selected section edits it", true, SF::TitleTapped{}, true},
      {"a double tap edits at once", false, SF::TitleDoubleTapped{}, true},
      {"rename edits at once", false, SF::RenameButtonTapped{}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The unselected case starts with "other" selected rather than nothing, so the final check for
    // exactly {"S"} shows that the selection is replaced and not added to.
    Platform::Shared(SharedKeys::selectedSections).set(row.selectedBefore ? std::vector<std::string>{"S"}
                                                                         : std::vector<std::string>{"other"});
    // A selected task and an empty focus are the opposite of what the checks below expect, so a
    // row can't pass just because the keys already had the right values.
    Platform::Shared(SharedKeys::selectedTask).set("T");
    setFocus(std::nullopt);
    auto store = live(makeSection("S", "P", 0));
    store.send(row.action);
    loop.runUntilIdle();
    EXPECT_EQ(store.state().isEditing, row.editing);
    EXPECT_EQ(selection(), std::vector<std::string>{"S"});
    EXPECT_EQ(Platform::Shared(SharedKeys::focusedField).value(), FieldType::title);
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
  }
}

TEST_F(SectionFeature, DragUpdatesAreTakenAtMostOnceEveryHalfSecondOnTheTestClock) {
  const Platform::Date base = now;
  auto store = testStore<SF>(SF::State(makeSection("S", "P", 0)), [this, base](Platform::DependencyValues& deps) {
    installProjects(deps);
    // The dates the feature sees are the base plus the test clock's elapsed time, so store.advance
    // moves them and no real time passes. The at lambda below repeats the sum to name the expected
    // time.
    deps.set<Platform::DateKey>(Platform::DateGenerator([clock = clock, base] {
      return base.addingTimeInterval(std::chrono::duration<double>(clock->now().time_since_epoch()).count());
    }));
  });
  const auto at = [&] { return base.addingTimeInterval(std::chrono::duration<double>(clock->now().time_since_epoch()).count()); };
  store.send(SF::OnDrag{{1, 1}}, [&](SF::State& s) {
    s.lastDragTime = at();
    s.draggedSections.set({"S"});
    s.dragPosition.set({1, 1});
  });
  store.advance(300ms);
  // 0.3 s after the accepted drag: ignored, so neither the position nor lastDragTime changes.
  store.send(SF::OnDrag{{2, 2}});
  store.advance(200ms);
  store.send(SF::OnDrag{{3, 3}});  // 0.5 s exactly: still too soon
  store.advance(100ms);
  // 0.6 s after the first drag, so it is taken. The interval counts from the last accepted drag:
  // had the ignored ones at 0.3 s and 0.5 s moved lastDragTime, this one would come too soon as
  // well. draggedSections already holds "S" and so isn't listed as a change.
  store.send(SF::OnDrag{{4, 4}}, [&](SF::State& s) {
    s.lastDragTime = at();
    s.dragPosition.set({4, 4});
  });
  // Ending the edit puts lastDragTime back to the distant past. That is why the next drag is taken
  // although the clock has not advanced since the previous one; without the reset it would be
  // ignored.
  store.send(SF::FinishTaskEdit{}, [](SF::State& s) {
    s.draggedSections.set({});
    s.lastDragTime = Platform::Date::distantPast();
    s.focusedField.set(FieldType::title);
  });
  store.send(SF::OnDrag{{5, 5}}, [&](SF::State& s) {
    s.lastDragTime = at();
    s.draggedSections.set({"S"});
    s.dragPosition.set({5, 5});
  });
  store.finish();
}

TEST_F(SectionFeature, ASectionWithoutTasksGoesAtOnceAndOneWithTasksTakesThemAlongAfterTheConfirmation) {
  seedProject(makeProject("P"));
  seedSection(makeSection("Empty", "P", 0));
  seedSection(makeSection("Full", "P", 1024));
  // Seeded in the order 2, 0, 1, each with its number as index, so insertion order and index order
  // differ.
  for (int i : {2, 0, 1}) seed(taskIn("T" + std::to_string(i), "P", "Full", i));
  {
    auto store = live(makeSection("Empty", "P", 0));
    store.send(SF::DeleteButtonTapped{});
    EXPECT_FALSE(store.state().showDeleteAlert);
    loop.runUntilIdle();
    EXPECT_FALSE(storedSection("Empty"));
    // The section has to leave both the database and the shared collection.
    EXPECT_EQ(Platform::Shared(SharedKeys::allSections).value().find("Empty"), nullptr);
  }
  auto store = live(makeSection("Full", "P", 1024));
  store.send(SF::DeleteButtonTapped{});
  EXPECT_TRUE(store.state().showDeleteAlert);
  loop.runUntilIdle();
  EXPECT_TRUE(storedSection("Full"));  // nothing before the confirmation
  store.send(SF::DeleteConfirmationButtonTapped{});
  EXPECT_TRUE(store.state().showDeleteAlert);  // the dialog goes with the section
  loop.runUntilIdle();
  // The tasks stay in the database and are marked by the project id "deleted", while the section's
  // own row is removed.
  for (const char* id : {"T0", "T1", "T2"}) EXPECT_EQ(stored(id)->projectID, "deleted") << id;
  EXPECT_FALSE(storedSection("Full"));
}

TEST_F(SectionFeature, TitleEditsKeepTheLastTitleWhateverOrderTheirSavesArriveIn) {
  seedProject(makeProject("P"));
  seedSection(makeSection("S", "P", 0, "Old"));
  const SectionDatabase sections;
  const auto titled = [](std::string title) {
    SectionChange change;
    change.title = std::move(title);
    return change;
  };
  // The saves arrive newest first, at +3, +2 and +1 seconds. The change date decides, not the
  // arrival: "Kitch" and "Kit" are older than the stored "Kitchen" and leave it alone.
  loop.runToCompletion(sections.modifySection("S", titled("Kitchen"), now.addingTimeInterval(3)));
  loop.runToCompletion(sections.modifySection("S", titled("Kitch"), now.addingTimeInterval(2)));
  loop.runToCompletion(sections.modifySection("S", titled("Kit"), now.addingTimeInterval(1)));
  EXPECT_EQ(storedSection("S")->title, "Kitchen");
  EXPECT_EQ(section("S").title, "Kitchen");
  // An unknown section id gives an empty result instead of an error.
  EXPECT_EQ(loop.runToCompletion(sections.modifySection("nobody", titled("x"), now)), std::nullopt);

  // Through the feature: each keystroke one save; the dialog's flag saves nothing.
  now = now.addingTimeInterval(10);
  auto store = live(makeSection("S", "P", 0, "Kitchen"));
  for (const char* text : {"G", "Ga", "Gar"}) {
    now = now.addingTimeInterval(1);
    store.send(SF::Binding::set<&SF::State::title>(text));
  }
  loop.runUntilIdle();
  EXPECT_EQ(storedSection("S")->title, "Gar");
  // From here a save of "S" fails and raises a warning, which makes saves visible: no warning
  // after the flag change means no save was tried, and the title change that follows proves that a
  // save would have been noticed.
  sectionCloud->failing->insert("S");
  store.send(SF::Binding::set<&SF::State::showDeleteAlert>(false));
  loop.runUntilIdle();
  EXPECT_EQ(warningTitle(), std::nullopt);
  now = now.addingTimeInterval(1);
  store.send(SF::Binding::set<&SF::State::title>("Garden"));
  loop.runUntilIdle();
  EXPECT_EQ(warningTitle(), "Error updating section title");
}

TEST_F(SectionFeature, ADropFilesTheFirstDraggedTaskAtTheTopOrMovesTheDraggedSectionAfterTheDestination) {
  using Order = std::vector<std::pair<std::string, std::int64_t>>;
  struct Row {
    const char* name;
    std::vector<std::string> draggedTasks;
    std::vector<std::string> draggedSections;
    std::string destination;
    // The section whose store receives the drop. It may differ from destination, which is the
    // value of the sectionDropDestination key and decides where a dragged section goes.
    std::string droppedOn;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"nothing dragged writes nothing", {}, {}, "", "S1",
       [] {
         EXPECT_EQ(order("S1"), (Order{{"a", 0}, {"b", 1}, {"c", 2}}));
         EXPECT_EQ(sectionOrder("P"), (Order{{"S1", 0}, {"S2", 1024}, {"S3", 2048}}));
       }},
      {"a task on its own section goes to the top", {"c", "a"}, {}, "", "S1",
       [] { EXPECT_EQ(order("S1"), (Order{{"c", 0}, {"a", 1}, {"b", 2}})); }},
      {"a task on another section", {"a"}, {}, "", "S2",
       [] {
         EXPECT_EQ(order("S1"), (Order{{"b", 0}, {"c", 1}}));
         EXPECT_EQ(order("S2"), (Order{{"a", 0}, {"x", 1}}));
         EXPECT_EQ(Platform::Shared(SharedKeys::allTasks).value().find("a")->projectID, "P");
       }},
      {"tasks without a section shift only in their own project", {"n"}, {}, "", "S3",
       [] {
         EXPECT_EQ(order("S3"), (Order{{"n", 0}}));
         EXPECT_EQ(Platform::Shared(SharedKeys::allTasks).value().find("q")->index, 5);
         EXPECT_EQ(Platform::Shared(SharedKeys::allTasks).value().find("m")->index, 1);
       }},
      {"a task and a section together: only the task moves", {"a"}, {"S3"}, "S1", "S2",
       [] { EXPECT_EQ(sectionOrder("P"), (Order{{"S1", 0}, {"S2", 1024}, {"S3", 2048}})); }},
      {"a section goes right after the destination", {}, {"S3"}, "S1", "S1",
       [] { EXPECT_EQ(sectionOrder("P"), (Order{{"S1", 0}, {"S3", 1024}, {"S2", 2048}})); }},
      {"a destination that is the dragged section writes nothing", {}, {"S2"}, "S2", "S1",
       [] { EXPECT_EQ(sectionOrder("P"), (Order{{"S1", 0}, {"S2", 1024}, {"S3", 2048}})); }},
      {"a section into another project", {}, {"S2"}, "Q1", "Q1",
       [] {
         EXPECT_EQ(sectionOrder("Q"), (Order{{"Q1", 0}, {"S2", 1024}}));
         EXPECT_EQ(sectionOrder("P"), (Order{{"S1", 0}, {"S3", 1024}}));
         EXPECT_EQ(Platform::Shared(SharedKeys::allTasks).value().find("x")->projectID, "P");
       }},
      {"a vanished dragged section writes nothing", {}, {"gone"}, "S1", "S1",
       [] { EXPECT_EQ(sectionOrder("P"), (Order{{"S1", 0}, {"S2", 1024}, {"S3", 2048}})); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs the same starting order, and the drop of the row before has changed it. The
    // drag keys are set further down because this call resets them.
    freshStore();
    seedProject(makeProject("P"));
    seedProject(makeProject("Q"));
    for (const auto& s : {makeSection("S1", "P", 0), makeSection("S2", "P", 1024), makeSection("S3", "P", 2048),
                          makeSection("Q1", "Q", 0)}) {
      seedSection(s);
    }
    for (const auto& t : {taskIn("a", "P", "S1", 0), taskIn("b", "P", "S1", 1), taskIn("c", "P", "S1", 2),
                          taskIn("x", "P", "S2", 0), taskIn("n", "P", "", 0), taskIn("m", "P", "", 2),
                          taskIn("q", "Q", "", 5)}) {
      seed(t);
    }
    Platform::Shared(SharedKeys::draggedTasks).set(row.draggedTasks);
    Platform::Shared(SharedKeys::draggedSections).set(row.draggedSections);
    Platform::Shared(SharedKeys::sectionDropDestination).set(row.destination);
    auto store = live(section(row.droppedOn));
    store.send(SF::PerformDrop{});
    // The dragged sections are cleared during send itself, before the loop has run any of the
    // writes. The other two drag keys are checked after it.
    EXPECT_TRUE(Platform::Shared(SharedKeys::draggedSections).value().empty());
    loop.runUntilIdle();
    row.check();
    // The drop always ends the drag.
    EXPECT_TRUE(Platform::Shared(SharedKeys::draggedTasks).value().empty());
    EXPECT_EQ(Platform::Shared(SharedKeys::sectionDropDestination).value(), "");
  }
}

TEST_F(SectionFeature, EnteringADropRecordsOnlyAnotherExistingSectionOrDraggedTasks) {
  Platform::Shared(SharedKeys::allSections).set({makeSection("S", "P", 0), makeSection("D", "P", 1)});
  auto store = testStore<SF>(SF::State(makeSection("S", "P", 0)), [this](auto& deps) { installProjects(deps); });
  Platform::Shared(SharedKeys::draggedSections).set({"S"});
  // The listed change is the test's own write to the shared key, seen by the store with this
  // action. A section entering itself sets no destination.
  store.send(SF::SectionDropEntered{}, [](SF::State& s) { s.draggedSections.set({"S"}); });
  // No tasks are being dragged yet, so there is no drop target to record.
  store.send(SF::TaskDropEntered{});
  Platform::Shared(SharedKeys::draggedSections).set({"D"});
  Platform::Shared(SharedKeys::draggedTasks).set({"T"});
  // The first two lines again mirror the keys the test has just set; the action's own effect is
  // the destination "S", now that another section, "D", is dragged.
  store.send(SF::SectionDropEntered{}, [](SF::State& s) {
    s.draggedSections.set({"D"});
    s.draggedTasks.set({"T"});
    s.sectionDropDestination.set("S");
  });
  store.send(SF::TaskDropEntered{}, [](SF::State& s) { s.taskDropTarget.set(TaskDropTarget{TaskDropTarget::Section{"S"}}); });
  store.send(SF::SectionDropUpdated{{7, 8}}, [](SF::State& s) { s.dragPosition.set({7, 8}); });
  store.finish();
}

}  // namespace
}  // namespace Vorna::Testing
