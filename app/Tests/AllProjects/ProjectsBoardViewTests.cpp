/*
 * Runs the projects board as a real widget in a window, drives it with clicks, keys and drags, and
 * checks what it shows against what the database stores. A test seeds areas and projects, shows
 * the board, then lifts a card or an area header, moves the drag and ends it by a drop, a cancel
 * or a leave. Sections are read when the props are built, so seeding has to come before showing.
 * UI work and stored changes finish at different times, so steps settle the harness and run the
 * loop before they read results. Positions are looked up afresh by section id, because sections
 * fold, grow and change places during a drag.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "app/Sources/AllProjects/AllProjectsEmptyStateView.hpp"
#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/AllProjects/AppKit/MacAllProjectsAreaHeaderView.hpp"
#include "app/Sources/AllProjects/AppKit/MacProjectsSelectorBoardController.hpp"
#include "app/Sources/AllProjects/AppKit/SelectorHostingItem.hpp"
#include "app/Sources/AllProjects/ProjectCardView.hpp"
#include "app/Sources/AllProjects/ProjectDropPlaceholderCardView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/AllProjects/AllProjectsTestSupport.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/CollectionView.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
namespace UT = Platform::UI::Testing;
using SelectorBoard = MacProjectsSelectorBoardController;
using Kind = AllProjectsBoardSectionKind;
using P = AllProjectsProjectOrderPersistence;
using testing::ElementsAre;
using namespace std::chrono_literals;

// The board filling a window painted in the appearance's background, as the Today pane shows it.
struct BoardStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      // The appearance is read from the window at paint time, so the same class serves the light
      // and the dark snapshots.
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  SelectorBoard* board = nullptr;
  // The appearance is set before the board is created and shown, so its first layout and paint
  // already use it.
  BoardStage(SelectorBoard::Props props, QSize size, ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ownership passes from the smart pointer to Qt: adding the board to the layout makes it a
    // child of the window, which deletes it. The board member is therefore a plain pointer, good
    // only as long as the window.
    board = SelectorBoard::make(std::move(props)).release();
    layout->addWidget(board);
    harness().show(window, size);
  }
};

// Fixture for all the board tests. The callbacks handed out by props() append to selected and
// editRequests, and a started drag is carried on and ended through driver.
struct BoardView : AllProjectsTest {
  std::vector<std::string> selected;
  std::vector<std::string> editRequests;
  std::unique_ptr<BoardStage> stage;
  UT::DragDriver driver;

  BoardView() {
    loadEnglishStrings();
    // An output folder already set in the environment wins; only an unset or empty variable gets
    // the default next to the test program.
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/all-projects").toLocal8Bit());
    }
  }
  ~BoardView() override {
    // The board goes first, then the loop runs dry while the base fixture still exists, so queued
    // work does not outlive what it uses.
    stage.reset();
    loop.runUntilIdle();
  }

  // No-area N1 N2; area A (Errands) a1 a2 a3; area B (Work) with its only card b1.
  void seedBoard() {
    auto errands = makeArea("A", 1, "Errands");
    errands.icon = "cart.fill";
    seedArea(errands);
    auto work = makeArea("B", 2, "Work");
    work.icon = "briefcase.fill";
    seedArea(work);
    seedProject(makeProject("N1", "noArea", 0));
    seedProject(makeProject("N2", "noArea", 1));
    for (int i = 0; i < 3; ++i) seedProject(makeProject("a" + std::to_string(i + 1), "A", i));
    seedProject(makeProject("b1", "B", 0));
  }
  // Sections are taken at the moment of the call, so a later change needs a new call to reach the
  // board. The callbacks capture this fixture, which outlives the stage because the destructor
  // resets the stage first. With the default width of 0, headers in a 400-point window come out
  // 400 wide.
  SelectorBoard::Props props(double width = 0) {
    return {.sections = SelectorBoard::currentSections(),
            .availableWidth = width,
            .onProjectSelected = [this](const ZelCore::Project& p) { selected.push_back(p.id); },
            .onRequestEditArea = [this](const std::string& id) { editRequests.push_back(id); }};
  }
  SelectorBoard& show(QSize size = {400, 900}, ZelCore::Appearance appearance = ZelCore::Appearance::light,
                      double width = 0) {
    // The new stage is fully built before the assignment destroys the old one. Tests that show the
    // board twice reset the stage first, so that two boards never exist together.
    stage = std::make_unique<BoardStage>(props(width), size, appearance);
    harness().settle();
    return *stage->board;
  }
  SelectorBoard& board() const { return *stage->board; }
  UI::CollectionView& view() const { return board().collectionView(); }
  QWidget& canvas() const { return view().canvas(); }
  // The host's next update, from the shared collections the stores republished.
  void hostUpdates() {
    // These props carry neither a selection nor a granted width, so an update through here also
    // clears either one set earlier.
    board().setProps(props());
    harness().settle();
  }

  // Turns a section id into its current index. The index is good only until sections are
  // reordered, so callers ask again instead of keeping it. An unknown id records a failure and
  // gives -1.
  int section(const std::string& id) const {
    const auto& sections = board().state().sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (sections[i].id == id) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no section " << id;
    return -1;
  }
  // What each visible item of a section shows: a project's id, "·" for a placeholder ("*" when lit).
  std::vector<std::string> shown(const std::string& id) const {
    const int s = section(id);
    std::vector<std::string> out;
    for (int i = 0; i < view().displayedItems(s); ++i) {
      // An item with no view at the moment is reported as "?", which keeps the list aligned with
      // the item indexes. Content that is neither a card nor a placeholder reads "empty".
      auto* cell = board().itemView(s, i);
      if (cell == nullptr) {
        out.push_back("?");
      } else if (auto* card = cell->contentAs<ProjectCardView>()) {
        out.push_back(card->props().project.id);
      } else if (auto* placeholder = cell->contentAs<ProjectDropPlaceholderCardView>()) {
        out.push_back(placeholder->props().isActive ? "*" : "·");
      } else {
        out.push_back("empty");
      }
    }
    return out;
  }
  // The result is in content coordinates, which do not change with scrolling; moveTo() converts
  // them. The item has to be in the current layout, since its frame is dereferenced unchecked.
  QPointF itemCenter(const std::string& id, int item) const { return view().itemFrame({section(id), item})->center(); }
  // Where a drop lands after every card of the section.
  QPointF sectionEnd(const std::string& id) const {
    // Four points above the bottom edge is still inside the section but below the middle of its
    // last row.
    const QRectF frame = *view().sectionFrame(section(id));
    return {frame.center().x(), frame.bottom() - 4};
  }
  MacAllProjectsAreaHeaderView& header(const std::string& id) const {
    auto* h = board().headerView(section(id));
    EXPECT_NE(h, nullptr);
    return *h;
  }

  // A press on the card moved past the item's threshold: the board starts its drag.
  void liftCard(const std::string& id, int item) {
    const QPointF from = itemCenter(id, item);
    // The 2 points beyond the threshold make this a drag and not a click, while the pointer stays
    // well inside the 82-point card.
    UT::drag(canvas(), from, from + QPointF(0, SelectorHostingItem::dragThreshold + 2), false);
    harness().flush();
    // A fatal assertion returns only from this helper. The calling test goes on, so its later
    // expectations may fail as well.
    ASSERT_TRUE(driver.active());
  }
  // The default distance is exactly the threshold, which is already enough to start an area drag.
  // Unlike liftCard(), this does not assert that a drag began, so tests check the driver
  // themselves.
  void liftArea(const std::string& id, double distance = MacAllProjectsAreaHeaderView::dragThreshold) {
    auto& h = header(id);
    const QPointF from(h.width() / 3.0, h.height() / 2.0);
    UT::drag(h, from, from + QPointF(0, distance), false);
    harness().flush();
  }
  void moveTo(QPointF content) {
    // The driver wants canvas coordinates, so the scrolled distance is taken off: with the view
    // scrolled to 200, content y 450 becomes 250.
    driver.moveTo(canvas(), content - QPointF(0, view().visibleBounds().top()) + QPointF(0, 0));
    harness().settle();
  }
  // The drag goes to the header widget itself, in the header's own coordinates, not to the canvas
  // as in moveTo(). That is how a collapsed area gets the chance to take the card.
  void overHeader(const std::string& id) {
    auto& h = header(id);
    driver.moveTo(h, {h.width() / 2.0, h.height() / 2.0});
    harness().settle();
  }
  // The first settle lets the board react to the drop, the loop then completes the saving, and the
  // second settle shows what the save brought back. Reading storedPlace() earlier could see the
  // old order.
  void drop() {
    driver.drop();
    harness().settle();
    loop.runUntilIdle();
    harness().settle();
  }
  // Gives area and index in one string, such as "A#2" for the third project of area A, or "gone"
  // when the database has no such project.
  std::string storedPlace(const std::string& id) {
    const auto p = await(db->fetchProject(id));
    return p ? p->areaID + "#" + std::to_string(p->index) : "gone";
  }
};

TEST_F(BoardView, TheBoardShowsItsSectionsAsTwoColumnsOfCardsUnderAreaHeaders) {
  seedBoard();
  auto untitled = makeArea("C", 3);
  untitled.title = "";
  seedArea(untitled);
  show({400, 900});
  EXPECT_THAT(shown(P::baseProjectsID), ElementsAre(P::todayID, "inbox", "completed", "deleted"));
  EXPECT_THAT(shown("noArea"), ElementsAre("N1", "N2"));
  EXPECT_THAT(shown("A"), ElementsAre("a1", "a2", "a3"));
  EXPECT_THAT(shown("C"), ElementsAre("·"));  // an empty area's slot
  // Two cards of 178 and the gap of 12 make 368, which leaves 32 of the 400 points for the sides.
  EXPECT_EQ(view().itemFrame({section("A"), 0})->size(), QSizeF(178, 82));
  EXPECT_EQ(view().itemFrame({section("A"), 1})->left() - view().itemFrame({section("A"), 0})->right(), 12);
  EXPECT_EQ(view().headerFrame(section("A"))->size(), QSizeF(400, 44));
  EXPECT_FALSE(view().headerFrame(section("noArea")));
  EXPECT_EQ(header("A").shownTitle(), "Errands");
  EXPECT_EQ(header("C").shownTitle(), "New Area");
  EXPECT_EQ(header("A").disclosureSymbol(), "chevron.down");
  // Heights are fractional but a size hint is whole, so it is rounded up; rounding down could cut
  // off the last row.
  EXPECT_EQ(board().sizeHint().height(), static_cast<int>(std::ceil(view().contentSize().height())));

  // Assistive technology reads cards with their selection and headers with their state; the
  // placeholders are not offered.
  board().setProps([&] {
    auto p = props();
    p.selectedProjectID = "a2";
    return p;
  }());
  harness().settle();
  const auto card = UT::accessibleElement(stage->window, "Project a2");
  EXPECT_TRUE(card.state.selected);
  EXPECT_FALSE(UT::accessibleElement(stage->window, "Project a1").state.selected);
  EXPECT_EQ(UT::accessibleElement(stage->window, "Errands").value, "Expanded");
  auto* slot = board().itemView(section("C"), 0)->contentAs<ProjectDropPlaceholderCardView>();
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(UI::Accessibility::of(*slot), nullptr);
  EXPECT_TRUE(UI::Accessibility::of(*slot)->hidden);

  // A granted width narrower than the window lays the cards out in it.
  stage.reset();
  show({500, 900}, ZelCore::Appearance::light, 300);
  EXPECT_EQ(board().layoutWidth(), 300);
  // The same sums with 300 points: 300 less 32 for the sides and 12 for the gap leaves 256, or 128
  // for each card.
  EXPECT_EQ(view().itemFrame({section("A"), 0})->width(), 128);
  EXPECT_EQ(board().sizeHint().width(), 300);
}

TEST_F(BoardView, ClicksAndKeysSelectCardsToggleAreasAndOpenTheAreaEditor) {
  seedBoard();
  show();
  UT::click(*board().itemView(section("A"), 1));
  harness().settle();
  EXPECT_THAT(selected, ElementsAre("a2"));

  // Return on a focused card selects it; Return or Space on a header toggles its area.
  board().itemView(section("noArea"), 0)->setFocus();
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent() delivers the key before it returns, so the selection can be checked without
  // settling.
  QApplication::sendEvent(QApplication::focusWidget(), &ret);
  EXPECT_THAT(selected, ElementsAre("a2", "N1"));

  // Tab walks the board in its order, each card's and header's edit button after it.
  QStringList walked;
  // Focus still rests on N1's card from the step above, so the first Tab lands on that card's own
  // edit button.
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked << QApplication::focusWidget()->accessibleName();
  }
  EXPECT_EQ(walked, QStringList({"Project Details", "Project N2", "Project Details", "Errands", "Area Details",
                                 "Project a1"}));

  header("B").setFocus();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&header("B"), &space);
  harness().settle();
  EXPECT_TRUE(shown("B").empty());
  EXPECT_EQ(header("B").disclosureSymbol(), "chevron.right");
  EXPECT_EQ(UT::accessibleElement(stage->window, "Work").value, "Collapsed");

  // A press moved 4 points is still a click; 5 points start an area drag.
  auto& a = header("A");
  const QPointF from(a.width() / 3.0, a.height() / 2.0);
  // This drag includes the release, so the short move ends as a click and collapses the area.
  UT::drag(a, from, from + QPointF(0, 4));
  harness().settle();
  EXPECT_TRUE(shown("A").empty());
  EXPECT_FALSE(driver.active());
  // Opens A again, so that the area drag below starts from an expanded area.
  UT::click(header("A"));
  harness().settle();
  EXPECT_THAT(shown("A"), ElementsAre("a1", "a2", "a3"));
  liftArea("A");
  EXPECT_TRUE(driver.active());
  EXPECT_TRUE(board().state().isReorderingAreas());
  // The area drag is finished completely, loop included, before the next click, which would
  // otherwise meet a board still folded for reordering.
  driver.cancel();
  harness().settle();
  loop.runUntilIdle();

  // The edit button asks the host for the area editor; it takes no toggle along.
  UT::click(header("B").editButton());
  harness().settle();
  EXPECT_THAT(editRequests, ElementsAre("B"));
  // B was collapsed with Space above, so an unwanted toggle by the edit button would show b1 here.
  EXPECT_TRUE(shown("B").empty());
  // Collapsing lasts as long as the board, whatever the host hands in.
  hostUpdates();
  EXPECT_TRUE(shown("B").empty());
}

TEST_F(BoardView, CardDragsMoveThePlaceholderWithinAndAcrossSectionsAndSaveWhereTheCardLands) {
  seedBoard();
  show();
  liftCard("A", 0);
  const auto* request = driver.request();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->item.actions, Qt::MoveAction);
  EXPECT_TRUE(request->slidesBack);
  EXPECT_GT(request->image.width(), 178);  // the lifted card on its shadow
  EXPECT_EQ(driver.mimeData()->data(UI::Pasteboard::mimeFormat(UI::Pasteboard::projectId)), "a1");
  // Lifting takes the card out of its section at once, and no placeholder appears until the
  // pointer moves over the board.
  EXPECT_THAT(shown("A"), ElementsAre("a2", "a3"));

  // N2's card is 178 wide, so 30 points left of its centre is still on the card but in its left
  // half, which puts the placeholder before it.
  moveTo(itemCenter("noArea", 1) - QPointF(30, 0));
  EXPECT_THAT(shown("noArea"), ElementsAre("N1", "*", "N2"));
  moveTo(sectionEnd("A"));
  EXPECT_THAT(shown("noArea"), ElementsAre("N1", "N2"));
  EXPECT_THAT(shown("A"), ElementsAre("a2", "a3", "*"));
  drop();
  EXPECT_FALSE(driver.active());
  EXPECT_THAT(shown("A"), ElementsAre("a2", "a3", "a1"));
  // A drop renumbers the whole section from 0: a1 goes from 0 to 2, while a2 and a3 each move down
  // by one.
  EXPECT_EQ(storedPlace("a1"), "A#2");
  EXPECT_EQ(storedPlace("a2"), "A#0");
  EXPECT_EQ(storedPlace("a3"), "A#1");

  // The host's old arrangement, still in flight, is held back; the stored one is taken.
  hostUpdates();
  EXPECT_THAT(shown("A"), ElementsAre("a2", "a3", "a1"));
  EXPECT_FALSE(board().state().isEchoGuardArmed());

  // Across sections, into the place of an existing card.
  liftCard("noArea", 1);
  moveTo(itemCenter("A", 0) - QPointF(30, 0));
  EXPECT_THAT(shown("A"), ElementsAre("*", "a2", "a3", "a1"));
  drop();
  EXPECT_THAT(shown("noArea"), ElementsAre("N1"));
  EXPECT_THAT(shown("A"), ElementsAre("N2", "a2", "a3", "a1"));
  EXPECT_EQ(storedPlace("N2"), "A#0");
  // a1 was stored at 2 after the first drop, and N2 arriving at 0 pushes it to 3.
  EXPECT_EQ(storedPlace("a1"), "A#3");
}

TEST_F(BoardView, TheOnlyCardOfAnAreaLeavesItsSlotAndACollapsedAreasHeaderTakesCards) {
  seedBoard();
  show();
  UT::click(header("A"));  // collapsed
  harness().settle();
  liftCard("B", 0);
  // Without its only card the section keeps an unlit slot, so there is still something to drop the
  // card back on.
  EXPECT_THAT(shown("B"), ElementsAre("·"));
  moveTo(itemCenter("B", 0));
  EXPECT_THAT(shown("B"), ElementsAre("*"));

  overHeader("A");
  EXPECT_TRUE(header("A").isDropHighlighted());
  EXPECT_THAT(shown("B"), ElementsAre("·"));
  // An expanded area's header passes the card on to the board.
  moveTo(itemCenter("B", 0));
  EXPECT_FALSE(header("A").isDropHighlighted());
  overHeader("A");
  EXPECT_TRUE(header("A").isDropHighlighted());
  drop();
  EXPECT_FALSE(header("A").isDropHighlighted());
  EXPECT_THAT(shown("B"), ElementsAre("·"));
  EXPECT_TRUE(shown("A").empty());
  // A drop on a collapsed header puts the card first, so the area's own projects each move up by
  // one: a1 from 0 to 1, a3 from 2 to 3.
  EXPECT_EQ(storedPlace("b1"), "A#0");
  EXPECT_EQ(storedPlace("a1"), "A#1");
  EXPECT_EQ(storedPlace("a3"), "A#3");
  UT::click(header("A"));
  harness().settle();
  EXPECT_THAT(shown("A"), ElementsAre("b1", "a1", "a2", "a3"));
}

TEST_F(BoardView, ACancelledOrForeignTakenDragSlidesTheCardBackAndSavesNothing) {
  seedBoard();
  show();
  // Clears what seeding and showing have logged, so the check at the end covers the drags alone.
  log->take();
  struct Ending {
    const char* name;
    std::function<void(UT::DragDriver&)> end;
  };
  const std::vector<Ending> endings = {
      {"escape", [](UT::DragDriver& d) { d.cancel(); }},
      {"another program took the move", [](UT::DragDriver& d) { d.takenByOtherApplication(Qt::MoveAction); }},
      {"dropped on the built-in lists", [](UT::DragDriver& d) { d.drop(); }},
  };
  // All endings share one board, so the state checked at the end of a round is also the starting
  // point of the next.
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    liftCard("B", 0);
    moveTo(sectionEnd("A"));
    // The placeholder is first brought into A, so that each ending has a visible change to undo.
    EXPECT_THAT(shown("A"), ElementsAre("a1", "a2", "a3", "*"));
    // This ending is picked by its name, so the text here and in the table must stay the same. It
    // drops on item 1 of the built-in section, the inbox, while the others leave the board before
    // they end.
    if (std::string(ending.name) == "dropped on the built-in lists") {
      moveTo(itemCenter(P::baseProjectsID, 1));
    } else {
      driver.leave();
    }
    ending.end(driver);
    harness().settle();
    loop.runUntilIdle();
    EXPECT_FALSE(board().state().isReorderingProjects());
    EXPECT_THAT(shown("A"), ElementsAre("a1", "a2", "a3"));
    EXPECT_THAT(shown("B"), ElementsAre("b1"));
    EXPECT_EQ(board().itemView(section("B"), 0)->alpha(), 1);
  }
  EXPECT_THAT(log->take(), testing::IsEmpty());
  EXPECT_EQ(storedPlace("b1"), "B#0");
}

TEST_F(BoardView, AMoveIntoAFullAreaShowsTheLimitAndRollsTheBoardBack) {
  seedArea(makeArea("X", 1, "Full"));
  // Fifty projects fill the area, so the card dragged in would be the fifty-first.
  for (int i = 0; i < 50; ++i) seedProject(makeProject("x" + std::to_string(i), "X", i));
  seedProject(makeProject("a", "noArea", 0));
  show({400, 700});
  UT::click(header("X"));  // collapsed: its header takes the card
  harness().settle();
  // A copy, not a reference, taken after the collapse: the rollback has to restore the sections
  // exactly as they were just before the drag.
  const auto before = board().state().sections();
  liftCard("noArea", 0);
  overHeader("X");
  driver.drop();
  harness().settle();
  loop.runUntilIdle();
  harness().settle();
  const auto warning = Platform::Shared(SharedKeys::warning).value();
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->title, WorkspaceLimitError(WorkspaceLimitError::Case::maxProjectsPerAreaReached).what());
  EXPECT_EQ(board().state().sections(), before);
  EXPECT_THAT(shown("noArea"), ElementsAre("a"));
  EXPECT_EQ(storedPlace("a"), "noArea#0");
  loop.advance(*clock, 3s);
}

TEST_F(BoardView, AnAreaDragFoldsTheBoardFollowsThePointerAndSavesTheOrderOneTwoThree) {
  seedBoard();
  seedArea(makeArea("C", 3, "Home"));
  show();
  liftArea("C");
  ASSERT_TRUE(driver.active());
  EXPECT_EQ(driver.request()->item.actions, Qt::MoveAction);
  // An area drag has no place to slide back to, because the order reached is kept even when the
  // release is outside the board. Card drags set this to true.
  EXPECT_FALSE(driver.request()->slidesBack);
  // Folded to headers; the dragged area's own header makes room unseen.
  EXPECT_TRUE(shown("noArea").empty());
  EXPECT_TRUE(shown("A").empty());
  EXPECT_THAT(shown(P::baseProjectsID), ElementsAre(P::todayID, "inbox", "completed", "deleted"));
  EXPECT_EQ(header("C").alpha(), 0);
  EXPECT_EQ(header("A").alpha(), 1);

  // Above A's header middle: C goes first.
  moveTo(view().headerFrame(section("A"))->center() - QPointF(0, 10));
  std::vector<std::string> order;
  for (const auto& s : board().state().sections()) {
    if (s.kind == Kind::area) order.push_back(s.id);
  }
  EXPECT_THAT(order, ElementsAre("C", "A", "B"));
  // Released outside the board, the order reached stays.
  driver.leave();
  // For a card this ending would undo the move; for an area it saves the order on the board.
  driver.cancel();
  harness().settle();
  loop.runUntilIdle();
  harness().settle();
  EXPECT_FALSE(board().state().isReorderingAreas());
  EXPECT_THAT(shown("A"), ElementsAre("a1", "a2", "a3"));
  EXPECT_EQ(header("C").alpha(), 1);
  // Area indexes count from 1, not from 0 as project indexes do. The seeded order A 1, B 2, C 3
  // becomes C 1, A 2, B 3.
  EXPECT_EQ(storedArea("C")->index, 1);
  EXPECT_EQ(storedArea("A")->index, 2);
  EXPECT_EQ(storedArea("B")->index, 3);
  EXPECT_LT(section("C"), section("A"));
}

TEST_F(BoardView, TheBoardScrollsNearItsEdgesAndGoesOnWhileThePointerRests) {
  seedArea(makeArea("A", 1, "Long"));
  // Thirty cards in two columns make 15 rows of 82 points, at least 1230 in all, so the 400-point
  // window has plenty to scroll.
  for (int i = 0; i < 30; ++i) seedProject(makeProject("p" + std::to_string(i), "A", i));
  show({400, 400});
  liftCard("A", 0);
  const double start = view().visibleBounds().top();
  // Ten points from the bottom edge lies deep inside the band where a drag scrolls the board.
  driver.moveTo(canvas(), {200, view().visibleBounds().bottom() - 10});
  harness().settle();
  const double once = view().visibleBounds().top();
  EXPECT_GT(once, start);
  // Only the clock moves here, with no pointer event, so further scrolling has to come from the
  // board's own timing.
  loop.advance(*clock, 50ms);
  harness().settle();
  const double twice = view().visibleBounds().top();
  EXPECT_GT(twice, once);  // the pointer held still
  loop.advance(*clock, 500ms);
  harness().settle();
  EXPECT_GT(view().visibleBounds().top(), twice);

  // The step grows with the depth in the 80-point band: 40 points deep is half of 14.
  view().setContentOffset(200);
  // The argument is in content coordinates: 240 is 40 points below the visible top at 200, so the
  // step is 14 * 40 / 80 = 7 and the top moves to 193.
  board().autoScrollDuringDrag(200 + 40);
  EXPECT_EQ(view().visibleBounds().top(), 193);
  // At -300 the pointer is far above the visible top, yet the step stops at the full 14: 193 - 14
  // = 179.
  board().autoScrollDuringDrag(200 - 500);
  EXPECT_EQ(view().visibleBounds().top(), 179);
  view().setContentOffset(5);
  // A full step of 14 from an offset of 5 would end at -9, so the offset is held at 0.
  board().autoScrollDuringDrag(0);
  EXPECT_EQ(view().visibleBounds().top(), 0);
  driver.cancel();
  harness().settle();
}

TEST_F(BoardView, SnapshotsOfTheBoardMidDragAndOfTheEmptyStateInLightAndDark) {
  const auto lookOf = [](ZelCore::Appearance a) { return a == ZelCore::Appearance::light ? "light" : "dark"; };
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    SCOPED_TRACE(lookOf(appearance));
    show({400, 420}, appearance);
    // Nothing is seeded yet, so the empty state follows the built-in section as section 1. The
    // assertion guards the fixed index used below.
    ASSERT_EQ(board().state().sections().back().kind, Kind::emptyState);
    auto* empty = board().itemView(1, 0)->contentAs<AllProjectsEmptyStateView>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), "No projects or areas yet...");
    EXPECT_EQ(view().itemFrame({1, 0})->size(), QSizeF(368, 92));
    // snapshot() gives the path it wrote to. The test asks only that the file exists and does not
    // compare its pixels.
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage->window, std::string("board-empty-") + lookOf(appearance))));
    stage.reset();
  }
  // Seeding waits until the empty boards are done, since any project or area would replace the
  // empty state.
  seedBoard();
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    // Held as a std::string because the names below are joined with +, which does not work on two
    // plain character pointers.
    const std::string look = lookOf(appearance);
    SCOPED_TRACE(look);
    show({400, 800}, appearance);
    // Each pass builds a new board with B expanded again, so it has to be collapsed each time for
    // its header to light up as a target.
    UT::click(header("B"));
    harness().settle();
    liftCard("A", 1);
    moveTo(itemCenter("noArea", 1) - QPointF(30, 0));
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage->window, "board-placeholder-" + look)));
    overHeader("B");
    EXPECT_TRUE(header("B").isDropHighlighted());
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage->window, "board-collapsed-target-" + look)));
    // The drag is ended while its board still exists; the reset below destroys the widgets it
    // started from.
    driver.cancel();
    harness().settle();
    stage.reset();
  }
}

}  // namespace
}  // namespace Vorna::Testing
