#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"

#include <gmock/gmock.h>

#include <limits>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/TaskUtils/TaskDragDrop.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace {

using Platform::Shared;
using testing::ElementsAre;
using testing::IsEmpty;
using Vorna::DragDirection;
using Vorna::TaskDropTarget;
using Vorna::Testing::TaskStoreFixture;
using ZelCore::TaskDo;
namespace Keys = Vorna::SharedKeys;
namespace Utils = Vorna::TaskUtils;

std::vector<TaskDo> listOf(const std::vector<std::int64_t>& indexes) {
  std::vector<TaskDo> list;
  for (const auto index : indexes) {
    TaskDo task;
    task.index = index;
    list.push_back(task);
  }
  return list;
}

TEST(TaskDropIndex, SparseIndexesBetweenNeighbours) {
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::vector<std::int64_t> indexes;
    std::size_t position;
    std::optional<std::int64_t> index;
    bool crowded;
  };
  const std::vector<Case> cases{
      {{}, 0, 0, false},
      {{0, 1024, 2048}, 3, 3072, false},
      {{0, 1024, 2048}, 9, 3072, false},
      {{0, 1024, 2048}, 0, -1024, false},
      {{0, 1024, 2048}, 1, 512, false},
      {{1024, 2048}, 1, 1536, false},
      {{5, 7}, 1, 6, false},
      {{-7, -4}, 1, -6, false},  // rounded down
      {{5, 6}, 1, 5, true},
      {{5, 5}, 1, 5, true},
      {{min, max}, 1, -1, false},
      {{max}, 1, std::nullopt, false},
      {{min + 5}, 0, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto list = listOf(c.indexes);
    EXPECT_EQ(Utils::insertionIndex(list, c.position), c.index) << testing::PrintToString(c.indexes) << " @" << c.position;
    EXPECT_EQ(Utils::isCrowdedAt(list, c.position), c.crowded) << testing::PrintToString(c.indexes) << " @" << c.position;
  }
}

TEST(TaskDropIndex, SectionListIsTheSectionByIndexKeepingTiesInOrder) {
  Platform::IdentifiedArray<TaskDo> tasks;
  for (const auto& [id, section, index] : std::vector<std::tuple<std::string, std::string, std::int64_t>>{
           {"c", "S", 2048}, {"x", "T", 0}, {"a", "S", 0}, {"b2", "S", 1024}, {"b1", "S", 1024}}) {
    TaskDo task;
    task.id = id;
    task.sectionID = section;
    task.index = index;
    tasks.append(task);
  }
  std::vector<std::string> ids;
  for (const auto& task : Utils::sectionList(tasks, "S")) ids.push_back(task.id);
  EXPECT_THAT(ids, ElementsAre("a", "b2", "b1", "c"));
}

struct TaskDrop : TaskStoreFixture {
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  Platform::Logger logger{"TaskRow"};

  TaskDrop() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::ContinuousClockKey>(clock);
    Platform::DependencyValues::setProcessDefault(values);
    // Project P1 with section S1 (A 0, B 1024, C 2048) and the crowded S3 (D 5, E 6); project
    // P2 with section S2 (X 0, Y 1024) and the empty S4.
    seedProject("P1");
    seedProject("P2");
    for (const auto& [id, project] : std::vector<std::pair<std::string, std::string>>{
             {"S1", "P1"}, {"S3", "P1"}, {"S2", "P2"}, {"S4", "P2"}}) {
      seedSection(id, project);
      Shared(Keys::allSections).upsert(ZelCore::ProjectSection("", false, id, 0, false, project, id));
    }
    seed(makeTask("A", "P1", "S1", 0));
    seed(makeTask("B", "P1", "S1", 1024));
    seed(makeTask("C", "P1", "S1", 2048));
    seed(makeTask("D", "P1", "S3", 5));
    seed(makeTask("E", "P1", "S3", 6));
    seed(makeTask("X", "P2", "S2", 0));
    seed(makeTask("Y", "P2", "S2", 1024));
    log->take();
  }

  // "project/section#index" of the stored task, and the same of its copy in "allTasks".
  std::string place(const std::string& id) {
    const auto s = stored(id);
    const auto c = cached(id);
    const auto text = [](const std::optional<TaskDo>& t) {
      return t ? t->projectID + "/" + t->sectionID + "#" + std::to_string(t->index) : std::string("none");
    };
    const auto storedText = text(s);
    return storedText == text(c) ? storedText : storedText + " (cached " + text(c) + ")";
  }

  // The drag state and selection a task row leaves behind while a drag is under way.
  void startDrag(std::vector<std::string> dragged, std::optional<TaskDropTarget> hovered,
                 DragDirection direction = DragDirection::none) {
    Shared(Keys::draggedTasks).set(std::move(dragged));
    Shared(Keys::taskDropTarget).set(std::move(hovered));
    Shared(Keys::dragDirection).set(direction);
    Shared(Keys::dragPosition).set(Vorna::Point{.x = 4, .y = 5});
    Shared(Keys::initialDragPosition).set(Vorna::Point{.x = 1, .y = 2});
    Shared(Keys::highlightedTasks).set({"A"});
    Shared(Keys::selectedTask).set("A");
    Shared(Keys::focusedField).set(Vorna::FieldType{});
  }
  bool dragStateIsReset() {
    return Shared(Keys::draggedTasks).value().empty() && !Shared(Keys::taskDropTarget).value() &&
           Shared(Keys::dragPosition).value() == Vorna::Point{} &&
           Shared(Keys::initialDragPosition).value() == Vorna::Point{} &&
           Shared(Keys::dragDirection).value() == DragDirection::none;
  }
  bool selectionIsCleared() {
    return dragStateIsReset() && Shared(Keys::highlightedTasks).value().empty() &&
           !Shared(Keys::selectedTask).value() && !Shared(Keys::focusedField).value();
  }

  void drop(const std::string& taskID, std::optional<TaskDropTarget> target = std::nullopt) {
    Utils::handleDrop(taskID, std::move(target), logger);
    loop.runUntilIdle();
  }
  static TaskDropTarget onTask(std::string id) { return {TaskDropTarget::Task{std::move(id)}}; }
  static TaskDropTarget onSection(std::string id) { return {TaskDropTarget::Section{std::move(id)}}; }
};

TEST_F(TaskDrop, NextToATaskTakesTheNeighboursPlaceSectionAndProject) {
  struct Case {
    std::string target;
    DragDirection direction;
    std::string expected;
  };
  // Each case drags a fresh task out of S2 into S1, so S1 grows as the cases go.
  const std::vector<Case> cases{
      {"C", DragDirection::down, "P1/S1#3072"},   // after the last
      {"A", DragDirection::top, "P1/S1#-1024"},   // before the first: the new first
      {"A", DragDirection::top, "P1/S1#-512"},    // between that one and A
      {"A", DragDirection::down, "P1/S1#512"},    // between A and B
      {"B", DragDirection::top, "P1/S1#768"},     // every direction but down is "before"
      {"B", DragDirection::left, "P1/S1#896"},
      {"B", DragDirection::right, "P1/S1#960"},
      {"B", DragDirection::none, "P1/S1#992"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "M" + std::to_string(n++);
    seed(makeTask(id, "P2", "S2", 5000 + n));
    startDrag({id}, onTask(c.target), c.direction);
    drop(id);
    EXPECT_EQ(place(id), c.expected) << c.target;
    EXPECT_TRUE(selectionIsCleared());
  }
  // Only the dragged tasks were written.
  for (const auto& [id, expected] : std::vector<std::pair<std::string, std::string>>{
           {"A", "P1/S1#0"}, {"B", "P1/S1#1024"}, {"C", "P1/S1#2048"}, {"X", "P2/S2#0"}}) {
    EXPECT_EQ(place(id), expected);
    EXPECT_FALSE(stored(id)->updatedAt) << id;
  }
}

TEST_F(TaskDrop, CrowdedNeighboursRenumberTheSectionFirst) {
  startDrag({"X"}, onTask("D"), DragDirection::down);
  drop("X");
  EXPECT_EQ(place("D"), "P1/S3#0");
  EXPECT_EQ(place("E"), "P1/S3#1024");
  EXPECT_EQ(place("X"), "P1/S3#512");
}

TEST_F(TaskDrop, WithinItsOwnSectionATaskMovesPastItsNeighbour) {
  startDrag({"A"}, onTask("B"), DragDirection::down);
  drop("A");
  EXPECT_EQ(place("A"), "P1/S1#1536");
  // Dropped on itself: nothing is written, the selection is cleared all the same.
  startDrag({"B"}, onTask("B"), DragDirection::down);
  drop("B");
  EXPECT_EQ(place("B"), "P1/S1#1024");
  EXPECT_FALSE(stored("B")->updatedAt);
  EXPECT_TRUE(selectionIsCleared());
}

TEST_F(TaskDrop, OnATaskOnlyTheFirstDraggedTaskMovesOrTheHandedOneWhenNoneIsListed) {
  startDrag({"X", "Y"}, onTask("C"), DragDirection::down);
  Utils::handleDrop("X", std::nullopt, logger);
  loop.runUntilIdle();
  EXPECT_EQ(place("X"), "P1/S1#3072");
  EXPECT_EQ(place("Y"), "P2/S2#1024");

  // The planner hands its task with an explicit target; an empty dragged list moves that task.
  startDrag({}, std::nullopt, DragDirection::top);
  drop("Y", onTask("A"));
  EXPECT_EQ(place("Y"), "P1/S1#-1024");
}

TEST_F(TaskDrop, OnASectionTheTaskGoesToItsTop) {
  startDrag({"X"}, onSection("S1"));
  drop("X");
  EXPECT_EQ(place("X"), "P1/S1#-1024");
  EXPECT_TRUE(selectionIsCleared());

  // Already in the section: to the top all the same.
  startDrag({"C"}, onSection("S1"));
  drop("C");
  EXPECT_EQ(place("C"), "P1/S1#-2048");

  startDrag({"A"}, onSection("S4"));
  drop("A");
  EXPECT_EQ(place("A"), "P2/S4#0");

  // A section that is not loaded: nothing written, selection cleared.
  startDrag({"B"}, onSection("nowhere"));
  drop("B");
  EXPECT_EQ(place("B"), "P1/S1#1024");
  EXPECT_TRUE(selectionIsCleared());
}

TEST_F(TaskDrop, OnThePlannerTheTaskGetsAnHourFromTheDropTime) {
  auto task = makeTask("T", "P1", "S1", 4096);
  task.startDate = Platform::Date(1000);
  task.endDate = Platform::Date(90'000);
  task.deadline = Platform::Date(5000);
  task.reminder = Platform::Date(6000);
  seed(task);
  // 14:30 on a day in the calendar's zone.
  const auto calendar = Platform::Calendar::current();
  Platform::DateComponents at;
  at.year = 2026;
  at.month = 3;
  at.day = 2;
  at.hour = 14;
  at.minute = 30;
  const auto halfPastTwo = *calendar.dateFrom(at);

  startDrag({}, std::nullopt);
  drop("T", TaskDropTarget{TaskDropTarget::Planner{halfPastTwo}});
  const auto saved = stored("T");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->startDate, halfPastTwo);
  EXPECT_TRUE(saved->startDateIncludesTime);
  EXPECT_EQ(saved->endDate, halfPastTwo.addingTimeInterval(3600));
  EXPECT_TRUE(saved->endDateIncludesTime);
  EXPECT_EQ(saved->deadline, Platform::Date(5000));
  EXPECT_EQ(saved->reminder, Platform::Date(6000));
  EXPECT_EQ(place("T"), "P1/S1#4096");
  EXPECT_EQ(cached("T")->startDate, halfPastTwo);
  EXPECT_TRUE(selectionIsCleared());

  // A task that is not stored: nothing happens but the clearing.
  startDrag({}, std::nullopt);
  drop("ghost", TaskDropTarget{TaskDropTarget::Planner{halfPastTwo}});
  EXPECT_FALSE(stored("ghost"));
  EXPECT_TRUE(selectionIsCleared());
}

TEST_F(TaskDrop, WhenADropGoesOnAndWhatItClears) {
  // Not among the dragged tasks and no target given: nothing at all, even with a hovered target.
  startDrag({"Y"}, onSection("S1"));
  drop("X");
  EXPECT_EQ(place("X"), "P2/S2#0");
  EXPECT_EQ(place("Y"), "P2/S2#1024");
  EXPECT_THAT(Shared(Keys::draggedTasks).value(), ElementsAre("Y"));
  EXPECT_EQ(Shared(Keys::selectedTask).value(), "A");

  // No target, or an unknown one: the drag state is reset, the selection kept.
  for (const auto& hovered : std::vector<std::optional<TaskDropTarget>>{std::nullopt, TaskDropTarget{}}) {
    startDrag({"X"}, hovered);
    drop("X");
    EXPECT_TRUE(dragStateIsReset());
    EXPECT_EQ(Shared(Keys::selectedTask).value(), "A");
    EXPECT_THAT(Shared(Keys::highlightedTasks).value(), ElementsAre("A"));
  }

  // A project target only clears the selection.
  startDrag({"X"}, TaskDropTarget{TaskDropTarget::Project{"P1"}});
  drop("X");
  EXPECT_EQ(place("X"), "P2/S2#0");
  EXPECT_TRUE(selectionIsCleared());
  EXPECT_THAT(log->take(), IsEmpty());
}

TEST_F(TaskDrop, MovesReadTheSectionFromTheStoreAndReportTheOutcome) {
  // "allTasks" lags behind the store: there B still has an old index past C.
  auto staleB = *cached("B");
  staleB.index = 5000;
  Shared(Keys::allTasks).upsert(staleB);
  EXPECT_TRUE(await(Utils::moveTaskNextToTask("X", "A", DragDirection::down, logger)));
  EXPECT_EQ(place("X"), "P1/S1#512");  // between A and B as stored

  // Neighbours 1024 and 1025: the section is renumbered first, then the task goes between them.
  auto b = *stored("B");
  b.index = 1025;
  seed(b);
  seed(makeTask("A2", "P1", "S1", 1024));
  EXPECT_TRUE(await(Utils::moveTaskNextToTask("Y", "A2", DragDirection::down, logger)));
  std::vector<std::string> order;
  for (const auto& t : await(tasks.fetchTasksInSection("S1"))) order.push_back(t.id + "#" + std::to_string(t.index));
  EXPECT_THAT(order, ElementsAre("A#0", "X#1024", "A2#2048", "Y#2560", "B#3072", "C#4096"));

  // Nothing to move: false, nothing written.
  EXPECT_FALSE(await(Utils::moveTaskNextToTask("ghost", "A", DragDirection::down, logger)));
  EXPECT_FALSE(await(Utils::moveTaskToSection("ghost", "S4", logger)));
  EXPECT_FALSE(await(Utils::moveTaskToSection("C", "nowhere", logger)));
  EXPECT_EQ(place("C"), "P1/S1#4096");

  // A failed save: false, with the banner.
  taskCloud->held = {"D"};
  taskCloud->failUploads = {"D"};
  EXPECT_FALSE(await(Utils::moveTaskToSection("D", "S4", logger)));
  ASSERT_TRUE(Shared(Keys::warning).value());
  EXPECT_EQ(Shared(Keys::warning).value()->title, "Error updating task");
}

TEST_F(TaskDrop, IntoAProjectsOwnListTheTaskTakesItAsSectionAndProject) {
  Shared(Keys::allProjects).upsert(ZelCore::Project("", false, "", std::nullopt, "", "", "P2", 0, false, false, "", {}, "P2"));
  seed(makeTask("N", "P2", "P2", 0));
  struct Case {
    std::string task, list, expected;
  };
  for (const auto& c : std::vector<Case>{{"A", "P2", "P2/P2#-1024"}, {"B", "inbox", "inbox/inbox#0"}}) {
    EXPECT_TRUE(await(Utils::moveTaskToSection(c.task, c.list, logger))) << c.list;
    EXPECT_EQ(place(c.task), c.expected);
  }
  // The built-in completed and deleted lists are not a place to move to.
  EXPECT_FALSE(await(Utils::moveTaskToSection("C", "completed", logger)));
  EXPECT_EQ(place("C"), "P1/S1#2048");
}

TEST_F(TaskDrop, AFailedSaveShowsTheBannerAndLogsOnTheCallersLogger) {
  taskCloud->held = {"X", "T"};
  taskCloud->failUploads = {"X", "T"};
  Platform::LogRecorder recorder;

  startDrag({"X"}, onTask("A"), DragDirection::down);
  drop("X");
  auto warning = Shared(Keys::warning).value();
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->title, "Error updating task");
  EXPECT_EQ(warning->type, Vorna::WarningType::error);
  EXPECT_FALSE(warning->description);
  EXPECT_TRUE(selectionIsCleared());
  auto lines = recorder.entries("TaskRow");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, Platform::LogLevel::error);
  EXPECT_EQ(lines[0].message, "Error updating task index: <private>");

  // The banner goes away after 3 s.
  loop.advance(*clock, std::chrono::seconds(3));
  EXPECT_FALSE(Shared(Keys::warning).value());

  recorder.clear();
  seed(makeTask("T", "P1", "S1", 4096));
  drop("T", TaskDropTarget{TaskDropTarget::Planner{Platform::Date(800'000'000)}});
  ASSERT_TRUE(Shared(Keys::warning).value());
  lines = recorder.entries("TaskRow");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, "Error updating task: <private>");
}

}  // namespace
