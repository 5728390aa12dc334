/*
 * Checks KeyedGrid's geometry, its reuse of cells by key and its keyboard focus. The fixture's
 * apply gives the grid a list of keys with one function that makes a cell and one that refreshes
 * it; its press sends a key straight to a cell. The focus tests show the window before they call
 * focusCell, then follow focusedKey from press to press.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/KeyedGrid.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

class Cell final : public QWidget {
 public:
  explicit Cell(std::string k) : key(std::move(k)) {
    setAccessibleName(QString::fromStdString(key));
    // StrongFocus lets each cell take Tab, so the single tab stop checked below is the grid's
    // doing.
    setFocusPolicy(Qt::StrongFocus);
  }
  QSize sizeHint() const override { return {20, 20}; }
  std::string key;
  int refreshed = 0;
};

std::vector<std::string> keysFor(int n, const std::string& prefix = "c") {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

struct KeyedGridTest : testing::Test {
  QWidget window;
  // The window is the parent and deletes the grid.
  KeyedGrid* grid = new KeyedGrid({.columns = 3, .rowSpacing = 8, .columnSpacing = 4}, &window);
  void apply(const std::vector<std::string>& keys) {
    // The first function runs for new keys, the second for keys the grid already holds: b, made in
    // one pass and kept in the next, counts one refresh.
    grid->apply(
        keys, [&](std::size_t i) { return std::make_unique<Cell>(keys[i]); },
        [](std::size_t, QWidget& cell) { ++static_cast<Cell&>(cell).refreshed; });
  }
  void press(QWidget& target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
  }
};

TEST_F(KeyedGridTest, RowsFillFromTheLeftAndColumnsShareTheWidth) {
  struct Case {
    const char* name;
    int cells;
    int columns;
    int rows;
  };
  const Case cases[] = {{"empty", 0, 3, 0}, {"one short row", 2, 3, 1}, {"exact", 6, 3, 2},
                        {"seven in three", 7, 3, 3}, {"69 icons in 12", 69, 12, 6}, {"35 days in 7", 35, 7, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid->setColumns(c.columns);
    apply(keysFor(c.cells));
    EXPECT_EQ(grid->rows(), c.rows);
  }
  grid->setColumns(3);
  apply(keysFor(7));
  harness().show(window, {200, 200});
  // 128 points less two gaps of 4 leave 40 a column, so a 20-point cell has 10 on either side. c4,
  // in row 1 and column 1, starts at x = 40 + 4 + 10 = 54 and y = 20 + 8 = 28.
  grid->resize(3 * 40 + 2 * 4, grid->heightForWidth(128));
  harness().settle();
  // Each 20-point cell is centred in its 40-point column; rows are 8 apart.
  EXPECT_EQ(grid->cell("c0")->geometry(), QRect(10, 0, 20, 20));
  EXPECT_EQ(grid->cell("c4")->geometry(), QRect(54, 28, 20, 20));
  EXPECT_EQ(grid->cell("c6")->geometry(), QRect(10, 56, 20, 20));
  EXPECT_EQ(grid->heightForWidth(128), 3 * 20 + 2 * 8);
  // Columns never narrow below their minimum of 10.
  EXPECT_EQ(grid->minimumSizeHint().width(), 3 * 10 + 2 * 4);
}

TEST_F(KeyedGridTest, KeptKeysKeepTheirCellsAndGoneKeysLoseThem) {
  apply({"a", "b", "c"});
  QWidget* b = grid->cell("b");
  apply({"b", "d"});
  EXPECT_EQ(grid->cell("b"), b);
  EXPECT_EQ(static_cast<Cell*>(b)->refreshed, 1);
  EXPECT_EQ(grid->cell("a"), nullptr);
  // Counts the cells made over both passes, a to d, not the two now held.
  EXPECT_EQ(grid->cellsMade(), 4);
  EXPECT_EQ(grid->keys(), (std::vector<std::string>{"b", "d"}));
}

TEST_F(KeyedGridTest, IsOneTabStopEnteredAtItsEntryAndArrowsMoveInside) {
  apply(keysFor(7));
  harness().show(window, {200, 200});
  const auto tabStops = [&] {
    std::vector<std::string> out;
    for (const auto& k : grid->keys()) {
      if (grid->cell(k)->focusPolicy() & Qt::TabFocus) out.push_back(k);
    }
    return out;
  };
  EXPECT_EQ(tabStops(), (std::vector<std::string>{"c0"}));
  grid->setFocusEntry("c4");
  EXPECT_EQ(tabStops(), (std::vector<std::string>{"c4"}));
  // An unknown key falls back to the first cell, so Tab can still enter the grid.
  grid->setFocusEntry("missing");
  EXPECT_EQ(tabStops(), (std::vector<std::string>{"c0"}));

  ASSERT_TRUE(grid->focusCell("c4"));
  struct Step {
    int key;
    const char* to;
  };
  // Left and Right walk the key order across row ends, as c5 to c6 does; Up and Down move by the 3
  // columns. A move with no cell to go to leaves focus where it is.
  const Step steps[] = {{Qt::Key_Right, "c5"}, {Qt::Key_Right, "c6"}, {Qt::Key_Right, "c6"},  // the end stays
                        {Qt::Key_Up, "c3"},    {Qt::Key_Up, "c0"},    {Qt::Key_Up, "c0"},
                        {Qt::Key_Left, "c0"},  {Qt::Key_Down, "c3"},  {Qt::Key_Down, "c6"}};
  for (const auto& s : steps) {
    press(*grid->cell(*grid->focusedKey()), s.key);
    EXPECT_EQ(grid->focusedKey(), std::optional<std::string>(s.to)) << "after key " << s.key;
  }

  // A handler sees the key first and may take it.
  std::vector<std::string> seen;
  // Returning true takes the key, so Left leaves focus on c6; for Up it returns false and the grid
  // moves to c3.
  grid->keyHandler = [&](const std::string& key, QKeyEvent& e) {
    seen.push_back(key);
    return e.key() == Qt::Key_Left;
  };
  press(*grid->cell("c6"), Qt::Key_Left);
  EXPECT_EQ(grid->focusedKey(), std::optional<std::string>("c6"));
  press(*grid->cell("c6"), Qt::Key_Up);
  EXPECT_EQ(grid->focusedKey(), std::optional<std::string>("c3"));
  EXPECT_EQ(seen, (std::vector<std::string>{"c6", "c6"}));
}

TEST_F(KeyedGridTest, RightToLeftMirrorsTheColumnsAndTheArrows) {
  window.setLayoutDirection(Qt::RightToLeft);
  apply(keysFor(3));
  grid->resize(128, 20);
  harness().show(window, {200, 100});
  grid->resize(128, 20);
  harness().settle();
  EXPECT_GT(grid->cell("c0")->x(), grid->cell("c2")->x());
  ASSERT_TRUE(grid->focusCell("c1"));
  // c2 lies to the left of c1 here, so Left goes to the next key.
  press(*grid->cell("c1"), Qt::Key_Left);
  EXPECT_EQ(grid->focusedKey(), std::optional<std::string>("c2"));
}

}  // namespace
