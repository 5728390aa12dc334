/*
 * Checks which of several shortcuts on the same key gets it, by reading their states and by
 * simulating key presses and counting the handlers run. Within one window the shortcut registered
 * first is armed and a later one refused; when the holder goes inactive or dies, the other takes
 * over at once. A sheet suspends the shortcuts outside it until it is dismissed, and a panel over
 * the sheet takes Escape ahead of the sheet's own shortcut.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/Shortcut.hpp"
#include "platform/UI/ShortcutRegistry.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

class ShortcutTest : public testing::Test {
 protected:
  ShortcutTest() {
    auto* layout = new QVBoxLayout(&window);
    first = new QPushButton(QStringLiteral("First"));
    second = new QPushButton(QStringLiteral("Second"));
    layout->addWidget(first);
    layout->addWidget(second);
    harness().show(window, {200, 200});
  }
  void press(int key, Qt::KeyboardModifiers m = {}) {
    // Goes to the focused widget, as a keyboard's input would, and to the window when nothing has
    // focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                    Qt::Key(key), m);
    harness().settle();
  }
  QWidget window;
  QPushButton* first;
  QPushButton* second;
};

}  // namespace

TEST_F(ShortcutTest, TheFirstLiveShortcutHoldsTheKeyAndALaterOneIsRefusedUntilItIsFree) {
  int a = 0;
  int b = 0;
  Shortcut* one = Shortcut::make(*first, QKeySequence(Qt::CTRL | Qt::Key_N), [&] { ++a; });
  Shortcut* two = Shortcut::make(*second, QKeySequence(Qt::CTRL | Qt::Key_N), [&] { ++b; });
  EXPECT_EQ(one->state(), Shortcut::State::armed);
  EXPECT_EQ(two->state(), Shortcut::State::refused);
  press(Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(a, 1);  // Qt fires the one armed binding instead of neither
  EXPECT_EQ(b, 0);

  struct Case {
    const char* name;
    std::function<void()> release, restore;
  };
  // Each row takes the key from the first shortcut in its own way and then undoes that, so the
  // next row again starts with the first one armed.
  for (const auto& c :
       {Case{"owner hidden", [&] { first->hide(); }, [&] { first->show(); }},
        Case{"owner disabled", [&] { first->setEnabled(false); }, [&] { first->setEnabled(true); }},
        Case{"switched off", [&] { one->setEnabled(false); }, [&] { one->setEnabled(true); }}}) {
    SCOPED_TRACE(c.name);
    a = b = 0;
    c.release();
    EXPECT_EQ(one->state(), Shortcut::State::inactive);
    EXPECT_EQ(two->state(), Shortcut::State::armed);
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    c.restore();
    EXPECT_EQ(one->state(), Shortcut::State::armed);  // registered first: takes the key back
    EXPECT_EQ(two->state(), Shortcut::State::refused);
  }
  // A hidden parent hides the control's shortcut too, and one that dies frees its key.
  window.hide();
  EXPECT_EQ(one->state(), Shortcut::State::inactive);
  harness().show(window, {200, 200});
  EXPECT_EQ(one->state(), Shortcut::State::armed);
  // The first shortcut leaves the registry with its button, so only the second is read from here
  // on.
  delete first;
  EXPECT_EQ(two->state(), Shortcut::State::armed);
  EXPECT_EQ(ShortcutRegistry::shared().shortcuts(window, QKeySequence(Qt::CTRL | Qt::Key_N)),
            std::vector<Shortcut*>{two});

  // Another window is no conflict; a member shortcut leaves with its member.
  QWidget other;
  // Declared after its parent, so it is destroyed first and the parent does not try to delete an
  // object on the stack.
  QPushButton button(&other);
  harness().show(other, {50, 50});
  {
    Shortcut elsewhere(button, QKeySequence(Qt::CTRL | Qt::Key_N), [] {});
    EXPECT_EQ(elsewhere.state(), Shortcut::State::armed);
    EXPECT_EQ(two->state(), Shortcut::State::armed);
  }
  EXPECT_TRUE(
      ShortcutRegistry::shared().shortcuts(other, QKeySequence(Qt::CTRL | Qt::Key_N)).empty());
}

TEST_F(ShortcutTest, ASheetSuspendsTheWindowsOtherShortcutsWhileItIsUp) {
  int close = 0;
  int windowSave = 0;
  int sheetCancel = 0;
  int sheetSave = 0;
  // The editor's close button answers Escape; a plain QShortcut saves; the sheet has its own
  // Escape and save keys (it does not close on Escape by itself).
  Shortcut closeKey(*first, QKeySequence(Qt::Key_Escape), [&] { ++close; });
  // Not a Shortcut, so it has no state to read; that it is held back shows in windowSave staying
  // 0. Left enabled beside the sheet's save key, it would make the key ambiguous to Qt.
  QShortcut plainSave(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
  QObject::connect(&plainSave, &QShortcut::activated, [&] { ++windowSave; });

  auto content = std::make_unique<QPushButton>(QStringLiteral("Sheet"));
  // Kept because content is moved away below, while the card is still needed as the panel's
  // anchor.
  QPushButton* card = content.get();
  // Made before the card is in the window; the presses below show that its shortcuts work once the
  // sheet is up.
  Shortcut::make(*card, QKeySequence(Qt::Key_Escape), [&] { ++sheetCancel; });
  Shortcut::make(*card, QKeySequence(Qt::CTRL | Qt::Key_S), [&] { ++sheetSave; });
  const SheetHandle sheet =
      OverlayHost::of(window).presentSheet(std::move(content), {.closesOnEscape = false});
  EXPECT_EQ(closeKey.state(), Shortcut::State::suspended);
  press(Qt::Key_Escape);
  press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(sheetCancel, 1);
  EXPECT_EQ(sheetSave, 1);
  EXPECT_EQ(close, 0);
  EXPECT_EQ(windowSave, 0);

  // A panel over the sheet takes Escape before any shortcut.
  const PanelHandle panel =
      OverlayHost::of(window).present(std::make_unique<QPushButton>(QStringLiteral("Panel")),
                                      {.anchor = {card, Placement::bottom}});
  press(Qt::Key_Escape);
  EXPECT_FALSE(panel.isOpen());
  // Still 1 from the earlier press: the Escape that closed the panel did not reach the sheet's
  // shortcut as well.
  EXPECT_EQ(sheetCancel, 1);

  sheet.dismiss();
  harness().settle();
  EXPECT_EQ(closeKey.state(), Shortcut::State::armed);
  EXPECT_TRUE(plainSave.isEnabled());
  press(Qt::Key_Escape);
  press(Qt::Key_S, Qt::ControlModifier);
  // One each: the presses made while the sheet was up were not kept for later.
  EXPECT_EQ(close, 1);
  EXPECT_EQ(windowSave, 1);
}
