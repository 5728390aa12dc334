#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/KeyedList.hpp"
#include "platform/UI/ScrollView.hpp"

using Platform::Animation;
using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

struct Item {
  std::string id;
  std::string title;
};

class Row final : public QWidget {
 public:
  explicit Row(const Item& item) : title(item.title) { setAccessibleName(QString::fromStdString(item.id)); }
  QSize sizeHint() const override { return {100, 20}; }
  std::string title;
  bool hovered = false;
  HoverTracker hover{*this, [this](bool on) { hovered = on; }};
};

std::vector<Item> items(std::initializer_list<const char*> ids) {
  std::vector<Item> out;
  for (const char* id : ids) out.push_back({id, std::string("title ") + id});
  return out;
}

class KeyedListTest : public testing::Test {
 protected:
  KeyedListTest() : list(new KeyedList<Item, Row>({.spacing = 5}, &window)) {
    list->makeRow = [](const Item& i) { return new Row(i); };
    list->resize(100, 200);
  }
  void apply(const std::vector<Item>& v, const Transaction& tx = Transaction::none()) {
    list->apply(v, tx, [](Row& row, const Item& i) { row.title = i.title; });
  }
  QWidget window;
  KeyedList<Item, Row>* list;
};

}  // namespace

TEST_F(KeyedListTest, KeptIdsKeepTheirRowsThroughInsertsRemovalsAndMoves) {
  apply(items({"a", "b", "c"}));
  Row* a = list->row("a");
  Row* c = list->row("c");
  struct Case {
    std::vector<Item> next;
    std::vector<std::string> ids;
  };
  for (const auto& step : {Case{items({"c", "a", "b"}), {"c", "a", "b"}}, Case{items({"c", "x", "a"}), {"c", "x", "a"}},
                           Case{items({"a", "c"}), {"a", "c"}}}) {
    apply(step.next);
    EXPECT_EQ(list->ids(), step.ids);
    EXPECT_EQ(list->row("a"), a);
    EXPECT_EQ(list->row("c"), c);
  }
  EXPECT_EQ(list->rowsMade(), 4);  // a, b, c and x; nothing rebuilt
  EXPECT_EQ(list->row("a")->y(), 0);
  EXPECT_EQ(list->row("c")->y(), 25);
}

TEST_F(KeyedListTest, AHoveredRowStaysHoveredAcrossARenderAndItsMoveAnimates) {
  harness().show(window, {100, 200});
  apply(items({"a", "b", "c"}));
  harness().settle();
  Row* c = list->row("c");
  Testing::hover(*c);
  ASSERT_TRUE(c->hovered);
  ASSERT_EQ(c->y(), 50);

  std::vector<Item> next = items({"c", "a", "b"});
  next[0].title = "renamed";
  apply(next, Transaction{Animation::spring(0.4, 1, 0)});
  EXPECT_EQ(list->row("c"), c);
  EXPECT_TRUE(c->hovered);
  EXPECT_EQ(c->title, "renamed");
  harness().advance(std::chrono::milliseconds(100));
  EXPECT_GT(c->y(), 0);  // gliding up, not jumped
  EXPECT_LT(c->y(), 50);
  harness().advance(std::chrono::milliseconds(2000));
  EXPECT_EQ(c->y(), 0);
  EXPECT_TRUE(c->hovered);
}

TEST_F(KeyedListTest, RemovedRowsLeaveAsGhostsThatEndOrAreRevived) {
  harness().show(window, {100, 200});
  apply(items({"a", "b"}));
  harness().settle();
  Row* b = list->row("b");
  apply(items({"a"}), Transaction{Animation::easeOut(0.3)});
  EXPECT_EQ(list->leavingCount(), 1);
  EXPECT_FALSE(b->isVisible());  // no input reaches a leaving row
  apply(items({"a", "b"}), Transaction{Animation::easeOut(0.3)});  // back while fading
  EXPECT_EQ(list->leavingCount(), 0);
  EXPECT_EQ(list->row("b"), b);

  apply(items({"a"}), Transaction{Animation::easeOut(0.3)});
  harness().advance(std::chrono::milliseconds(400));
  harness().settle();
  EXPECT_EQ(list->leavingCount(), 0);
  EXPECT_EQ(list->findChildren<Row*>().size(), 1u);  // the ghost's row is gone
  EXPECT_EQ(list->rowsMade(), 2);
}

TEST_F(KeyedListTest, PassesEndAsTheLastPassAloneWouldLayTheRowsOut) {
  // A pass over the rows as they stand takes a shorter way than one that moves, adds or removes
  // rows; either way the list ends as a list given only the last pass.
  struct Case {
    const char* name;
    std::vector<std::vector<Item>> passes;
  };
  auto renamed = items({"a", "b", "c"});
  renamed[1].title = "renamed";
  const Case cases[] = {
      {"the same rows retitled", {items({"a", "b", "c"}), renamed}},
      {"the same rows twice, then moved", {items({"a", "b", "c"}), items({"a", "b", "c"}), items({"c", "a", "b"})}},
      {"one removed, then the rest retitled", {items({"a", "b", "c"}), items({"a", "c"}), renamed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* passed = new KeyedList<Item, Row>({.spacing = 5}, &window);
    auto* fresh = new KeyedList<Item, Row>({.spacing = 5}, &window);
    for (auto* list : {passed, fresh}) {
      list->makeRow = [](const Item& i) { return new Row(i); };
      list->resize(100, 200);
    }
    const auto refresh = [](Row& row, const Item& i) { row.title = i.title; };
    for (const auto& pass : c.passes) passed->apply(pass, Transaction::none(), refresh);
    fresh->apply(c.passes.back(), Transaction::none(), refresh);
    ASSERT_EQ(passed->ids(), fresh->ids());
    for (const auto& id : fresh->ids()) {
      EXPECT_EQ(passed->row(id)->title, fresh->row(id)->title) << id;
      EXPECT_EQ(passed->row(id)->geometry(), fresh->row(id)->geometry()) << id;
    }
    EXPECT_EQ(passed->sizeHint(), fresh->sizeHint());
  }
}

namespace {
// A row that counts how often it is measured, of a height the test sets.
class MeasuredRow final : public QWidget {
 public:
  explicit MeasuredRow(const Item&) {}
  QSize sizeHint() const override {
    ++measures;
    return {100, height};
  }
  void setHeight(int h) {
    height = h;
    updateGeometry();
  }
  int height = 20;
  mutable int measures = 0;
};
}  // namespace

TEST(KeyedListSizes, AShownListAnswersItsSizeFromItsLastPassAndMeasuresAgainWhenARowChanges) {
  QWidget window;
  auto* list = new KeyedList<Item, MeasuredRow>({.spacing = 5}, &window);
  list->makeRow = [](const Item& i) { return new MeasuredRow(i); };
  list->apply(items({"a", "b", "c"}), Transaction::none());
  harness().show(window, {100, 200});
  harness().settle();
  const auto measures = [&] {
    int total = 0;
    for (const auto& id : list->ids()) total += std::exchange(list->row(id)->measures, 0);
    return total;
  };
  measures();
  // Asked again and again (the stacks around it ask several times a pass), it measures no row.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list->sizeHint(), QSize(100, 70));
  EXPECT_EQ(measures(), 0);
  // A row that grows asks the list to lay out again: its size is current once that ran, and each
  // row is measured once for it.
  list->row("b")->setHeight(40);
  harness().settle();
  EXPECT_EQ(list->sizeHint(), QSize(100, 90));
  EXPECT_EQ(list->row("c")->y(), 70);
  EXPECT_LE(measures(), 3 * 2);
  // A hidden list hears no row's change: it measures afresh.
  window.hide();
  list->row("a")->setHeight(30);
  EXPECT_EQ(list->sizeHint(), QSize(100, 100));
  window.show();
  harness().settle();
  EXPECT_EQ(list->sizeHint(), QSize(100, 100));
  EXPECT_EQ(list->row("b")->y(), 35);
}

// Grabbing a widget (a transition's snapshot) lays out its children with their updates off for that
// moment, and Qt turns them on again only for the widgets it turned off. Rows built meanwhile
// still paint afterwards.
TEST(LazyKeyedList, RowsBuiltWhileTheListsUpdatesAreOffPaintAfterwards) {
  QWidget window;
  auto* scroll = new ScrollView({}, &window);
  auto owned = std::make_unique<KeyedList<Item, Row>>(ListBase::Options{.lazy = true, .estimatedExtent = 20});
  auto* list = owned.get();
  list->makeRow = [](const Item& i) { return new Row(i); };
  scroll->setContent(std::move(owned));
  scroll->setGeometry(0, 0, 100, 100);
  harness().show(window, {100, 100});
  list->setAttribute(Qt::WA_UpdatesDisabled, true);  // what the grab does
  list->apply(items({"a", "b"}), Transaction::none());
  list->resize(100, 40);
  list->setAttribute(Qt::WA_UpdatesDisabled, false);
  harness().settle();
  ASSERT_NE(list->row("a"), nullptr);
  EXPECT_TRUE(list->row("a")->updatesEnabled());
  EXPECT_TRUE(list->row("b")->updatesEnabled());
}

namespace {
std::vector<Item> hundredItems() {
  std::vector<Item> many;
  for (int i = 0; i < 100; ++i) many.push_back({std::to_string(i), "row"});
  return many;
}
// Rows "0" to "99" in a lazy list shown in a 100 x 100 scroll view along the list's axis.
std::pair<ScrollView*, KeyedList<Item, Row>*> hundredLazyRows(QWidget& window, ListBase::Options options) {
  auto* scroll = new ScrollView({.axis = options.axis}, &window);
  auto owned = std::make_unique<KeyedList<Item, Row>>(options);
  auto* list = owned.get();
  list->makeRow = [](const Item& i) { return new Row(i); };
  scroll->setContent(std::move(owned));
  scroll->setGeometry(0, 0, 100, 100);
  list->apply(hundredItems(), Transaction::none());
  harness().show(window, {100, 100});
  return {scroll, list};
}
}  // namespace

TEST(LazyKeyedList, RowsAreBuiltBetweenTheWindowsEdgesCountingSpacingAndPadding) {
  // The window is the 100-point viewport and one viewport on either side of it.
  struct Case {
    const char* name;
    Axis axis;
    double spacing;
    Insets padding;
    double extent;  // the rows' length along the axis, estimated and real
    double scrolledTo;
    int first, last;  // the rows built for the window scrolled to
  };
  const Case cases[] = {
      // Slots of 27: row k spans 27k+3 to 27k+23; the window runs from 1400 to 1700.
      {"vertical", Axis::vertical, 3, {.top = 3, .bottom = 1}, 20, 1500, 51, 62},
      // Slots of 112: row k spans 112k+5 to 112k+105; the window runs from 1000 to 1300.
      {"horizontal", Axis::horizontal, 6, {.left = 5, .right = 1}, 100, 1100, 8, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto [scroll, list] = hundredLazyRows(
        window, {.axis = c.axis, .spacing = c.spacing, .rowPadding = c.padding, .lazy = true, .estimatedExtent = c.extent});
    const bool vertical = c.axis == Axis::vertical;
    scroll->scrollTo(vertical ? QRectF(0, c.scrolledTo, 100, 100) : QRectF(c.scrolledTo, 0, 100, 100), Alignment::leading,
                     Transaction::none());
    harness().settle();
    EXPECT_EQ(list->row(std::to_string(c.first - 1)), nullptr);
    EXPECT_NE(list->row(std::to_string(c.first)), nullptr);
    EXPECT_NE(list->row(std::to_string(c.last)), nullptr);
    EXPECT_EQ(list->row(std::to_string(c.last + 1)), nullptr);
  }
}

TEST(LazyKeyedList, BuildsOnlyRowsNearTheScreenAndKeepsBuiltRowsAcrossScrolling) {
  QWidget window;
  auto [scroll, list] = hundredLazyRows(window, {.lazy = true, .estimatedExtent = 20});

  // On screen (0-100) plus one viewport on either side: rows 0 to 10 of 20 points each.
  EXPECT_EQ(list->rowsBuilt(), 11);
  EXPECT_EQ(list->sizeHint().height(), 2000);  // unbuilt rows take their estimate
  Row* third = list->row("3");
  ASSERT_NE(third, nullptr);
  third->title = "pending completion";  // state a row holds (its store, a delayed effect)
  EXPECT_EQ(list->row("90"), nullptr);

  scroll->scrollTo(QRectF(0, 1800, 100, 100), Alignment::leading, Transaction::none());
  harness().settle();
  Row* far = list->row("90");
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->geometry(), QRect(0, 1800, 100, 20));
  EXPECT_TRUE(far->isVisible());
  EXPECT_LT(list->rowsBuilt(), 40);

  scroll->scrollTo(QRectF(0, 0, 100, 100), Alignment::leading, Transaction::none());
  harness().settle();
  EXPECT_EQ(list->row("3"), third);  // the same row, with its state
  EXPECT_EQ(third->title, "pending completion");

  // A new pass refreshes built rows only; an unbuilt one is made from the item current then.
  auto many = hundredItems();
  many[50].title = "renamed";
  const int made = list->rowsMade();
  list->apply(many, Transaction::none(), [](Row& row, const Item& i) { row.title = i.title; });
  EXPECT_EQ(list->rowsMade(), made);
  scroll->scrollTo(QRectF(0, 1000, 100, 100), Alignment::leading, Transaction::none());
  harness().settle();
  ASSERT_NE(list->row("50"), nullptr);
  EXPECT_EQ(list->row("50")->title, "renamed");
}
