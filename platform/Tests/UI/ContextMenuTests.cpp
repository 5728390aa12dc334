/*
 * Drives a context menu the way a user would: a synthetic context-menu event on a widget opens the
 * menu, and a mouse click on an entry chooses it. `rightClick` and `choose` hold those two steps,
 * and in between the tests inspect `openMenu()`, which they expect to be null after a choice and
 * when there are no items. The event loop has to settle after a choice before its effects are
 * checked.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/ContextMenu.hpp"
#include "platform/UI/OverlayHost.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

// The menu opens at `globalAt`, or at the click.
void rightClick(QWidget& target, std::optional<QPoint> globalAt = std::nullopt) {
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5),
                      globalAt.value_or(target.mapToGlobal(QPoint(5, 5))));
  QApplication::sendEvent(&target, &e);
}

void choose(QMenu& menu, const QString& title) {
  for (QAction* a : menu.actions()) {
    // A title that no action carries clicks nothing, so a misspelt one shows up only in the
    // counters the caller checks.
    if (a->text() == title)
      QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
  }
}

}  // namespace

TEST(ContextMenu, ShowsTheItemsBuiltAtTheClickAndNothingWithoutItems) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* title = new QPushButton(QStringLiteral("Section"));
  layout->addWidget(title);
  harness().show(window, {200, 200});
  bool builtIn = false;  // the "noArea" section: its menu has no items
  int renames = 0;
  int deletes = 0;
  // The builder captures by reference and runs at the right click, so flipping `builtIn` later
  // empties the next menu without attaching again.
  ContextMenu* menu = ContextMenu::attach(*title, [&]() -> std::vector<MenuItem> {
    if (builtIn)
      return {};
    return {{"Rename", [&] { ++renames; }}, {"Delete", [&] { ++deletes; }}};
  });

  rightClick(*title);
  ASSERT_NE(menu->openMenu(), nullptr);
  EXPECT_TRUE(menu->openMenu()->isVisible());
  QStringList titles;
  for (QAction* a : menu->openMenu()->actions())
    titles << a->text();
  EXPECT_EQ(titles, (QStringList{"Rename", "Delete"}));
  choose(*menu->openMenu(), "Delete");
  harness().settle();
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(renames, 0);
  EXPECT_EQ(menu->openMenu(), nullptr);  // closed and gone

  builtIn = true;
  rightClick(*title);
  EXPECT_EQ(menu->openMenu(), nullptr);
}

TEST(ContextMenu, AMenuOpenedInAPanelTakesItsOwnClicks) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* anchor = new QPushButton(QStringLiteral("Open"));
  layout->addWidget(anchor);
  layout->addStretch();
  harness().show(window, {300, 300});
  auto content = std::make_unique<QPushButton>(QStringLiteral("Row"));
  QPushButton* row = content.get();
  int chosen = 0;
  ContextMenu* menu = ContextMenu::attach(*row, [&]() -> std::vector<MenuItem> {
    return {{"Pin", [&] { ++chosen; }}};
  });
  const PanelHandle panel =
      OverlayHost::of(window).present(std::move(content), {.anchor = {anchor, Placement::bottom}});
  rightClick(*row, window.mapToGlobal(QPoint(150, 200)));  // clear of the panel
  ASSERT_NE(menu->openMenu(), nullptr);
  // The popup's `pos()` is in screen coordinates, so it is mapped into the window before the
  // comparison. If the two overlapped, the click could count as one on the panel and prove
  // nothing.
  ASSERT_FALSE(panel.widget()->geometry().intersects(
      QRect(window.mapFromGlobal(menu->openMenu()->pos()), menu->openMenu()->size())));
  choose(*menu->openMenu(), "Pin");
  harness().settle();
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(panel.isOpen());  // the press on the menu was not an outside click
  panel.dismiss();
}
