/*
 * Drives the board in a real window on top of a store: a test seeds records, opens a page, drags
 * with simulated input and then compares both the rows on screen and the order that was saved.
 * Drags run through an installed driver, so a test moves, drops or cancels them step by step. Time
 * does not pass by itself in these tests: settle() lets pending work finish, while slides and
 * settling images need the harness clock advanced first. During a drag the screen and the model
 * differ, so rows() reads the cells while sectionOf() and rowOf() read the model. Further tests
 * compare two boards directly, check a single item and reopen a store on disk.
 */
#include "app/Tests/Projects/ProjectsTestSupport.hpp"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Projects/AppKitProject/DropTargetItem.hpp"
#include "app/Sources/Projects/AppKitProject/HostingItem.hpp"
#include "app/Sources/Projects/AppKitProject/ProjectBoardSections.hpp"
#include "app/Sources/Projects/AppKitProject/ProjectBoardView.hpp"
#include "app/Sources/Projects/AppKitProject/ProjectHeaderView.hpp"
#include "app/Sources/Projects/AppKitProject/SectionHeaderView.hpp"
#include "app/Sources/Projects/AppKitProject/TaskBoardViewController.hpp"
#include "app/Sources/Projects/AppKitProject/TaskItem.hpp"
#include "app/Sources/Tasks/TaskView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/FloatingImage.hpp"
#include "platform/UI/OverlayScrollBar.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using Platform::Shared;
using UI::IndexPath;
using ZelCore::Appearance;

// A window on the appearance's background, as the page shows the board.
struct Stage final : QWidget {
  void paintEvent(QPaintEvent*) override {
    // The colour is looked up at every paint, so a change of appearance on an open window shows
    // without building it anew.
    QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
  }
};

// Project P: No Section holds D; S1 holds A (0), B (1024), C (2048); S2 and S3 are empty.
struct BoardTest : ProjectsTest {
  Stage window;
  // Belongs to the window as its Qt parent, yet tests may delete it early. They must then set it
  // to null, because the destructor deletes it again.
  ProjectBoardView* page = nullptr;
  UI::Testing::DragDriver driver;
  // Filled by the handler that open() installs. Drag tests expect it to stay empty, which means
  // that the view reported no mismatch during its updates.
  std::vector<std::string> inconsistencies;

  BoardTest() {
    loadEnglishStrings();
    seedProject(makeProject("P", "Garden"));
    seedSection(makeSection("S1", "P", 0, "Errands"));
    seedSection(makeSection("S2", "P", 1024, "Someday"));
    seedSection(makeSection("S3", "P", 2048, "Later"));
    // Neighbours lie 1024 apart, so a drop between them finds a free number in the middle: 1024
    // and 2048 leave 1536.
    seed(taskIn("A", "P", "S1", 0));
    seed(taskIn("B", "P", "S1", 1024));
    seed(taskIn("C", "P", "S1", 2048));
    seed(taskIn("D", "P", "P", 0));
    UI::DragSession::install(&driver);
  }
  ~BoardTest() override {
    // The page goes while the driver is still installed. The driver is a member and dies with the
    // fixture, so it has to be uninstalled here.
    delete page;
    UI::DragSession::install(nullptr);
  }

  void open(std::string id = "P", Appearance appearance = Appearance::light) {
    Theme::setAppearance(window, appearance);
    // Tests open several pages in one window. A widget keeps its first layout and refuses a
    // second, so the existing one is used again.
    auto* layout = window.layout() != nullptr ? window.layout() : new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // P is the seeded project with its title; any other id stands for a built-in page and gets a
    // base project.
    const auto project = id == "P" ? makeProject("P", "Garden") : ZelCore::Project::makeBaseProject(id);
    page = new ProjectBoardView({.projectID = id, .project = project}, &window);
    layout->addWidget(page);
    view().setInconsistencyHandler([this](const std::string& why) { inconsistencies.push_back(why); });
    harness().show(window, {420, 720});
    settle();
  }
  // The views settle first, then the loop finishes work such as saves, and then the views settle
  // once more, since that work may have changed what the board shows.
  void settle() {
    harness().settle();
    loop.runUntilIdle();
    harness().settle();
  }
  TaskBoardViewController& board() { return page->board(); }
  UI::CollectionView& view() { return board().collectionView(); }
  // Gives -1 for a section the board does not have; tests use that to check that a section is
  // gone, so it is not reported as a failure.
  int sectionOf(const std::string& id) {
    const auto& sections = board().model().sections;
    for (std::size_t s = 0; s < sections.size(); ++s) {
      if (sections[s].id == id) return static_cast<int>(s);
    }
    return -1;
  }
  // The rows on screen: task ids, "·" for a placeholder.
  std::vector<std::string> rows(const std::string& section) {
    harness().flush();
    const int s = sectionOf(section);
    std::vector<std::string> out;
    // Counts what the view displays, not the tasks in the model. During a drag the two differ: the
    // dragged row is missing and a placeholder may be added.
    for (int i = 0; i < view().displayedItems(s); ++i) {
      auto* cell = view().visibleItem({s, i});
      if (dynamic_cast<DropTargetItem*>(cell) != nullptr) {
        out.push_back("·");
      } else if (auto* hosting = dynamic_cast<HostingItem*>(cell); hosting != nullptr && qobject_cast<TaskView*>(hosting->content())) {
        out.push_back(qobject_cast<TaskView*>(hosting->content())->props().store.state().task.id);
      } else {
        // Also reached when there is no cell, as a cast of a null pointer gives null, so a row
        // outside the visible area would read as a question mark.
        out.push_back("?");
      }
    }
    return out;
  }
  // The index counts tasks in the model. It matches the row on screen only while no drag has taken
  // a row out or put a placeholder in, so it is meant for the moment before a drag.
  IndexPath rowOf(const std::string& task) {
    const auto& sections = board().model().sections;
    for (std::size_t s = 0; s < sections.size(); ++s) {
      for (std::size_t i = 0; i < sections[s].items.size(); ++i) {
        if (sections[s].items[i].id == task) return {static_cast<int>(s), static_cast<int>(i)};
      }
    }
    ADD_FAILURE() << "no row for " << task;
    return {};
  }
  void startDrag(const std::string& task) {
    board().beginTaskDrag(rowOf(task));
    harness().flush();
    // A failed assertion in a helper leaves only the helper; the test itself runs on with the
    // failure recorded.
    ASSERT_TRUE(driver.active());
  }
  // Over the upper or lower part of a row (section id, row index on screen).
  void over(const std::string& section, int row, bool lower) {
    // The row is counted on screen with placeholders included, so after each move the same task
    // may have another number.
    const auto frame = view().itemFrame({sectionOf(section), row});
    ASSERT_TRUE(frame);
    // Three points inside the edge keeps the pointer within the row but clear of its middle, where
    // the gap changes from above to below.
    driver.moveTo(view().canvas(), QPointF(frame->center().x(), lower ? frame->bottom() - 3 : frame->top() + 3));
    harness().flush();
  }
  // Pans the header of `dragged` until the pointer is just above the (folded) header of `anchor`.
  SectionHeaderView* panAbove(const std::string& dragged, const std::string& anchor) {
    auto* header = dynamic_cast<SectionHeaderView*>(view().visibleHeader(sectionOf(dragged)));
    if (header == nullptr) return nullptr;
    const QPointF grab(header->width() / 2.0, header->height() / 2.0);
    // A first move of 10 points without a release starts the section drag, and that folds the
    // rows.
    UI::Testing::drag(*header, grab, grab + QPointF(0, 10), false);
    harness().flush();
    view().layoutIfNeeded();
    // Read only now: folding has moved the headers, so a frame taken before the drag would point
    // to the wrong place.
    const auto top = view().headerFrame(sectionOf(anchor))->top();
    // The pointer goes 4 points above the anchor's header. The spot is known on the canvas, but
    // the event goes to the dragged header and needs its coordinates.
    UI::Testing::dragMove(*header, header->mapFrom(&view().canvas(), QPoint(20, static_cast<int>(top) - 4)));
    harness().flush();
    // The button is still down. The caller has to release it or press Escape to end the drag.
    return header;
  }
  // Written as project/section#index, for instance P/S1#1536, so one comparison covers the whole
  // place of a task.
  std::string place(const std::string& id) {
    const auto t = stored(id);
    return t ? t->projectID + "/" + t->sectionID + "#" + std::to_string(t->index) : "none";
  }
  using Rows = std::vector<std::string>;
};

TEST_F(BoardTest, TheBoardShowsTheProjectHeaderSectionsAndRowsWithNamesForAssistiveTechnology) {
  open();
  EXPECT_EQ(page->objectName(), "project-board-P");
  EXPECT_EQ(board().accessibleName(), "Garden");
  EXPECT_EQ(rows("P"), Rows{"D"});
  EXPECT_EQ(rows("S1"), (Rows{"A", "B", "C"}));
  EXPECT_EQ(rows("S2"), Rows{"·"});  // an empty section keeps one row to drop into
  // The first section carries the project header in place of a section header, so the section
  // headers begin with the second.
  EXPECT_NE(dynamic_cast<ProjectHeaderView*>(view().visibleHeader(0)), nullptr);
  auto* header = dynamic_cast<SectionHeaderView*>(view().visibleHeader(sectionOf("S1")));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->accessibleName(), "Errands");
  EXPECT_NE(header->hostedTitle(), nullptr);  // the stored section's editable title
  // The row of an empty section is there only as a drop area, and so it is kept from assistive
  // technology.
  EXPECT_TRUE(UI::Accessibility::of(*view().visibleItem({sectionOf("S2"), 0}))->hidden);
  // Rows are one line high at the normal text scale.
  EXPECT_EQ(view().itemFrame({sectionOf("S1"), 0})->height(), board().oneLineItemHeight());
}

TEST_F(BoardTest, ADragWithinASectionMovesThePlaceholderAndFilesTheTaskBetweenItsNeighbours) {
  open();
  startDrag("A");
  // The row leaves the screen as soon as the drag starts, and from here on B is row 0.
  EXPECT_EQ(rows("S1"), (Rows{"B", "C"}));
  EXPECT_EQ(Shared(SharedKeys::draggedTasks).value(), std::vector<std::string>{"A"});
  // The gap opens behind B and pushes C to row 2. The upper part of C then means the gap in front
  // of it, which is the same gap, so nothing may move.
  over("S1", 0, true);  // below B's middle
  EXPECT_EQ(rows("S1"), (Rows{"B", "·", "C"}));
  over("S1", 2, false);  // C's upper part: the gap stays before C
  EXPECT_EQ(rows("S1"), (Rows{"B", "·", "C"}));
  // The pasteboard carries the id three ways, the board's own type first.
  ASSERT_NE(driver.mimeData(), nullptr);
  EXPECT_EQ(driver.mimeData()->formats().first(), UI::Pasteboard::mimeFormat(UI::Pasteboard::taskId));
  EXPECT_EQ(driver.mimeData()->text(), "A");
  driver.drop();
  // Checked before settling: the row has to appear at the drop and not wait for the save.
  EXPECT_EQ(rows("S1"), (Rows{"B", "A", "C"}));
  settle();
  // Halfway between its new neighbours B at 1024 and C at 2048.
  EXPECT_EQ(place("A"), "P/S1#1536");
  EXPECT_TRUE(Shared(SharedKeys::draggedTasks).value().empty());
  EXPECT_FALSE(board().model().isReordering);
  EXPECT_EQ(rows("S1"), (Rows{"B", "A", "C"}));
  EXPECT_TRUE(inconsistencies.empty());
}

TEST_F(BoardTest, APressMovedMoreThanThreePointsOnARowStartsItsDrag) {
  open();
  auto* row = board().rowOf("B");
  ASSERT_NE(row, nullptr);
  const QPointF from(row->width() / 2.0, row->height() / 2.0);
  // Exactly three points is still a click. The move of five points further down is the one that
  // counts as a drag.
  UI::Testing::drag(*row, from, from + QPointF(3, 0), false);
  harness().flush();
  EXPECT_FALSE(driver.active());
  // Ends the first press, so that the next one is measured from its own starting point.
  QTest::mouseRelease(row, Qt::LeftButton, {}, from.toPoint());
  UI::Testing::drag(*row, from, from + QPointF(0, 5), false);
  harness().flush();
  harness().settle();
  ASSERT_TRUE(driver.active()) << board().model().isReordering << " " << (board().window() != nullptr);
  EXPECT_EQ(board().model().draggingTaskID, std::optional<std::string>("B"));
  EXPECT_FALSE(driver.image().isNull());
  driver.cancel();
  harness().advance(std::chrono::milliseconds(400));
  settle();
  EXPECT_EQ(rows("S1"), (Rows{"A", "B", "C"}));
}

TEST_F(BoardTest, DropsAcrossSectionsIntoAnEmptyOneAndAtTheEnds) {
  open();
  struct Case {
    std::string task, section;
    int row;
    bool lower;
    Rows shown;
    std::string stored;
  };
  // The cases build on each other. C goes into an empty section and gets 0. D lands behind B, with
  // C already gone, and gets 1024 + 1024 = 2048. B goes above C at 0 and gets -1024, so an index
  // may be negative. A finds the project's own list empty after D left and gets 0 again.
  const std::vector<Case> cases{
      {"C", "S2", 0, false, {"C"}, "P/S2#0"},               // the empty section's only row
      {"D", "S1", 1, true, {"A", "B", "D"}, "P/S1#2048"},   // below the last: after B
      {"B", "S2", 0, false, {"B", "C"}, "P/S2#-1024"},      // above the first
      {"A", "P", 0, false, {"A"}, "P/P#0"},                 // into the project's own list
  };
  for (const auto& c : cases) {
    startDrag(c.task);
    over(c.section, c.row, c.lower);
    driver.drop();
    settle();
    EXPECT_EQ(rows(c.section), c.shown) << c.task;
    EXPECT_EQ(place(c.task), c.stored) << c.task;
  }
  // A, B and C have all moved out, which leaves only D.
  EXPECT_EQ(rows("S1"), Rows{"D"});
  EXPECT_TRUE(inconsistencies.empty());
}

TEST_F(BoardTest, EscapeSlidesTheRowBackAndACopyTakenElsewhereLeavesTheTaskInPlace) {
  open();
  // The section's only task: while it flies its row becomes the placeholder.
  startDrag("D");
  EXPECT_EQ(rows("P"), Rows{"·"});
  over("S1", 1, false);
  EXPECT_EQ(rows("S1"), (Rows{"A", "·", "B", "C"}));
  driver.cancel();
  EXPECT_NE(window.findChild<UI::FloatingImage*>(), nullptr);  // the image slides back
  // The image needs time to slide back, and the row returns when it is done; settling alone does
  // not move the clock.
  harness().advance(std::chrono::milliseconds(400));
  settle();
  EXPECT_EQ(rows("P"), Rows{"D"});
  EXPECT_EQ(rows("S1"), (Rows{"A", "B", "C"}));
  EXPECT_EQ(place("D"), "P/P#0");
  EXPECT_TRUE(Shared(SharedKeys::draggedTasks).value().empty());

  // Another program takes a move: reported as a copy, so the task goes back where it was.
  startDrag("B");
  over("S2", 0, false);
  driver.leave();
  // Leaving the board clears the target. The mark still shown is the row that an empty section has
  // anyway.
  EXPECT_EQ(rows("S2"), Rows{"·"});
  driver.takenByOtherApplication(Qt::MoveAction);
  harness().advance(std::chrono::milliseconds(400));
  settle();
  EXPECT_EQ(rows("S1"), (Rows{"A", "B", "C"}));
  EXPECT_EQ(place("B"), "P/S1#1024");
  EXPECT_TRUE(inconsistencies.empty());
}

TEST_F(BoardTest, HostUpdatesDuringADragWaitForItsEnd) {
  open();
  startDrag("A");
  // Seeding reaches the open board as new input, just as a change from elsewhere would during a
  // drag.
  seed(taskIn("E", "P", "S1", 4096));
  settle();
  EXPECT_EQ(rows("S1"), (Rows{"B", "C"}));  // held back
  EXPECT_TRUE(board().model().deferred.has_value());
  driver.cancel();
  harness().advance(std::chrono::milliseconds(400));
  settle();
  EXPECT_EQ(rows("S1"), (Rows{"A", "B", "C", "E"}));
  EXPECT_FALSE(board().model().deferred.has_value());

  // An update held back during a drag that ends in a drop: the board ends up showing both.
  startDrag("A");
  seed(taskIn("F", "P", "S2", 0));
  settle();
  // The rows on screen are B, C and E, because A is in flight, so row 2 is E.
  over("S1", 2, true);  // after E
  driver.drop();
  settle();
  EXPECT_EQ(rows("S2"), Rows{"F"});
  EXPECT_EQ(rows("S1"), (Rows{"B", "C", "E", "A"}));
  // E has 4096 and nothing follows it, so A gets 4096 + 1024.
  EXPECT_EQ(place("A"), "P/S1#5120");
}

TEST_F(BoardTest, ADragTheBoardDidNotStartGetsNoPlaceholderAndNoDrop) {
  open();
  std::vector<UI::DragOutcome> ended;
  UI::DragItem item{{{std::string(UI::Pasteboard::taskId), QByteArray("A")}, {std::string(UI::Pasteboard::plainText), QByteArray("A")}},
                    Qt::MoveAction | Qt::CopyAction};
  // The item carries the same task type as a drag of the board, but the window starts it. The
  // refusal must therefore come from the board knowing its own drags, not from the data.
  UI::beginDrag({&window, item}, [&](const UI::DragOutcome& o) { ended.push_back(o); });
  harness().flush();
  over("S1", 1, false);
  EXPECT_EQ(driver.proposedAction(), Qt::IgnoreAction);
  EXPECT_EQ(rows("S1"), (Rows{"A", "B", "C"}));
  EXPECT_FALSE(board().model().dropTarget.has_value());
  driver.drop();
  settle();
  // The end is reported once even though nothing took the item.
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].action, Qt::IgnoreAction);
  EXPECT_EQ(place("A"), "P/S1#0");
}

TEST_F(BoardTest, ATaskDroppedFromTheCompletedSectionIsReopenedIntoTheDropSection) {
  auto done = taskIn("Z", "P", "S3", 0);
  // A finished task has completed as both project and section, so a drop has to give it a new
  // project as well as a new section.
  done.projectID = done.sectionID = "completed";
  done.done = true;
  done.completionDate = Platform::Date(1000);
  seed(done);
  open();
  ASSERT_GE(sectionOf("toggle-completed"), 0);
  // The completed section exists only while expanded, so Z has no row to drag before this.
  board().onToggleCompleted();
  settle();
  ASSERT_GE(sectionOf("completed-P"), 0);
  startDrag("Z");
  over("S2", 0, false);
  driver.drop();
  settle();
  const auto z = stored("Z");
  ASSERT_TRUE(z);
  // The drop undoes the completion as a whole: the flag and the date go together with the move.
  EXPECT_FALSE(z->done);
  EXPECT_FALSE(z->completionDate);
  EXPECT_EQ(place("Z"), "P/S2#0");
  EXPECT_EQ(rows("S2"), Rows{"Z"});
  EXPECT_EQ(sectionOf("completed-P"), -1);  // no completed task left: no toggle, no section
}

TEST_F(BoardTest, AFailedDropSaveShowsTheWarningAndTheStoredOrderAgain) {
  open();
  taskCloud->held = {"A"};
  taskCloud->failUploads = {"A"};
  startDrag("A");
  // The rows left are B and C, so this is below C: 2048 + 1024 gives the 3072 checked further
  // down.
  over("S1", 1, true);
  driver.drop();
  EXPECT_EQ(rows("S1"), (Rows{"B", "C", "A"}));
  settle();
  // The upload failed after the local save: the board shows what the store holds.
  EXPECT_EQ(warningTitle(), "Error updating task");
  EXPECT_EQ(place("A"), "P/S1#3072");
  EXPECT_EQ(rows("S1"), (Rows{"B", "C", "A"}));
}

TEST_F(BoardTest, OnTheCompletedAndDeletedPagesNothingDragsAndGroupsKeepTheirTitles) {
  auto gone = taskIn("G", "P", "S1", 0);
  gone.projectID = gone.sectionID = "deleted";
  // The present moment always lies in the current week, so the group title below does not depend
  // on the day the test runs.
  gone.deletionDate = Platform::Date::now();
  seed(gone);
  auto finished = taskIn("F", "P", "S1", 0);
  finished.projectID = finished.sectionID = "completed";
  finished.done = true;
  finished.completionDate = Platform::Date::now();
  seed(finished);
  for (const std::string id : {"deleted", "completed"}) {
    open(id);
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
      Theme::setAppearance(window, appearance);
      harness().snapshot(window, "project-board-" + id + (appearance == Appearance::light ? "-light" : "-dark"));
    }
    EXPECT_FALSE(board().model().allowsReordering) << id;
    auto* header = dynamic_cast<ProjectHeaderView*>(view().visibleHeader(0));
    ASSERT_NE(header, nullptr);
    // The first group gives up its own header to the project header, which has to show the group's
    // title for it.
    EXPECT_EQ(header->groupTitle(), std::optional<std::string>("This Week"));
    EXPECT_EQ(view().itemFrame({0, 0})->height(), board().twoLineItemHeight());
    // Reordering is off on these pages, so the request must be ignored even though the path names
    // a real row.
    board().beginTaskDrag({0, 0});
    EXPECT_FALSE(driver.active());
    delete page;
    page = nullptr;
  }
}

TEST_F(BoardTest, SectionsReorderByPanningAHeaderAndSaveOnceAsMultiplesOf1024) {
  open();
  auto* header = dynamic_cast<SectionHeaderView*>(view().visibleHeader(sectionOf("S3")));
  ASSERT_NE(header, nullptr);
  const QPointF grab(header->width() / 2.0, header->height() / 2.0);
  // Done step by step here and not through panAbove(), so that the states in the middle of the
  // drag can be checked.
  UI::Testing::drag(*header, grab, grab + QPointF(0, 10), false);
  harness().flush();
  ASSERT_TRUE(board().model().isReorderingSections);
  EXPECT_NE(view().findChild<UI::FloatingImage*>(), nullptr);
  EXPECT_TRUE(header->contentHidden());
  view().layoutIfNeeded();
  EXPECT_EQ(view().itemFrame({sectionOf("S1"), 0})->height(), 0);  // folded to the headers
  // Up above S1's header: S3 moves there live.
  const auto top = view().headerFrame(sectionOf("S1"))->top();
  UI::Testing::dragMove(*header, header->mapFrom(&view().canvas(), QPoint(20, static_cast<int>(top) - 4)));
  harness().flush();
  // The order changes while the button is still down. The place is 1 because 0 belongs to the
  // project's own list.
  EXPECT_EQ(sectionOf("S3"), 1);
  QTest::mouseRelease(header, Qt::LeftButton);
  harness().advance(std::chrono::milliseconds(400));
  settle();
  EXPECT_FALSE(board().model().isReorderingSections);
  EXPECT_EQ(view().findChild<UI::FloatingImage*>(), nullptr);
  // The new order S3, S1, S2 is numbered 0, 1024, 2048. Both the store and the shared list are
  // compared, since the board draws from the shared one and a restart reads the stored one.
  for (const auto& [id, index] : std::vector<std::pair<std::string, std::int64_t>>{{"S3", 0}, {"S1", 1024}, {"S2", 2048}}) {
    EXPECT_EQ(storedSection(id)->index, index) << id;
    EXPECT_EQ(Shared(SharedKeys::allSections).value().find(id)->index, index) << id;
  }
  EXPECT_EQ(sectionOf("S3"), 1);
  EXPECT_EQ(rows("S1"), (Rows{"A", "B", "C"}));
}

TEST_F(BoardTest, ASectionOrderIsStoredAtTheDropAlsoWhenTheBoardGoesAwayWhileItSettles) {
  for (const bool boardCloses : {false, true}) {
    SCOPED_TRACE(boardCloses ? "the board closes during the settle animation" : "the board stays");
    open();
    auto* header = panAbove("S3", "S1");
    ASSERT_NE(header, nullptr);
    QTest::mouseRelease(header, Qt::LeftButton);
    // No animation time has passed: the drop image is still on its way.
    EXPECT_NE(view().findChild<UI::FloatingImage*>(), nullptr);
    // Deletes the board while its image is still moving, so anything that waited for the end of
    // that animation would be lost.
    if (boardCloses) {
      delete page;
      page = nullptr;
    }
    // Only pending work runs and the clock stands still. The saved order must therefore come from
    // the release itself.
    loop.runUntilIdle();
    for (const auto& [id, index] : std::vector<std::pair<std::string, std::int64_t>>{{"S3", 0}, {"S1", 1024}, {"S2", 2048}}) {
      EXPECT_EQ(storedSection(id)->index, index) << id;
      EXPECT_EQ(Shared(SharedKeys::allSections).value().find(id)->index, index) << id;
    }
    if (!boardCloses) {
      harness().advance(std::chrono::milliseconds(400));
      settle();
      EXPECT_EQ(view().findChild<UI::FloatingImage*>(), nullptr);
      EXPECT_EQ(sectionOf("S3"), 1);
      delete page;
      page = nullptr;
    }
    // The next row starts from the seeded order.
    for (const auto& [id, index] : std::vector<std::pair<std::string, std::int64_t>>{{"S1", 0}, {"S2", 1024}, {"S3", 2048}}) {
      auto section = *storedSection(id);
      section.index = index;
      // Store and shared list are both put back; changing only one would let the next round start
      // with two different orders.
      loop.runToCompletion(db->updateSection(section, true));
      Shared(SharedKeys::allSections).upsert(section);
    }
  }
}

TEST_F(BoardTest, AFailedSectionSaveWarnsAndPutsTheStoredOrderBack) {
  open();
  // Makes the save of S3 fail, the section that is moved below.
  sectionCloud->failing->insert("S3");
  auto* header = panAbove("S3", "S1");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(sectionOf("S3"), 1);
  // Unlike a cancelled task drag, which returns the row, this keeps the section where it was moved
  // to, so a save follows and can fail.
  QTest::keyClick(header, Qt::Key_Escape);  // a cancel ends the drag where it is
  harness().advance(std::chrono::milliseconds(400));
  settle();
  EXPECT_EQ(warningTitle(), "Error updating section order");
  // Compared with the store and not with a fixed number: what matters is that the shared list and
  // the store agree after the failure.
  EXPECT_EQ(Shared(SharedKeys::allSections).value().find("S3")->index, storedSection("S3")->index);
}

TEST_F(BoardTest, RowsFollowTheTextScale) {
  // Set before the page opens, so the first layout already uses it: 36 times 1.5 is 54.
  Shared(ZelCore::fontFactor).set(1.5);
  open();
  EXPECT_EQ(board().oneLineItemHeight(), 54);
  EXPECT_EQ(view().itemFrame({sectionOf("S1"), 0})->height(), 54);
  harness().snapshot(window, "project-board-font-1.5-light");
  // Now the scale changes under an open board, whose rows must be measured again without
  // reopening.
  Shared(ZelCore::fontFactor).set(1.0);
  settle();
  EXPECT_EQ(view().itemFrame({sectionOf("S1"), 0})->height(), board().oneLineItemHeight());
}

// A repeating task's row holds its title over its repeat line: at every text scale the board's
// rows are at least as tall as what their rows show.
TEST_F(BoardTest, ARowIsNeverShorterThanItsContent) {
  auto repeating = taskIn("R", "P", "S1", 4096);
  repeating.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
  seed(repeating);
  open();
  for (const double factor : {1.0, 1.5}) {
    SCOPED_TRACE(factor);
    Shared(ZelCore::fontFactor).set(factor);
    settle();
    // R has the highest index in S1 and so follows A, B and C as item 3.
    for (const auto& [id, item] : std::vector<std::pair<std::string, int>>{{"A", 0}, {"R", 3}}) {
      ASSERT_NE(board().rowOf(id), nullptr) << id;
      EXPECT_GE(view().itemFrame({sectionOf("S1"), item})->height(), board().rowOf(id)->sizeHint().height()) << id;
    }
    EXPECT_GT(board().twoLineItemHeight(), board().oneLineItemHeight());
  }
  Shared(ZelCore::fontFactor).set(1.0);
}

// What a board shows: every displayed row and header with its frame and what it holds.
std::vector<std::string> screenOf(TaskBoardViewController& board) {
  auto& view = board.collectionView();
  // Frames are read right after this, so a pending layout has to be done first or two equal boards
  // could differ by timing.
  view.layoutIfNeeded();
  const auto frameText = [](const QRectF& f) {
    // Numbers are written with six decimals, so smaller differences between two frames do not
    // count.
    return std::to_string(f.x()) + "," + std::to_string(f.y()) + " " + std::to_string(f.width()) + "x" + std::to_string(f.height());
  };
  std::vector<std::string> out;
  for (int s = 0; s < view.displayedSections(); ++s) {
    std::string header = "header " + std::to_string(s);
    if (const auto frame = view.headerFrame(s)) header += " " + frameText(*frame);
    // A header without a cell adds no name, while its frame, if there is one, is still compared.
    if (auto* cell = view.visibleHeader(s)) header += " " + cell->accessibleName().toStdString();
    out.push_back(header);
    for (int i = 0; i < view.displayedItems(s); ++i) {
      std::string row = "row " + std::to_string(s) + "." + std::to_string(i) + " " + frameText(*view.itemFrame({s, i}));
      auto* cell = view.visibleItem({s, i});
      if (dynamic_cast<DropTargetItem*>(cell) != nullptr) {
        row += " ·";
      } else if (auto* hosting = dynamic_cast<HostingItem*>(cell); hosting != nullptr && qobject_cast<TaskView*>(hosting->content())) {
        const auto& task = qobject_cast<TaskView*>(hosting->content())->props().store.state().task;
        row += " " + task.id + " " + task.title + (task.recurrence ? " repeating" : "");
      } else if (cell != nullptr) {
        row += " other";
      }
      out.push_back(row);
    }
  }
  return out;
}

// A change that leaves every section in its place reads only the changed sections again; the board
// then shows exactly what a board given the changed sections from the start shows.
TEST_F(BoardTest, AChangeInSomeSectionsShowsWhatAFullReloadShows) {
  // Builds four sections of three tasks anew on each call, with ids from t00 to t32, and applies
  // the change to that copy. No case can affect another, and both boards get equal but separate
  // data.
  const auto sections = [](const std::function<void(std::vector<TaskSection>&)>& change) {
    std::vector<TaskSection> made;
    for (int s = 0; s < 4; ++s) {
      TaskSection section{s == 0 ? "P" : "S" + std::to_string(s), "Section " + std::to_string(s), {}, {}, SectionKind::normal()};
      for (int i = 0; i < 3; ++i) {
        ZelCore::TaskDo task;
        task.id = "t" + std::to_string(s) + std::to_string(i);
        task.title = "Task " + task.id;
        task.projectID = "P";
        task.sectionID = section.id;
        task.index = i * 1024;
        section.items.push_back(task);
      }
      made.push_back(std::move(section));
    }
    if (change) change(made);
    return made;
  };
  struct Case {
    std::string name;
    std::function<void(std::vector<TaskSection>&)> change;
    bool inPlace;  // the sections kept their places
  };
  const std::vector<Case> cases{
      {"a task retitled", [](auto& s) { s[1].items[1].title = "Renamed"; }, true},
      {"a task made repeating (a taller row)",
       [](auto& s) { s[1].items[0].recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1); }, true},
      {"a task added to a section", [](auto& s) {
         s[2].items.push_back(s[2].items.front());
         // The copy needs its own id, because rows are told apart by it and the original is still
         // in the section.
         s[2].items.back().id = "new";
       }, true},
      {"a task removed and another renamed", [](auto& s) {
         s[1].items.erase(s[1].items.begin());
         s[3].items[2].title = "Z";
       }, true},
      {"a section emptied", [](auto& s) { s[2].items.clear(); }, true},
      {"a section renamed", [](auto& s) { s[3].title = "Renamed section"; }, true},
      {"the first section changed", [](auto& s) { s[0].items[0].title = "First"; }, true},
      {"a task moved across sections", [](auto& s) {
         // Copied before it is removed from the other list, since pop_back destroys it. Item 2 is
         // the last of three, so both lines mean the same task.
         s[3].items.push_back(s[1].items[2]);
         s[1].items.pop_back();
       }, true},
      {"a section removed", [](auto& s) { s.erase(s.begin() + 2); }, false},
      {"two sections swapped", [](auto& s) { std::swap(s[1], s[2]); }, false},
  };
  auto project = makeProject("P", "Garden");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TaskBoardViewController changed;
    TaskBoardViewController fresh;
    // Both boards get the same size, as their frames are compared to the point.
    for (auto* board : {&changed, &fresh}) harness().show(*board, {420, 720});
    changed.setProps({sections({}), ProjectHeaderModel{project, std::nullopt}, true});
    // Makes the first board really show the unchanged sections, so that the next props are an
    // update and not a first fill.
    harness().flush();
    changed.setProps({sections(c.change), ProjectHeaderModel{project, std::nullopt}, true});
    // Confirms which path was taken. Without this the comparison below would also pass if every
    // change led to a full reload.
    EXPECT_EQ(changed.model().changedInPlace.has_value(), c.inPlace);
    fresh.setProps({sections(c.change), ProjectHeaderModel{project, std::nullopt}, true});
    harness().flush();
    EXPECT_EQ(screenOf(changed), screenOf(fresh));
  }
}

TEST_F(BoardTest, SnapshotsLightAndDark) {
  for (const auto appearance : {Appearance::light, Appearance::dark}) {
    const std::string suffix = appearance == Appearance::light ? "light" : "dark";
    open("P", appearance);
    harness().snapshot(window, "project-board-sections-" + suffix);
    startDrag("A");
    over("S1", 1, true);
    harness().snapshot(window, "project-board-mid-drag-" + suffix);
    // Puts A back, so the picture of the section drag starts from the seeded rows.
    driver.cancel();
    harness().advance(std::chrono::milliseconds(400));
    settle();
    auto* header = view().visibleHeader(sectionOf("S2"));
    const QPointF grab(header->width() / 2.0, header->height() / 2.0);
    UI::Testing::drag(*header, grab, grab + QPointF(0, 12), false);
    harness().flush();
    harness().snapshot(window, "project-board-section-drag-" + suffix);
    QTest::mouseRelease(header, Qt::LeftButton);
    harness().advance(std::chrono::milliseconds(400));
    settle();
    delete page;
    page = nullptr;
    // Nothing was seeded for the inbox, so this page shows the empty state.
    open("inbox", appearance);
    harness().snapshot(window, "project-board-empty-" + suffix);
    delete page;
    page = nullptr;
  }
}


TEST(BoardItems, ATaskItemTintsWhenSelectedAndForgetsItOnReuse) {
  TaskItem item;
  EXPECT_EQ(item.tint(), 0);
  item.setSelected(true);
  // The tint fades in, so its full value is reached only after time has passed.
  harness().advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(item.isSelected());
  EXPECT_NEAR(item.tint(), TaskItem::selectedTintOpacity, 1e-6);
  // Reuse has to clear the tint at once. The clock is not advanced here, so a fade would leave a
  // rest of it on the next task.
  item.prepareForReuse();
  EXPECT_FALSE(item.isSelected());
  EXPECT_EQ(item.tint(), 0);
}

// On disk in the test's own data folder: the order a drop wrote and a section order survive
// closing and opening the store again.
struct BoardOnDisk : BoardTest {
  // Opens a new database on the same store file and installs the dependencies again, since the
  // defaults would otherwise go on using the one before.
  void reopen() {
    db = std::make_shared<ModelActorDatabase>(Platform::ModelContainer(
        SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(ModelActorDatabaseContainer::storeFile())));
    auto values = Platform::DependencyValues::processDefault();
    installProjects(values);
    Platform::DependencyValues::setProcessDefault(values);
  }
  BoardOnDisk() {
    // The base fixture has already seeded its own database. The one on disk is new and needs its
    // records again, this time without D.
    reopen();
    seedProject(makeProject("P", "Garden"));
    seedSection(makeSection("S1", "P", 0, "Errands"));
    seedSection(makeSection("S2", "P", 1024, "Someday"));
    seedSection(makeSection("S3", "P", 2048, "Later"));
    seed(taskIn("A", "P", "S1", 0));
    seed(taskIn("B", "P", "S1", 1024));
    seed(taskIn("C", "P", "S1", 2048));
  }
};

TEST_F(BoardOnDisk, TheOrderOfADropAndOfSectionsSurvivesARestart) {
  open();
  startDrag("A");
  // Puts A between 1024 and 2048, at 1536.
  over("S1", 0, true);  // after B
  driver.drop();
  settle();
  auto* header = panAbove("S3", "S1");
  ASSERT_NE(header, nullptr);
  QTest::mouseRelease(header, Qt::LeftButton);
  harness().advance(std::chrono::milliseconds(400));
  settle();
  delete page;
  page = nullptr;

  // Lets go of the database and empties the shared lists below, so whatever is found afterwards
  // can only have come from the file.
  db.reset();
  loop.runUntilIdle();
  Shared(SharedKeys::allTasks).set({});
  Shared(SharedKeys::allSections).set({});
  reopen();
  const auto tasks = loop.runToCompletion(TaskDatabase().fetchAllTasks());
  const auto sections = loop.runToCompletion(SectionDatabase().fetchAllSections());
  std::vector<std::string> shape;
  for (const auto& s : ProjectBoardSections::projectSections("P", sections, tasks, {}, false)) {
    std::string line = s.id + ":";
    for (const auto& t : s.items) line += t.id;
    shape.push_back(line);
  }
  // The first list is empty because D was not seeded on disk. S3 leads the sections after the pan,
  // and S1 reads B, A, C by the indexes 1024, 1536 and 2048.
  EXPECT_EQ(shape, (std::vector<std::string>{"P:", "S3:", "S1:BAC", "S2:"}));
}

}  // namespace
}  // namespace Vorna::Testing

namespace Vorna::Testing {
namespace {

// A board taller than its window scrolls under the design system's thin bar, never Qt's styled
// one: it shows while the board scrolls and under the pointer, in light and dark.
TEST_F(BoardTest, AScrolledBoardShowsTheThinScrollBar) {
  // 24 rows of 36 points make 864, more than the window's 720, so the board has to scroll.
  for (int i = 0; i < 24; ++i) seed(taskIn("T" + std::to_string(i), "P", "S2", 1024 * i));
  for (const auto appearance : {Appearance::light, Appearance::dark}) {
    open("P", appearance);
    UI::ScrollView& scroll = view().scrollView();
    auto* bar = UI::OverlayScrollBar::of(scroll, Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    // Qt's own bar stays hidden, and the thin one is present but fully faded until something
    // scrolls or hovers.
    EXPECT_FALSE(scroll.verticalScrollBar()->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->presence(), 0.0);
    // The angle counts in steps of 120 per notch, so -360 is three notches down.
    QWheelEvent wheel(QPointF(100, 300), scroll.viewport()->mapToGlobal(QPointF(100, 300)), {}, QPoint(0, -360),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll.viewport(), &wheel);
    settle();
    EXPECT_GT(scroll.offset(), 0);
    // Under the pointer it stays and widens; the thumb has moved down with the board.
    UI::Testing::hover(*bar);
    settle();
    EXPECT_EQ(bar->presence(), 1.0);
    EXPECT_TRUE(bar->isWide());
    // At the top of the board the thumb would sit at the inset, so a larger value shows that it
    // followed the scroll.
    EXPECT_GT(bar->thumbRect().top(), bar->look().inset);
    harness().snapshot(window, std::string("project-board-scrolled-") + (appearance == Appearance::light ? "light" : "dark"));
    UI::Testing::unhover(*bar);
    delete page;
    page = nullptr;
  }
}

}  // namespace
}  // namespace Vorna::Testing
