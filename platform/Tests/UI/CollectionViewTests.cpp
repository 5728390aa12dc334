/*
 * Exercises CollectionView from a test's side: which row views it builds and reuses, how batch
 * edits reach the screen, clicks, drags, and a custom layout. Board is both the data source and
 * the drop delegate, so a drag edits the same rows the view then asks for. The order to keep is to
 * change Board's sections first and then describe that change with performBatchUpdates, because
 * the view checks the edits against the new counts. Time comes from two places: the harness moves
 * animations on, while the injected TestClock drives the repeated validation of a resting drag.
 * Inconsistency reports, applied batches and paths asked for out of range are collected in vectors
 * that the tests read afterwards.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include <set>

#include "platform/Concurrency/TestClock.hpp"
#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/FloatingImage.hpp"
#include "platform/UI/GhostLayer.hpp"

using Platform::Animation;
using namespace Platform::UI;
using Platform::UI::Testing::DragDriver;
using Platform::UI::Testing::harness;

namespace {

class Cell final : public ReusableView {
 public:
  Cell() : label(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(label);
    setAutoFillBackground(true);
  }
  void prepareForReuse() override {
    // Counted so a test can tell a recycled view from a newly built one.
    ++prepared;
    label->clear();
  }
  QLabel* label;
  int prepared = 0;
};

// Sections of rows named by id; "·" is the drop placeholder row.
struct Board final : CollectionDataSource, CollectionDropDelegate {
  std::vector<std::vector<std::string>> sections;
  // Every path item() was asked for, in order, including the ones that also land in invalidAsks.
  std::vector<IndexPath> asked;
  std::vector<IndexPath> invalidAsks;
  // Where the "·" row sits in sections, in current indexes. It is empty when no such row exists,
  // and validateDrop, acceptDrop and dropExited must keep both in step.
  std::optional<IndexPath> placeholder;
  std::vector<DropSpot> accepted;
  int validations = 0;
  int exits = 0;
  CollectionView* view = nullptr;

  int numberOfSections() const override { return static_cast<int>(sections.size()); }
  int numberOfItems(int s) const override { return static_cast<int>(sections[static_cast<std::size_t>(s)].size()); }
  ReusableView& item(CollectionView& v, IndexPath p) override {
    asked.push_back(p);
    // Checks the path against the model and against the count the view itself displays, so a
    // request made halfway through a batch with stale numbers is recorded too. The at() calls
    // below still throw for a path outside the model.
    if (p.section >= numberOfSections() || p.item >= numberOfItems(p.section) || p.item >= v.displayedItems(p.section)) {
      invalidAsks.push_back(p);
    }
    auto& cell = static_cast<Cell&>(v.dequeue("Cell", p));
    const std::string& id = sections.at(static_cast<std::size_t>(p.section)).at(static_cast<std::size_t>(p.item));
    cell.label->setText(QString::fromStdString(id));
    cell.setAccessibleName(QString::fromStdString(id));
    return cell;
  }
  ReusableView* header(CollectionView& v, int s) override {
    // Headers have no item index, so the section's first path stands in for one when dequeuing.
    auto& cell = static_cast<Cell&>(v.dequeue("Header", {s, 0}));
    cell.label->setText(QStringLiteral("Section %1").arg(s));
    return &cell;
  }

  // The placeholder follows the proposed spot, one move per change.
  DropOperation validateDrop(const DropInfo&, DropSpot& spot) override {
    ++validations;
    IndexPath to = spot.path;
    // The proposed path still counts the placeholder row. Once that row is taken out, later rows
    // in its section move up by one: with D, ·, E and the placeholder at 1, a proposal of 3
    // becomes 2, the end of D, E.
    if (placeholder && to.section == placeholder->section && to.item > placeholder->item) --to.item;
    // Caps the index at the end of the section, counted without the placeholder. For D, ·, E that
    // is 3 - 1 = 2; for another section with two rows it is 2, an append.
    to.item = std::min(to.item, static_cast<int>(sections[static_cast<std::size_t>(to.section)].size()) - (placeholder && placeholder->section == to.section ? 1 : 0));
    // A drag resting on the same spot is validated again and again, so an unchanged target must
    // not produce another batch.
    if (placeholder == to) return DropOperation::move;
    if (placeholder) {
      auto& from = sections[static_cast<std::size_t>(placeholder->section)];
      // The erase has to come before the insert, since to is already expressed in indexes that
      // leave the old placeholder out.
      from.erase(from.begin() + placeholder->item);
      sections[static_cast<std::size_t>(to.section)].insert(sections[static_cast<std::size_t>(to.section)].begin() + to.item, "·");
      const IndexPath was = *placeholder;
      // The model holds its new order by now. The edit names the old path first and the new one
      // second, so the view can match one row to the other.
      view->performBatchUpdates([&](BatchUpdate& b) { b.moveItem(was, to); }, Transaction{Animation::easeOut(0.18)});
    } else {
      sections[static_cast<std::size_t>(to.section)].insert(sections[static_cast<std::size_t>(to.section)].begin() + to.item, "·");
      view->performBatchUpdates([&](BatchUpdate& b) { b.insertItems({to}); }, Transaction{Animation::easeOut(0.18)});
    }
    placeholder = to;
    // Hands the corrected path back through the reference, so the proposal names the row where the
    // placeholder now is.
    spot.path = to;
    return DropOperation::move;
  }
  bool acceptDrop(const DropInfo& info, DropSpot spot) override {
    accepted.push_back(spot);
    const std::string id = info.data->data(Pasteboard::mimeFormat(Pasteboard::taskId)).toStdString();
    // The dropped id overwrites the placeholder row in place. The section's count stays the same,
    // which is why a reload is enough and no insert is needed.
    sections[static_cast<std::size_t>(spot.path.section)][static_cast<std::size_t>(spot.path.item)] = id;
    view->performBatchUpdates([&](BatchUpdate& b) { b.reloadItems({spot.path}); });
    placeholder.reset();
    return true;
  }
  void dropExited(const DropInfo&) override {
    ++exits;
    if (!placeholder) return;
    auto& from = sections[static_cast<std::size_t>(placeholder->section)];
    from.erase(from.begin() + placeholder->item);
    // Copied before the reset, because the batch below still needs the path of the row just
    // erased.
    const IndexPath was = *placeholder;
    placeholder.reset();
    view->performBatchUpdates([&](BatchUpdate& b) { b.deleteItems({was}); });
  }

  // Reads the labels from the live cells rather than from sections, so comparing the two shows
  // whether the view caught up with the model. A row without a view gives "?", which makes such a
  // comparison fail.
  std::vector<std::string> shown(const CollectionView& v, int s) const {
    std::vector<std::string> out;
    for (int i = 0; i < v.displayedItems(s); ++i) {
      auto* cell = static_cast<Cell*>(v.visibleItem({s, i}));
      out.push_back(cell != nullptr ? cell->label->text().toStdString() : "?");
    }
    return out;
  }
};

// ids("T", 3) gives T0, T1, T2; zero or less gives an empty list.
std::vector<std::string> ids(const std::string& prefix, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// Fixture that wires one view to a Board and the test clock, and records what the view reports. A
// test fills board.sections, calls rowsFillWidth() if it wants full-width rows, and then show(),
// which reloads the view from the board. The default metrics give rows 36 points high and headers
// 24, which the expected frames below are worked out from; the item width of 0 is a placeholder
// for the delegate to fill.
class CollectionViewTest : public testing::Test {
 protected:
  explicit CollectionViewTest(FlowMetrics metrics = {.itemSize = {0, 36}, .headerSize = {0, 24}},
                              Insets contentInsets = {}) {
    CollectionView::Options options;
    options.metrics = metrics;
    options.contentInsets = contentInsets;
    options.clock = clock;
    view = std::make_unique<CollectionView>(options);
    view->registerReusable("Cell", [] { return std::make_unique<Cell>(); });
    view->registerReusable("Header", [] { return std::make_unique<Cell>(); });
    view->registerDropTypes({Pasteboard::taskId});
    view->dataSource = &board;
    view->dropDelegate = &board;
    board.view = view.get();
    view->setInconsistencyHandler([this](const std::string& why) { inconsistencies.push_back(why); });
    view->batchApplied = [this](const BatchRecord& r) { batches.push_back(r); };
  }
  void show(QSize size = {300, 600}) {
    // The view gets its size before the reload, so the first rows are laid out for the real
    // viewport.
    harness().show(*view, size);
    view->reloadData();
    harness().settle();
  }
  // Rows fill the width: the item width follows the layout.
  struct FullWidth final : FlowLayoutDelegate {
    CollectionView* view = nullptr;
    // Asks for the width on each call, so rows follow a resize instead of keeping the width they
    // started with.
    QSizeF itemSize(IndexPath, const FlowMetrics& m) override { return {view->layout().width(), m.itemSize.height()}; }
  } fullWidth;
  void rowsFillWidth() {
    fullWidth.view = view.get();
    view->layoutDelegate = &fullWidth;
  }

  // Initialised before the constructor body runs, so the options there receive a real clock.
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  Board board;
  // Declared after board, so it is destroyed first and its dataSource and dropDelegate pointers do
  // not outlive their target.
  std::unique_ptr<CollectionView> view;
  std::vector<std::string> inconsistencies;
  std::vector<BatchRecord> batches;
};

}  // namespace

TEST_F(CollectionViewTest, BuildsOnlyTheBandAroundTheViewportAndReusesViewsScrolledAway) {
  board.sections = {ids("T", 2000)};
  rowsFillWidth();
  show();
  // 600 points on screen and one viewport above and below: at most 1,200 points at the top.
  const auto built = view->visibleItemPaths();
  // 1,200 / 36 is 33 in whole numbers, and the 2 allows for rows cut by the edges, so at most 35
  // of the 2,000 rows. The lower bound is the 16 full rows that fit on screen.
  EXPECT_LE(built.size(), 1200u / 36 + 2);
  EXPECT_GE(built.size(), 600u / 36);
  EXPECT_EQ(view->contentSize().height(), 24 + 2000 * 36);
  // The header takes 24 points and row 0 another 36, so row 1 starts at 60.
  EXPECT_EQ(view->itemFrame({0, 1}), QRectF(0, 60, 300, 36));

  view->setContentOffset(36000);
  harness().settle();
  EXPECT_EQ(view->visibleBounds().top(), 36000);
  const auto far = view->visibleItemPaths();
  ASSERT_FALSE(far.empty());
  // One viewport above 36,000 is 35,400, and 35,400 / 36 gives row 983, so the band must start
  // there or earlier. Below, 37,200 / 36 is 1,033, less 2 for the header and rounding: it must
  // reach at least row 1,031.
  EXPECT_LE(far.front().item, (36000 - 600) / 36);
  EXPECT_GE(far.back().item, (36600 + 600) / 36 - 2);
  // Counts the Cell children of the canvas, shown or not, and headers are Cells too. The limit is
  // three viewports of rows, 1,800 / 36 = 50, plus 3.
  const auto cells = view->canvas().findChildren<Cell*>().size();
  EXPECT_LE(cells, 1800u / 36 + 3);
  view->setContentOffset(0);
  harness().settle();
  // The same few views went out and came back; each was prepared for reuse on the way.
  EXPECT_EQ(view->canvas().findChildren<Cell*>().size(), cells);
  int prepared = 0;
  for (Cell* c : view->canvas().findChildren<Cell*>()) prepared += c->prepared;
  EXPECT_GT(prepared, 0);
  EXPECT_TRUE(board.invalidAsks.empty());
  EXPECT_EQ(static_cast<Cell*>(view->visibleItem({0, 0}))->label->text(), QStringLiteral("T0"));
  view->setContentOffset(1e9);  // clamped
  harness().settle();
  EXPECT_EQ(view->visibleBounds().bottom(), view->contentSize().height());
}

TEST_F(CollectionViewTest, BatchUpdatesApplyValidEditsKeepingSurvivorsViewsAndReloadOnInconsistentOnes) {
  board.sections = {{"A", "B", "C"}, {"D", "E"}, {}};
  show();
  // The pointer itself is the evidence: a later lookup returning the same address means B kept its
  // view.
  ReusableView* b = view->visibleItem({0, 1});
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> after;
    std::function<void(BatchUpdate&)> edits;
    bool valid;
  };
  // Where B's own view is after each valid case (it survives every edit that keeps B).
  const std::vector<IndexPath> bAt{{1, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1}};
  // The cases run in order on one view, so each starts from the rows the previous one left.
  // Reordering them or adding one in between changes what the later edits mean, and bAt lines up
  // with the first five by index.
  const std::vector<Case> cases{
      {"move across sections", {{"A", "C"}, {"D", "B", "E"}, {}}, [](BatchUpdate& u) { u.moveItem({0, 1}, {1, 1}); }, true},
      {"insert and delete", {{"X", "A", "C"}, {"D", "B"}, {}},
       [](BatchUpdate& u) {
         // Inserts use indexes after the batch and deletes indexes before it. {0, 0} is X in the
         // new rows, while {1, 2} is E in the old D, B, E.
         u.insertItems({{0, 0}});
         u.deleteItems({{1, 2}});
       },
       true},
      {"reload", {{"X", "A2", "C"}, {"D", "B"}, {}}, [](BatchUpdate& u) { u.reloadItems({{0, 1}}); }, true},
      {"section move", {{"D", "B"}, {"X", "A2", "C"}, {}}, [](BatchUpdate& u) { u.moveSection(1, 0); }, true},
      {"insert into an empty section", {{"D", "B"}, {"X", "A2", "C"}, {"N"}}, [](BatchUpdate& u) { u.insertItems({{2, 0}}); },
       true},
      {"a count the edits do not explain", {{"D", "B", "Z"}, {"X", "A2", "C"}, {"N"}}, [](BatchUpdate&) {}, false},
      {"a path outside the counts", {{"D", "B", "Z"}, {"X", "A2", "C"}, {}}, [](BatchUpdate& u) { u.deleteItems({{2, 5}}); },
       false},
      {"deleted and reloaded", {{"D", "B", "Z"}, {"X", "A2"}, {}},
       [](BatchUpdate& u) {
         // The delete alone explains the count going from 3 to 2, so the only thing wrong here is
         // that one row is both deleted and reloaded.
         u.deleteItems({{1, 2}});
         u.reloadItems({{1, 2}});
       },
       false},
      {"moved twice", {{"B", "D", "Z"}, {"X", "A2"}, {}},
       [](BatchUpdate& u) {
         // The counts do not change, so what makes this inconsistent is the same old row serving
         // as the source of two moves.
         u.moveItem({0, 0}, {0, 1});
         u.moveItem({0, 0}, {0, 0});
       },
       false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto failures = inconsistencies.size();
    board.sections = c.after;
    // The model already holds the rows as they should end up; the edits only explain the
    // difference.
    view->performBatchUpdates(c.edits);
    harness().settle();
    // An inconsistent case must report exactly once, and the rows are compared with the model
    // either way, since the fallback reload has to show the new data as well.
    EXPECT_EQ(inconsistencies.size(), failures + (c.valid ? 0 : 1));
    for (int s = 0; s < static_cast<int>(c.after.size()); ++s) EXPECT_EQ(board.shown(*view, s), c.after[static_cast<std::size_t>(s)]);
    if (i < bAt.size()) {
      EXPECT_EQ(view->visibleItem(bAt[i]), b);
    }
  }
  EXPECT_TRUE(board.invalidAsks.empty());
  EXPECT_EQ(batches.size(), 5u);  // the inconsistent ones were reloads, not batches
  EXPECT_EQ(batches[0].edits.movedItems.size(), 1u);
}

TEST_F(CollectionViewTest, SurvivorsKeepTheirViewsAndGlideWhileInsertsFadeAndDeletesLeaveAsGhosts) {
  board.sections = {{"A", "B", "C"}, {"D"}};
  rowsFillWidth();
  show();
  ReusableView* b = view->visibleItem({0, 1});
  ReusableView* d = view->visibleItem({1, 0});
  // Taken as a copy before the batch, because the same path belongs to C afterwards.
  const QRectF bWas = *view->itemFrame({0, 1});
  board.sections = {{"A", "C"}, {"N", "D", "B"}};
  view->performBatchUpdates(
      [](BatchUpdate& u) {
        // D gets no edit of its own. The insert at {1, 0} pushes it from {1, 0} to {1, 1}, and it
        // must still keep its view.
        u.moveItem({0, 1}, {1, 2});
        u.insertItems({{1, 0}});
      },
      Transaction{Animation::easeOut(0.2)});
  EXPECT_EQ(view->visibleItem({1, 2}), b);
  EXPECT_EQ(view->visibleItem({1, 1}), d);
  const QRectF bTo = *view->itemFrame({1, 2});
  // Halfway through the 0.2 s animation, so B must be strictly between its old top, 60, and its
  // new one, 192. The inserted row must likewise be partly transparent.
  harness().advance(std::chrono::milliseconds(100));
  const double y = b->geometry().top();
  EXPECT_GT(y, bWas.top());
  EXPECT_LT(y, bTo.top());
  auto* inserted = view->visibleItem({1, 0});
  EXPECT_GT(inserted->presentedAlpha(), 0);
  EXPECT_LT(inserted->presentedAlpha(), 1);
  harness().settle();
  EXPECT_EQ(QRectF(b->geometry()), bTo);
  EXPECT_EQ(inserted->presentedAlpha(), 1);

  board.sections = {{"A"}, {"N", "D", "B"}};
  view->performBatchUpdates([](BatchUpdate& u) { u.deleteItems({{0, 1}}); }, Transaction{Animation::easeOut(0.2)});
  // Deleted C is out of the data but still fading, so it is counted as a ghost until the animation
  // settles.
  EXPECT_EQ(GhostLayer::of(view->canvas()).count(), 1);
  harness().settle();
  EXPECT_EQ(GhostLayer::of(view->canvas()).count(), 0);
  EXPECT_EQ(view->visibleHeader(1)->targetFrame(), *view->headerFrame(1));
}

TEST_F(CollectionViewTest, ClicksContentInsetsAndANarrowerLayoutWidth) {
  // Builds its own view because insets and metrics are set through the options at construction.
  // The handlers and the clock from the fixture are not carried over.
  view.reset();
  board.sections = {{"A", "B"}};
  CollectionView::Options options;
  options.metrics = {.itemSize = {100, 36}};
  options.contentInsets = {10, 20, 64, 0};
  view = std::make_unique<CollectionView>(options);
  view->registerReusable("Cell", [] { return std::make_unique<Cell>(); });
  view->registerReusable("Header", [] { return std::make_unique<Cell>(); });
  view->dataSource = &board;
  board.view = view.get();
  show({300, 400});
  // The insets read top, left, bottom, right: x is 20 + 100 and y is the top inset, 10.
  EXPECT_EQ(view->itemFrame({0, 1}), QRectF(120, 10, 100, 36));  // two fit in 280 points
  EXPECT_EQ(view->contentSize().height(), 10 + 36 + 64);
  // At 150 points only one 100-point cell fits in a row, so the second wraps to y = 10 + 36 = 46
  // and the content grows by one row.
  view->setLayoutWidth(150);
  EXPECT_EQ(view->itemFrame({0, 1}), QRectF(20, 46, 100, 36));
  EXPECT_EQ(view->contentSize().height(), 10 + 72 + 64);
  std::vector<IndexPath> clicks;
  view->clicked = [&](IndexPath p) { clicks.push_back(p); };
  Platform::UI::Testing::click(*view->visibleItem({0, 1}));
  Platform::UI::Testing::drag(*view->visibleItem({0, 0}), {10, 10}, {60, 10});  // moved too far
  EXPECT_EQ(clicks, (std::vector<IndexPath>{IndexPath{0, 1}}));
  // The cell's origin (20, 46) plus the point (5, 5) inside it.
  EXPECT_EQ(view->toContent(*view->visibleItem({0, 1}), {5, 5}), QPointF(25, 51));
}

TEST_F(CollectionViewTest, ADragReordersAcrossSectionsThroughThePlaceholder) {
  board.sections = {{"A", "B", "C"}, {"D", "E"}};
  rowsFillWidth();
  show();
  DragDriver driver;
  std::vector<DragOutcome> ended;
  // The owner takes B out of its section and starts the drag; the code after beginDrag runs first.
  QPixmap image(300, 36);
  image.fill(Qt::gray);
  beginDrag({view.get(), DragItem{{{std::string(Pasteboard::taskId), QByteArray("B")}}, Qt::MoveAction | Qt::CopyAction}, image,
             *view->itemFrame({0, 1}), QPointF(10, 10), true},
            [&](const DragOutcome& o) { ended.push_back(o); });
  // B leaves the model while the drag is already under way, and the batch removes its row, so the
  // drag must not depend on the row it came from.
  board.sections[0].erase(board.sections[0].begin() + 1);
  view->performBatchUpdates([](BatchUpdate& u) { u.deleteItems({{0, 1}}); });
  EXPECT_TRUE(ended.empty());

  // Over E's upper half in section 1: the placeholder goes before E.
  const QRectF e = *view->itemFrame({1, 1});
  // Rows are 36 high, so 10 points above the centre is still in the upper half, which proposes a
  // spot before E instead of after it.
  driver.moveTo(view->canvas(), e.center() - QPointF(0, 10));
  EXPECT_EQ(board.sections[1], (std::vector<std::string>{"D", "·", "E"}));
  EXPECT_EQ(board.shown(*view, 1), (std::vector<std::string>{"D", "·", "E"}));
  EXPECT_EQ(batches.back().edits.insertedItems, (std::vector<IndexPath>{{1, 1}}));
  // Into section 0 at its top: one move of the placeholder.
  driver.moveTo(view->canvas(), view->itemFrame({0, 0})->topLeft() + QPointF(5, 2));
  EXPECT_EQ(batches.back().edits.movedItems, (std::vector<std::pair<IndexPath, IndexPath>>{{{1, 1}, {0, 0}}}));
  EXPECT_EQ(batches.back().transaction, Transaction{Animation::easeOut(0.18)});
  // A header that refuses the drag passes it on to the view.
  harness().settle();
  DropTarget header(*view->visibleHeader(1), {Pasteboard::taskId});
  int refusals = 0;
  header.entered = [&](QPointF, const QMimeData&) {
    ++refusals;
    return DropProposal{DropOperation::forbidden};
  };
  driver.moveTo(*view->visibleHeader(1), {5, 5});
  EXPECT_EQ(refusals, 1);
  harness().flush();
  EXPECT_EQ(board.exits, 0);  // the view never lost the drag
  // The placeholder leaves the top of section 0 for the top of section 1, giving ·, D, E. The drop
  // then puts B in its place.
  EXPECT_EQ(board.placeholder, std::optional<IndexPath>(IndexPath{1, 0}));
  driver.drop();
  EXPECT_EQ(board.accepted, (std::vector<DropSpot>{DropSpot{{1, 0}, DropPosition::before}}));
  EXPECT_EQ(board.shown(*view, 1), (std::vector<std::string>{"B", "D", "E"}));
  EXPECT_EQ(ended, (std::vector<DragOutcome>{{Qt::MoveAction, true}}));
  EXPECT_TRUE(inconsistencies.empty());
  EXPECT_TRUE(board.invalidAsks.empty());
}

TEST_F(CollectionViewTest, DragsEndingElsewhereAndARestingDragIsValidatedAgainOnTheClock) {
  board.sections = {ids("T", 40), {"D"}};
  rowsFillWidth();
  show();
  DragDriver driver;
  std::vector<DragOutcome> ended;
  // Starts a drag without removing the row from the board, unlike the reordering test, since only
  // validation and the ending matter here.
  auto start = [&](IndexPath from) {
    QPixmap image(300, 36);
    image.fill(Qt::gray);
    beginDrag({view.get(), DragItem{{{std::string(Pasteboard::taskId), QByteArray("X")}}, Qt::MoveAction | Qt::CopyAction},
               image, *view->itemFrame(from), QPointF(10, 10), true},
              [&](const DragOutcome& o) { ended.push_back(o); });
  };

  // Taken by another application with a Move: reported as Copy, so the owner puts the item back.
  start({0, 0});
  driver.moveTo(view->canvas(), {50, 100});
  const int before = board.validations;
  driver.leave();
  EXPECT_EQ(board.exits, 1);
  driver.takenByOtherApplication(Qt::MoveAction);
  EXPECT_EQ(ended.back(), (DragOutcome{Qt::CopyAction, false}));

  // Resting over the view: asked again every 50 ms on the injected clock, and no more after leaving.
  start({0, 2});
  driver.moveTo(view->canvas(), {50, 100});
  // Taken after the move, so validations caused by entering the view are not mixed with those
  // caused by the clock.
  const int rested = board.validations;
  EXPECT_GT(rested, before);
  for (int i = 0; i < 3; ++i) {
    // Flushed on both sides of the step: pending work is done before time moves, and whatever the
    // clock sets off is done before the next step. Three steps of 50 ms must give three
    // validations.
    harness().flush();
    clock->advance(std::chrono::milliseconds(50));
    harness().flush();
  }
  EXPECT_EQ(board.validations, rested + 3);

  // The cell that started it scrolls away and is reused mid-drag; a cancel outside the window
  // slides the image back, then ends once with no action.
  view->setContentOffset(1000);
  harness().flush();
  // Row 2 lies at 96 to 132 points, well above the band that begins one viewport over the new
  // offset, at 400.
  EXPECT_EQ(view->visibleItem({0, 2}), nullptr);
  driver.leave();
  driver.cancel();
  // Four intervals pass after leaving, and the count must stay where it was.
  clock->advance(std::chrono::milliseconds(200));
  harness().flush();
  EXPECT_EQ(board.validations, rested + 3);
  auto* flying = view->window()->findChild<FloatingImage*>();
  ASSERT_NE(flying, nullptr);
  // Only the first drag has reported so far. The second waits for its image to slide back, which
  // runs on the harness's animation time and not on the clock.
  EXPECT_EQ(ended.size(), 1u);
  harness().advance(std::chrono::milliseconds(250));
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended.back(), DragOutcome{});
  EXPECT_FALSE(dragInProgress());
}

TEST_F(CollectionViewTest, SnapshotsMidDragInLightAndDark) {
  board.sections = {{"Buy milk", "Call the bank", "Book flights"}, {"Draft the report", "Review notes"}};
  rowsFillWidth();
  for (const bool dark : {false, true}) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(246, 246, 248));
    palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 240) : QColor(20, 20, 24));
    view->setPalette(palette);
    view->setAutoFillBackground(true);
    show({300, 320});
    DragDriver driver;
    beginDrag({view.get(), DragItem{{{std::string(Pasteboard::taskId), QByteArray("Call the bank")}}, Qt::MoveAction}},
              [](const DragOutcome&) {});
    // As the owner would, takes the dragged row out, so Review notes is at {1, 1} and the
    // placeholder opens above it.
    board.sections[0].erase(board.sections[0].begin() + 1);
    view->performBatchUpdates([](BatchUpdate& u) { u.deleteItems({{0, 1}}); });
    driver.moveTo(view->canvas(), view->itemFrame({1, 1})->center() - QPointF(0, 10));
    EXPECT_EQ(board.sections[1], (std::vector<std::string>{"Draft the report", "·", "Review notes"}));
    harness().snapshot(*view, dark ? "collection-mid-drag-dark" : "collection-mid-drag-light");
    driver.cancel();
    // Puts the rows back and forgets the placeholder so the dark pass starts from the same board;
    // show() reloads the view from it.
    board.sections = {{"Buy milk", "Call the bank", "Book flights"}, {"Draft the report", "Review notes"}};
    board.placeholder.reset();
  }
}

namespace {

// Rows of 100-point squares, three to a row, one section a row; counts its preparations and
// keeps one row around a queried rect.
struct SquareRows final : CollectionLayout {
  // Shared rather than plain, so clones add to the same counter and a test can keep reading it
  // after the view has taken the layout.
  std::shared_ptr<int> prepared = std::make_shared<int>(0);
  int sections = 0;
  double width_ = 0;
  std::unique_ptr<CollectionLayout> clone() const override { return std::make_unique<SquareRows>(*this); }
  void prepareFor(QSizeF viewport, const std::vector<int>& counts) override {
    ++*prepared;
    width_ = viewport.width();
    sections = static_cast<int>(counts.size());
  }
  QSizeF contentSize() const override { return {width_, sections * 100.0}; }
  // Reports items only; the unnamed header callback is not called, so this layout has no headers.
  void forEachIn(const QRectF& rect, const std::function<void(IndexPath, const QRectF&)>& item,
                 const std::function<void(int, const QRectF&)>&) const override {
    // Widens the range by one row each way and clamps it to the rows that exist. A rect from 1,000
    // to 1,250 gives 10 - 1 = 9 to 12 + 1 = 13.
    const int from = std::max(static_cast<int>(rect.top() / 100) - 1, 0);
    const int to = std::min(static_cast<int>(rect.bottom() / 100) + 1, sections - 1);
    for (int s = from; s <= to; ++s) {
      for (int i = 0; i < 3; ++i) item({s, i}, *itemFrame({s, i}));
    }
  }
  std::optional<QRectF> itemFrame(IndexPath p) const override { return QRectF(p.item * 100.0, p.section * 100.0, 100, 100); }
  // Plain division with no range check: (150, 420) gives section 4, item 1.
  std::optional<IndexPath> indexPathAt(QPointF p) const override {
    return IndexPath{static_cast<int>(p.y() / 100), static_cast<int>(p.x() / 100)};
  }
  // Compares sizes only, so scrolling, which moves the bounds without resizing them, does not call
  // for another preparation.
  bool invalidatesOnBoundsChange(const QRectF& before, const QRectF& after) const override {
    return before.size() != after.size();
  }
};

}  // namespace

TEST(CollectionViewLayoutSeam, AnOwnLayoutPlacesItsItemsWithoutOverscanAndIsPreparedOnlyWhenItsBoundsChange) {
  Board board;
  board.sections.assign(40, ids("S", 3));
  CollectionView::Options options;
  // With no overscan from the view, the extra row asserted below can only come from the layout's
  // own widening.
  options.overscan = 0;
  CollectionView view(options);
  view.registerReusable("Cell", [] { return std::make_unique<Cell>(); });
  view.dataSource = &board;
  auto layout = std::make_unique<SquareRows>();
  // Taken before the move, which leaves layout null.
  const auto prepared = layout->prepared;
  view.setLayout(std::move(layout));
  harness().show(view, {300, 250});
  view.reloadData();
  harness().settle();
  // Rows 0 to 2 meet the 250-point viewport, and the layout adds one below: four rows of three.
  EXPECT_EQ(view.visibleItemPaths().size(), 12u);
  EXPECT_EQ(view.itemFrame({3, 2}), QRectF(200, 300, 100, 100));
  EXPECT_EQ(view.indexPathAt({150, 420}), (IndexPath{4, 1}));
  EXPECT_EQ(view.contentSize().height(), 4000);

  const int before = *prepared;
  view.setContentOffset(1000);
  harness().settle();
  EXPECT_EQ(*prepared, before) << "a scroll keeps the layout";
  const auto made = view.visibleItemPaths();
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.front(), (IndexPath{9, 0}));
  EXPECT_EQ(made.back(), (IndexPath{13, 2}));

  view.resize(300, 400);
  harness().settle();
  EXPECT_GT(*prepared, before) << "a new size prepares it again";

  // A batch copies the layout to glide the survivors from their old frames.
  board.sections.push_back(ids("N", 3));
  // Index 40 is one past the old last section, so this appends; 41 rows of 100 points make 4,100.
  view.performBatchUpdates([](BatchUpdate& b) { b.insertSections({40}); });
  EXPECT_EQ(view.contentSize().height(), 4100);
}
