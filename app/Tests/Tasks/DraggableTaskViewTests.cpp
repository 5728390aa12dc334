/*
 * Drives drags between real task rows in a shown window and checks where the task ends up and that
 * the shared drag state is cleared. A test starts a drag from a row, moves the driver over rows or
 * other places, ends the drag, and calls settle() before it reads the stored task. Every way of
 * ending a drag must leave the same empty state behind.
 */
#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"

#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/TaskUtils/DelayedCompletions.hpp"
#include "app/Sources/Tasks/DraggableTaskView.hpp"
#include "app/Sources/Tasks/TaskView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::Testing {
namespace {

using F = TaskFeature;
using Platform::Shared;
namespace UI = Platform::UI;

// Project P1, section S1 with A (0), B (1024), C (2048); each shown as a row that takes drops.
struct TaskDrag : TaskStoreFixture {
  QWidget window;
  QWidget* outside = nullptr;  // a place of the window that takes no drop
  // The window owns the rows as their parent; these pointers serve only to look them up.
  std::map<std::string, DraggableTaskView*> rows;
  std::map<std::string, Platform::Store<F>> stores;
  UI::Testing::DragDriver driver;

  TaskDrag() {
    seedProject("P1");
    seedSection("S1", "P1");
    Shared(SharedKeys::allSections).upsert(ZelCore::ProjectSection("", false, "S1", 0, false, "P1", "S1"));
    auto* layout = new QVBoxLayout(&window);
    for (const auto& [id, index] : std::vector<std::pair<std::string, std::int64_t>>{{"A", 0}, {"B", 1024}, {"C", 2048}}) {
      auto task = makeTask(id, "P1", "S1", index);
      // B has no title, so that its drag has to fall back to the placeholder text.
      if (id == "B") task.title.clear();
      seed(task);
      stores.emplace(id, Platform::makeStore<F>(F::State(false, task)));
      rows[id] = new DraggableTaskView({.detectsDrop = true, .store = stores.at(id)}, &window);
      layout->addWidget(rows[id]);
    }
    outside = new QWidget(&window);
    outside->setMinimumHeight(60);
    layout->addWidget(outside);
    UI::DragSession::install(&driver);
    harness().show(window, {420, 260});
    harness().settle();
  }
  // The driver is a member and dies after this body, so the session must let go of it first.
  ~TaskDrag() override { UI::DragSession::install(nullptr); }

  // Gives project, section and index as one text, such as "P1/S1#1024" for B, so a single
  // comparison covers the whole position.
  std::string place(const std::string& id) {
    const auto t = stored(id);
    return t ? t->projectID + "/" + t->sectionID + "#" + std::to_string(t->index) : "none";
  }
  void startDragging(const std::string& id) {
    auto* source = rows.at(id)->findChild<UI::DragSource*>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->start(QPointF(rows.at(id)->width() / 2.0, rows.at(id)->height() / 2.0)));
    harness().settle();
    ASSERT_TRUE(driver.active());
  }
  // Two moves are needed: entering near the top and going on to the bottom edge makes the
  // direction down, which puts the task after the row and not before it.
  void overBottomOf(const std::string& id) {
    auto* row = rows.at(id);
    driver.moveTo(*row, QPointF(20, 2));
    driver.moveTo(*row, QPointF(20, row->height() - 2.0));
  }
  // Handling the drop in the window can queue work on the loop, and its result can change the rows
  // again, hence the second pass.
  void settle() {
    harness().settle();
    loop.runUntilIdle();
    harness().settle();
  }
  // The drag direction is not part of this check.
  static bool dragStateIsReset() {
    return Shared(SharedKeys::draggedTasks).value().empty() && !Shared(SharedKeys::taskDropTarget).value() &&
           Shared(SharedKeys::dragPosition).value() == Point{} && Shared(SharedKeys::initialDragPosition).value() == Point{};
  }
};

TEST_F(TaskDrag, TheDragCarriesTheIdAndTheTitleOrNewTask) {
  startDragging("B");
  ASSERT_NE(driver.mimeData(), nullptr);
  EXPECT_EQ(driver.mimeData()->data(UI::Pasteboard::mimeFormat(UI::Pasteboard::task)), QByteArray("B"));
  EXPECT_EQ(driver.mimeData()->text(), "New Task");
  EXPECT_EQ(Shared(SharedKeys::draggedTasks).value(), std::vector<std::string>{"B"});
  EXPECT_TRUE(rows.at("B")->row()->fill() == TaskView::Fill::marked);
  // While B is dragged it offers no second drag.
  EXPECT_FALSE(rows.at("B")->dragItem().has_value());
  driver.cancel();
  settle();
  EXPECT_TRUE(dragStateIsReset());
}

TEST_F(TaskDrag, ADropOnARowMovesTheTaskNextToIt) {
  startDragging("A");
  overBottomOf("C");
  EXPECT_EQ(Shared(SharedKeys::taskDropTarget).value(), TaskDropTarget{TaskDropTarget::Task{"C"}});
  EXPECT_EQ(Shared(SharedKeys::dragDirection).value(), DragDirection::down);
  driver.drop();
  settle();
  // C is the last row at 2048, and the new index is one step of 1024 beyond it.
  EXPECT_EQ(place("A"), "P1/S1#3072");  // after C
  EXPECT_TRUE(dragStateIsReset());
}

TEST_F(TaskDrag, EscapeAnOutsideDropAndAForeignDropMoveNothing) {
  struct Row {
    const char* name;
    std::function<void(TaskDrag&)> end;
  };
  const Row rows_[] = {
      {"Escape", [](TaskDrag& t) { t.driver.cancel(); }},
      {"a drop where no row takes it", [](TaskDrag& t) {
         t.driver.moveTo(*t.outside, QPointF(10, 10));
         t.driver.drop();
       }},
      {"a drop into another program", [](TaskDrag& t) {
         t.driver.leave();
         // The other program accepts the drop as a copy, and even so the task must stay where it
         // was.
         t.driver.takenByOtherApplication(Qt::CopyAction);
       }},
  };
  // All rows share one fixture, so each ending must also leave A ready to be dragged again.
  for (const auto& row : rows_) {
    SCOPED_TRACE(row.name);
    startDragging("A");
    overBottomOf("C");  // crossed a row on the way
    row.end(*this);
    settle();
    EXPECT_EQ(place("A"), "P1/S1#0");
    EXPECT_TRUE(dragStateIsReset());
  }
}

TEST_F(TaskDrag, ARowThatTakesNoDropsIsNoTarget) {
  auto task = makeTask("D", "P1", "S1", 4096);
  seed(task);
  auto store = Platform::makeStore<F>(F::State(false, task));
  // This row sits on the stack although the window is its parent. It is destroyed at the end of
  // the test, before the window, so the window does not delete it.
  DraggableTaskView plain({.detectsDrop = false, .store = store}, &window);
  static_cast<QVBoxLayout*>(window.layout())->addWidget(&plain);
  harness().settle();
  EXPECT_FALSE(plain.isDropTarget());
  startDragging("A");
  driver.moveTo(plain, QPointF(10, 4));
  EXPECT_NE(Shared(SharedKeys::taskDropTarget).value(), (TaskDropTarget{TaskDropTarget::Task{"D"}}));
  driver.drop();
  settle();
  // With no row accepting the drop, A keeps index 0.
  EXPECT_EQ(place("A"), "P1/S1#0");
  window.layout()->removeWidget(&plain);
}

}  // namespace
}  // namespace Vorna::Testing
