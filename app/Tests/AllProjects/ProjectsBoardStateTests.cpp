/*
 * Tests the projects board without its widgets: which sections it shows, what a drag changes, and
 * what is saved or rolled back afterwards. The host hands sections in through apply. A drag is
 * started, proposed over targets, accepted or not, and then ended, while the board collects the
 * edits its view has to play. An accepted drop returns the sections to save, and the saving
 * functions write them to the database. After a local move, a guard holds back older host data for
 * a while. The final test reopens a store on disk to check that the order was kept.
 */
#include <gmock/gmock.h>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/AllProjects/AppKit/ProjectsBoardSaving.hpp"
#include "app/Sources/AllProjects/AppKit/ProjectsBoardState.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Tests/AllProjects/AllProjectsTestSupport.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna::Testing {
namespace {

using Board = ProjectsBoardState;
using Edit = ProjectsBoardEdit;
using IP = ProjectsBoardIndexPath;
using Kind = AllProjectsBoardSectionKind;
using P = AllProjectsProjectOrderPersistence;
using Section = AllProjectsBoardSection;
using Sections = std::vector<Section>;
using testing::ElementsAre;
using namespace std::chrono_literals;

struct BoardState : AllProjectsTest {
  // Time is passed in to the board's calls, so the guard can be tested with plain sums such as t0
  // + 100ms and no waiting.
  Platform::Instant t0{};
  Platform::LogRecorder logs;

  static Section area(std::string id, std::vector<std::string> projects, bool expanded = true) {
    Section s{.id = id, .title = "Area " + id, .icon = "tray", .isExpanded = expanded, .kind = Kind::area};
    // The projects get the section's id as their area, so the section is consistent before
    // anything is moved.
    for (auto& p : projects) s.projects.push_back(makeProject(p, id));
    return s;
  }
  static Section noArea(std::vector<std::string> projects) {
    // This id equals the default area of makeProject, so these projects belong to the section
    // without naming an area.
    Section s{.id = "noArea", .kind = Kind::noArea};
    for (auto& p : projects) s.projects.push_back(makeProject(p));
    return s;
  }
  // Built-in section, no-area section a b, area X with c d, collapsed area Y with e, empty area Z.
  static Sections board() {
    // The tests count on these positions: 0 built-in, 1 no-area, 2 X, 3 Y, 4 Z. An index path
    // gives the item first and then the section, so {1, 2} is card d in X.
    return {P::makeBaseProjects(true), noArea({"a", "b"}), area("X", {"c", "d"}), area("Y", {"e"}, false),
            area("Z", {})};
  }
  // Gives section ids with their project ids, as in "noArea:a,b|X:c,d|Y:e|Z:". The built-in
  // section is left out, and a collapsed section looks like an expanded one.
  static std::string shape(const Sections& sections) { return Board::sectionsSignature(sections); }
  Board loaded(Sections sections = board()) {
    Board b;
    b.apply(std::move(sections), std::nullopt, t0);
    return b;
  }
};

TEST_F(BoardState, TheHostsSectionsAreTakenOnceAndTheEchoGuardHoldsOldOnesBack) {
  Board b;
  EXPECT_EQ(b.apply(board(), std::nullopt, t0), Board::ApplyResult::reload);
  EXPECT_EQ(b.apply(board(), std::nullopt, t0), Board::ApplyResult::unchanged);
  // The sections are the same, but a new selection alone is also worth a reload.
  EXPECT_EQ(b.apply(board(), "c", t0), Board::ApplyResult::reload);
  EXPECT_EQ(b.selectedProjectID(), "c");
  EXPECT_EQ(shape(b.sections()), "noArea:a,b|X:c,d|Y:e|Z:");

  // A local move arms the guard: the pre-move arrangement is held back, the awaited one clears it.
  ProjectsBoardEdits edits;
  // {0, 1} is card a. The proposal at section 2, item 2 puts it behind c and d.
  ASSERT_TRUE(b.startProjectDrag({0, 1}, edits));
  ASSERT_TRUE(b.proposeProjectDrop(2, 2, edits));
  ASSERT_TRUE(b.applyAcceptedProjectDrop(2, 2, false, t0, edits));
  b.endProjectSession(true, edits);
  const Sections moved = b.sections();
  EXPECT_EQ(shape(moved), "noArea:b|X:c,d,a|Y:e|Z:");
  // The host still reports a in its old section 100 ms after the drop. Taking that would make the
  // card jump back, so the call changes nothing.
  EXPECT_EQ(b.apply(board(), "c", t0 + 100ms), Board::ApplyResult::unchanged);
  EXPECT_EQ(b.sections(), moved);
  EXPECT_TRUE(b.isEchoGuardArmed());
  Sections stored = moved;
  stored[2].projects[2].areaID = "X";  // the stored result carries the new area
  // The shape equals the awaited one, so the guard is cleared at once and not by the passing of
  // time.
  EXPECT_EQ(b.apply(stored, "c", t0 + 200ms), Board::ApplyResult::reload);
  EXPECT_FALSE(b.isEchoGuardArmed());

  // After 0.9 s a different arrangement is taken.
  ASSERT_TRUE(b.startProjectDrag({0, 1}, edits));
  ASSERT_TRUE(b.applyAcceptedProjectDrop(1, 0, false, t0 + 1s, edits));
  b.endProjectSession(true, edits);
  EXPECT_EQ(b.apply(board(), "c", t0 + 1s + 500ms), Board::ApplyResult::unchanged);
  // The drop was at t0 + 1s, so this is 901 ms later. The arrangement still differs from the
  // awaited one and is now accepted anyway.
  EXPECT_EQ(b.apply(board(), "c", t0 + 1s + 901ms), Board::ApplyResult::reload);
  EXPECT_EQ(shape(b.sections()), "noArea:a,b|X:c,d|Y:e|Z:");
}

TEST_F(BoardState, DuringADragOnlyTheSelectionIsTakenAndCollapsingLastsAsLongAsTheBoard) {
  Board b = loaded();
  ASSERT_TRUE(b.toggleSection(2));
  EXPECT_FALSE(b.sections()[2].isExpanded);
  // The host's copy says X is expanded. The user's folding belongs to the board, so the host
  // neither undoes it nor causes a reload.
  EXPECT_EQ(b.apply(board(), std::nullopt, t0), Board::ApplyResult::unchanged);  // X stays collapsed
  EXPECT_FALSE(b.sections()[2].isExpanded);
  EXPECT_FALSE(b.toggleSection(1));  // the no-area section never folds

  ASSERT_TRUE(b.beginAreaDrag(3));
  // Y is being dragged, and folding is refused until that ends.
  EXPECT_FALSE(b.toggleSection(3));
  Sections other = board();
  other.pop_back();
  // The reload is for the selection alone. The host's list lacks Z, but the board keeps its five
  // sections because a change of positions would upset the running drag.
  EXPECT_EQ(b.apply(other, "a", t0), Board::ApplyResult::reload);
  EXPECT_EQ(b.selectedProjectID(), "a");
  EXPECT_EQ(b.sections().size(), 5u);
}

TEST_F(BoardState, CountsQueriesAndSizes) {
  Board b = loaded();
  EXPECT_EQ(b.numberOfVisibleItems(0), 4);  // Today and the three lists
  EXPECT_EQ(b.numberOfVisibleItems(1), 2);
  EXPECT_EQ(b.numberOfVisibleItems(3), 0);  // collapsed
  EXPECT_EQ(b.numberOfVisibleItems(4), 1);  // the empty slot
  // A section that does not exist has no items; the count must not read past the end.
  EXPECT_EQ(b.numberOfVisibleItems(9), 0);
  EXPECT_TRUE(b.isPlaceholderItem({0, 4}));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(b.canDragProject({i, 0}));
  EXPECT_TRUE(b.canDragProject({1, 1}));
  EXPECT_FALSE(b.sectionAcceptsProjectDrop(1));  // nothing is being dragged

  struct Row {
    double width;
    Board::Size card;
  };
  // Side insets of 16 leave 368 of the 400 points, which is two cards of 178 plus 12. At 401 the
  // width is still the whole number 178, and at 40 it stops at 0 instead of going negative.
  for (const Row row : {Row{400, {178, 82}}, Row{401, {178, 82}}, Row{40, {0, 82}}}) {
    SCOPED_TRACE(row.width);
    EXPECT_EQ(b.itemSize({0, 1}, row.width), row.card);
  }
  EXPECT_EQ(b.headerSize(2, 400), (Board::Size{400, 44}));
  // The no-area section has no header, so its size is zero, and its top inset below is 0 where an
  // area has 12.
  EXPECT_EQ(b.headerSize(1, 400), (Board::Size{0, 0}));
  EXPECT_EQ(b.sectionInset(2), (Board::Insets{12, 16, 24, 16}));
  EXPECT_EQ(b.sectionInset(1), (Board::Insets{0, 16, 24, 16}));
  Board empty = loaded({P::makeBaseProjects(true), Section{.id = "emptyState", .kind = Kind::emptyState}});
  // The empty-state item takes the full 368 points between the insets, not the width of one card.
  EXPECT_EQ(empty.itemSize({0, 1}, 400), (Board::Size{368, 92}));
  EXPECT_EQ(empty.numberOfVisibleItems(1), 1);

  // A card of X over item 1 of a section of three shows card, placeholder, card, card.
  Board three = loaded({P::makeBaseProjects(true), noArea({"a", "b", "c"}), area("X", {"d", "e"})});
  ProjectsBoardEdits edits;
  // Card d is lifted and held over item 1, so the section reads a, placeholder, b, c. Items behind
  // the placeholder move up by one, which is why item 2 is b.
  ASSERT_TRUE(three.startProjectDrag({0, 2}, edits));
  ASSERT_TRUE(three.proposeProjectDrop(1, 1, edits));
  EXPECT_EQ(three.numberOfVisibleItems(1), 4);
  EXPECT_TRUE(three.isPlaceholderItem({1, 1}));
  EXPECT_EQ(three.projectAtIndexPath({2, 1})->id, "b");
  EXPECT_EQ(three.projectAtIndexPath({0, 1})->id, "a");
  // The placeholder stands for no project, so callers must expect null at its path.
  EXPECT_EQ(three.projectAtIndexPath({1, 1}), nullptr);

  // While an area is dragged the board shows headers only and nothing can be dragged.
  Board folded = loaded();
  ASSERT_TRUE(folded.beginAreaDrag(2));
  // The built-in section keeps its four cards during an area drag. The other sections count 0,
  // even the empty area that otherwise shows a slot.
  EXPECT_EQ(folded.numberOfVisibleItems(0), 4);
  EXPECT_EQ(folded.numberOfVisibleItems(1), 0);
  EXPECT_EQ(folded.numberOfVisibleItems(4), 0);
  EXPECT_FALSE(folded.canDragProject({0, 1}));
}

// Runs four kinds of drop through the full sequence of start, propose, accept and end. The exact
// edit list matters because the view replays it, so one extra or missing step would leave it with
// a different item count from the board.
TEST_F(BoardState, CardDragsGiveTheirEditsAndTheSectionsToSave) {
  struct Row {
    const char* name;
    IP from;
    int section;
    int item;
    bool viaHeader;
    std::vector<Edit> edits;
    std::string after;
  };
  // In the first row a is lifted, b is left, and item 5 is cut to 1, where the placeholder goes
  // in. The drop then takes the placeholder out and puts the card in at that same path. An empty
  // area reloads its one slot instead, once for the highlight and once for the card. A collapsed
  // area shows no items, so just the removal remains.
  const Row rows[] = {
      {"within a section, to its end", {0, 1}, 1, 5, false,
       {Edit::remove({0, 1}), Edit::insert({1, 1}), Edit::remove({1, 1}), Edit::insert({1, 1})},
       "noArea:b,a|X:c,d|Y:e|Z:"},
      {"into another section", {1, 2}, 1, 0, false,
       {Edit::remove({1, 2}), Edit::insert({0, 1}), Edit::remove({0, 1}), Edit::insert({0, 1})},
       "noArea:d,a,b|X:c|Y:e|Z:"},
      {"into an empty area", {0, 1}, 4, 3, false,
       {Edit::remove({0, 1}), Edit::reload({0, 4}), Edit::reload({0, 4})}, "noArea:b|X:c,d|Y:e|Z:a"},
      {"onto a collapsed area's header, on top and unseen", {1, 2}, 3, 0, true, {Edit::remove({1, 2})},
       "noArea:a,b|X:c|Y:d,e|Z:"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Board b = loaded();
    ProjectsBoardEdits edits;
    ASSERT_TRUE(b.startProjectDrag(row.from, edits));
    if (row.viaHeader) {
      ASSERT_TRUE(b.proposeHeaderDrop(row.section, edits));
      EXPECT_EQ(b.dropTargetHeaderSectionIndex(), row.section);
    } else {
      ASSERT_TRUE(b.proposeProjectDrop(row.section, row.item, edits));
    }
    const int n = static_cast<int>(b.sections()[row.section].projects.size());
    // Limits the item to the number of projects in the section: item 3 in the empty area Z becomes
    // 0. A header drop goes to the top, so it passes 0.
    const auto saved = b.applyAcceptedProjectDrop(row.section, row.viaHeader ? 0 : std::min(row.item, n),
                                                  row.viaHeader, t0, edits);
    ASSERT_TRUE(saved);
    EXPECT_EQ(shape(*saved), row.after);
    EXPECT_EQ(edits, row.edits);
    EXPECT_EQ(b.dropTargetHeaderSectionIndex(), std::nullopt);
    edits.clear();
    // The edits were all given out when the drop was accepted, so ending the session adds none.
    EXPECT_EQ(b.endProjectSession(true, edits), Board::SessionEnd::kept);
    EXPECT_TRUE(edits.empty());
    EXPECT_FALSE(b.isReorderingProjects());
    EXPECT_TRUE(b.snapshotBeforeDrag());  // kept until the save ends
  }
}

TEST_F(BoardState, TheOnlyCardOfAnAreaLeavesAnEmptySlotAndACancelSlidesItBack) {
  Board b = loaded({P::makeBaseProjects(true), noArea({"a"}), area("X", {"c"})});
  ProjectsBoardEdits edits;
  const auto started = b.startProjectDrag({0, 2}, edits);
  ASSERT_TRUE(started);
  // c is the only card of X, so its item is not deleted but reloaded as the empty slot. The count
  // stays at one before and after.
  EXPECT_FALSE(started->shouldDeleteSourceItem);
  EXPECT_THAT(edits, ElementsAre(Edit::reload({0, 2})));
  EXPECT_TRUE(b.isPlaceholderItem({0, 2}));
  EXPECT_EQ(b.draggingProjectID(), "c");
  edits.clear();
  // Item 4 does not exist in X, and the target becomes the slot at item 0.
  ASSERT_TRUE(b.proposeProjectDrop(2, 4, edits));  // the empty slot lights up
  EXPECT_EQ(b.dropTargetIndexPath(), (IP{0, 2}));
  EXPECT_THAT(edits, ElementsAre(Edit::reload({0, 2})));
  edits.clear();
  ASSERT_TRUE(b.proposeProjectDrop(1, 0, edits));  // over another section
  // The slot in X loses its highlight, and a placeholder opens in the no-area section.
  EXPECT_THAT(edits, ElementsAre(Edit::reload({0, 2}), Edit::insert({0, 1})));

  // No destination took it: the card goes back into its slot.
  edits.clear();
  EXPECT_EQ(b.endProjectSession(false, edits), Board::SessionEnd::slidBack);
  // The placeholder is taken out first, and then the slot is reloaded to show c again.
  EXPECT_THAT(edits, ElementsAre(Edit::remove({0, 1}), Edit::reload({0, 2})));
  EXPECT_EQ(shape(b.sections()), "noArea:a|X:c");
  EXPECT_FALSE(b.isReorderingProjects());
  // No save follows a cancelled drag, so the snapshot is dropped at once, unlike after an accepted
  // drop.
  EXPECT_EQ(b.snapshotBeforeDrag(), std::nullopt);

  // A card of a longer section is reinserted at its old place.
  Board longer = loaded();
  edits.clear();
  ASSERT_TRUE(longer.startProjectDrag({0, 1}, edits));
  edits.clear();
  longer.endProjectSession(false, edits);
  // Lifting a had removed its item because b stayed behind, so one insert at the old path restores
  // the section.
  EXPECT_THAT(edits, ElementsAre(Edit::insert({0, 1})));
  EXPECT_EQ(shape(longer.sections()), shape(board()));
  // Built-in and foreign drops are refused.
  ASSERT_TRUE(longer.startProjectDrag({0, 1}, edits));
  // Section 0 holds the built-in lists, and both the proposal and the drop itself refuse it.
  EXPECT_FALSE(longer.proposeProjectDrop(0, 0, edits));
  EXPECT_FALSE(longer.applyAcceptedProjectDrop(0, 0, false, t0, edits));
  EXPECT_FALSE(longer.applyAcceptedProjectDrop(2, 0, true, t0, edits));  // X is expanded: no header drop
}

TEST_F(BoardState, AFailedProjectSaveShowsWhatTheHostLastHandedIn) {
  Board b = loaded();
  ProjectsBoardEdits edits;
  ASSERT_TRUE(b.startProjectDrag({0, 1}, edits));
  // Taken after the drag has started and before the drop, so it holds the arrangement to return
  // to.
  const auto snapshot = b.snapshotBeforeDrag();
  ASSERT_TRUE(b.applyAcceptedProjectDrop(2, 0, false, t0, edits));
  b.endProjectSession(true, edits);

  // Nothing came from the host since the drop: the board goes back to the snapshot.
  Board copy = b;
  copy.rollBackProjectOrder(snapshot);
  EXPECT_EQ(shape(copy.sections()), shape(board()));
  EXPECT_FALSE(copy.isEchoGuardArmed());

  // The guard held back the host's update that showed part of the move stored: that is shown.
  Sections partly = board();
  // Card a is gone from the no-area section but has not yet appeared in X, as if just half of the
  // move had been stored.
  partly[1].projects.erase(partly[1].projects.begin());
  EXPECT_EQ(b.apply(partly, std::nullopt, t0 + 100ms), Board::ApplyResult::unchanged);
  // The snapshot is passed in again, but the host's newer data wins: the result lacks a, where the
  // snapshot still has it. The held-back update must therefore have been remembered.
  b.rollBackProjectOrder(snapshot);
  EXPECT_EQ(shape(b.sections()), "noArea:b|X:c,d|Y:e|Z:");
  EXPECT_FALSE(b.isEchoGuardArmed());
}

TEST_F(BoardState, AnAreaFollowsThePointerPastHeaderMiddles) {
  // Areas A, B, C with headers whose middles lie at 100, 200, 300.
  const Sections sections{P::makeBaseProjects(true), noArea({}), area("A", {}), area("B", {}), area("C", {})};
  // There is one entry per section index, and the first two sections have no header to measure.
  // The list is not changed by the moves, so 100, 200 and 300 stay tied to the indices 2, 3 and 4.
  const std::vector<std::optional<double>> middles{std::nullopt, std::nullopt, 100.0, 200.0, 300.0};
  Board b = loaded(sections);
  ProjectsBoardEdits edits;
  EXPECT_FALSE(b.beginAreaDrag(1));  // the no-area section is no area
  ASSERT_TRUE(b.beginAreaDrag(3));
  EXPECT_EQ(b.draggingAreaID(), "B");
  EXPECT_FALSE(b.beginAreaDrag(2));  // one at a time
  // The results fit one rule: the area goes to the index of the first header whose middle lies
  // below the pointer, or to the last index. 150 gives 3, where B already is; 50 gives 2; 250 and
  // 999 both give 4.
  EXPECT_FALSE(b.moveDraggedArea(150, middles, edits));  // still above its own middle
  ASSERT_TRUE(b.moveDraggedArea(50, middles, edits));  // above A's middle: before A
  EXPECT_EQ(b.draggingAreaSectionIndex(), 2);
  ASSERT_TRUE(b.moveDraggedArea(250, middles, edits));  // below its own middle, above C's: after C
  EXPECT_FALSE(b.moveDraggedArea(999, middles, edits));  // below every middle: already the last
  // Refused moves leave no edit. The second edit starts from 2, where the first one put the area.
  EXPECT_THAT(edits, ElementsAre(Edit::moveSection(3, 2), Edit::moveSection(2, 4)));
  const auto finished = b.finishAreaDrag(t0);
  ASSERT_TRUE(finished);
  EXPECT_EQ(shape(*finished), "noArea:|A:|C:|B:");
  EXPECT_FALSE(b.isReorderingAreas());
  EXPECT_TRUE(b.isEchoGuardArmed());
  // The drag is over after the first call, so a second one returns nothing and cannot cause
  // another save.
  EXPECT_FALSE(b.finishAreaDrag(t0));
}

TEST_F(BoardState, AreaOrderIsSavedOneTwoThreeAndAFailureKeepsTheDragsOrder) {
  seedArea(makeArea("A", 1));
  seedArea(makeArea("B", 2));
  seedArea(makeArea("C", 3));
  // The board holds an area that is not stored, and its order differs from the indices 1, 2, 3
  // that were seeded.
  auto board = std::make_shared<Board>(loaded({P::makeBaseProjects(true), noArea({}), area("C", {}), area("gone", {}),
                                               area("A", {}), area("B", {})}));
  // Counts how often saving reports that the board changed. A successful save must not, since the
  // board already shows the new order.
  int changes = 0;
  await(ProjectsBoardSaving::persistAreaOrder(board, board->sections(), [&] { ++changes; }));
  EXPECT_EQ(storedArea("C")->index, 1);
  EXPECT_EQ(storedArea("A")->index, 2);  // the area no longer stored leaves no gap
  EXPECT_EQ(storedArea("B")->index, 3);
  EXPECT_EQ(changes, 0);

  areaCloud->failUploads = {"A"};
  // The failure is reported and shown as a warning, but the order of the drag stays on the board.
  // A failed project save rolls back instead, as the next test shows.
  await(ProjectsBoardSaving::persistAreaOrder(board, board->sections(), [&] { ++changes; }));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(shape(board->sections()), "noArea:|C:|gone:|A:|B:");
  const auto warning = Platform::Shared(SharedKeys::warning).value();
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->title, "Error updating area order");
  ASSERT_EQ(logs.entries("MacProjectsSelectorBoardController").size(), 1u);
  EXPECT_EQ(logs.entries("MacProjectsSelectorBoardController")[0].message, "Error persisting area order: <private>");
  // Runs the warning's timer out on the test clock before the test ends.
  loop.advance(*clock, 3s);
}

TEST_F(BoardState, TheAreaLimitShowsItsMessageThenTheBoardRollsBack) {
  seedArea(makeArea("X"));
  // Fifty projects in X; dropping a there would make fifty-one, which saving has to refuse.
  for (int i = 0; i < 50; ++i) seedProject(makeProject("x" + std::to_string(i), "X", i));
  seedProject(makeProject("a", "noArea", 0));
  auto board = std::make_shared<Board>(
      loaded(P::boardSections(Platform::Shared(SharedKeys::allAreas).value(), Platform::Shared(SharedKeys::allProjects).value())));
  const Sections before = board->sections();
  ProjectsBoardEdits edits;
  ASSERT_TRUE(board->startProjectDrag({0, 1}, edits));
  auto saved = board->applyAcceptedProjectDrop(2, 0, false, t0, edits);
  // The board accepts the drop, because the limit is not checked until the save.
  ASSERT_TRUE(saved);
  board->endProjectSession(true, edits);
  int changes = 0;
  // The snapshot has to be read after the session has ended with an accepted drop, which keeps it,
  // and it must still be there when the save fails.
  await(ProjectsBoardSaving::persistProjectOrder(board, *saved, board->snapshotBeforeDrag(), [&] { ++changes; }));
  const auto warning = Platform::Shared(SharedKeys::warning).value();
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->title, WorkspaceLimitError(WorkspaceLimitError::Case::maxProjectsPerAreaReached).what());
  EXPECT_EQ(changes, 1);
  // Compares whole sections and not just the shape, so the project's fields must be back to their
  // old values too.
  EXPECT_EQ(board->sections(), before);
  EXPECT_EQ(await(db->fetchProject("a"))->areaID, "noArea");
  EXPECT_EQ(logs.entries("MacProjectsSelectorBoardController")[0].message, "Error persisting project order: <private>");
  loop.advance(*clock, 3s);
}

TEST_F(BoardState, PlacementsSurviveARestartOfTheStores) {
  const auto file = home.path() / "default.store";
  // Opens the database on the given file and makes it the process default. Calling it twice on one
  // file stands for a restart of the app.
  const auto open = [&] {
    auto opened = std::make_shared<ModelActorDatabase>(
        Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(file)));
    // install reads the member db, so it has to be replaced before the dependencies are set.
    db = opened;
    auto values = Platform::DependencyValues::processDefault();
    install(values);
    Platform::DependencyValues::setProcessDefault(values);
  };
  open();
  const AreaDatabase areas;
  const ProjectDatabase projects;
  await(areas.addArea(makeArea("A", 1)));
  await(areas.addArea(makeArea("B", 2)));
  await(projects.addProject(makeProject("p", "noArea", 0)));
  await(projects.addProject(makeProject("q", "A", 0)));
  // Written out before the drags, so the seeded areas and projects are in the file.
  await(db->save());

  // Adding through these two databases also filled the shared collections, so the board can be
  // built from them without seeding. The order is built-in, no-area, A, B.
  auto board = std::make_shared<Board>(loaded(P::boardSections(Platform::Shared(SharedKeys::allAreas).value(),
                                                               Platform::Shared(SharedKeys::allProjects).value())));
  ProjectsBoardEdits edits;
  ASSERT_TRUE(board->startProjectDrag({0, 1}, edits));  // p into B
  auto placed = board->applyAcceptedProjectDrop(3, 0, false, t0, edits);
  ASSERT_TRUE(placed);
  board->endProjectSession(true, edits);
  await(ProjectsBoardSaving::persistProjectOrder(board, *placed, board->snapshotBeforeDrag(), {}));
  // Section 3 is B, now holding p, and it moves to position 2 in front of A.
  ASSERT_TRUE(board->beginAreaDrag(3));  // B before A
  ASSERT_TRUE(board->moveAreaSection(3, 2, edits));
  auto ordered = board->finishAreaDrag(t0);
  await(ProjectsBoardSaving::persistAreaOrder(board, *ordered, {}));
  const std::string expected = shape(board->sections());
  EXPECT_EQ(expected, "noArea:|B:p|A:q");

  db.reset();
  loop.runUntilIdle();
  // Emptied so that the rebuilt board can get its contents only from what is read back from the
  // file.
  Platform::Shared(SharedKeys::allAreas).set({});
  Platform::Shared(SharedKeys::allProjects).set({});
  open();
  const auto reloadedAreas = await(areas.fetchAllAreas());
  const auto reloadedProjects = await(projects.readAllProjects());
  // Built from the values just fetched. The same shape as before shows that both the area order
  // and the placement of the projects were stored.
  const auto rebuilt = P::boardSections(reloadedAreas, reloadedProjects);
  EXPECT_EQ(shape(rebuilt), expected);
  EXPECT_EQ(rebuilt[3].title, "Area A");
  // The shape alone does not show the project's own area field, so p is checked to name B as its
  // area.
  EXPECT_EQ(rebuilt[2].projects.front().areaID, "B");
}

}  // namespace
}  // namespace Vorna::Testing
