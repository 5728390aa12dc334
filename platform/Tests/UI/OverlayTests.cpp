/*
 * Checks how OverlayHost presents panels and sheets over a window: where they are placed, how they
 * follow or fade, which presses and keys close them and what reason is reported. The fixture shows
 * a 300 by 300 window with two buttons, and the tests present content anchored to a widget in it
 * and act through the returned handle. Input is sent as real Qt events, so it passes through the
 * application's event filters. Some reactions are posted, so tests flush or settle the harness
 * before checking that something has closed.
 */
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/SheetPresentation.hpp"
#include "platform/UI/ViewHost.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

class Content final : public QWidget {
 public:
  // The hint alone fixes the natural size. No minimum is declared, so the host is free to make the
  // content smaller, as the test with a 500-high panel needs.
  explicit Content(QSize hint = {80, 40}) : hint_(hint) {}
  QSize sizeHint() const override { return hint_; }

 private:
  QSize hint_;
};

class OverlayTest : public testing::Test {
 protected:
  OverlayTest() {
    auto* layout = new QVBoxLayout(&window);
    anchor = new QPushButton(QStringLiteral("Open"));
    other = new QPushButton(QStringLiteral("Other"));
    // Adding the buttons to the layout makes the window their parent and owner, so the fixture
    // keeps plain pointers.
    layout->addWidget(anchor);
    layout->addWidget(other);
    layout->addStretch();
    harness().show(window, {300, 300});
  }
  // Opens the default panel below the anchor and records why it closed. A test that reuses it has
  // to clear the reasons first if it counts them.
  PanelHandle open() {
    auto content = std::make_unique<Content>();
    return OverlayHost::of(window).present(std::move(content),
                                           {.anchor = {anchor, Placement::bottom},
                                            .onDismiss = [this](DismissReason r) { reasons.push_back(r); }});
  }
  // A press as the window system delivers it: to the widget under the point, globally filtered.
  static bool press(QWidget& target, QPoint local) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(local), QPointF(target.mapToGlobal(local)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    // If a filter consumes this press, the button never goes down, and the release that follows
    // produces no click. The click counters in the tests rely on that.
    QApplication::sendEvent(&target, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, QPointF(local), QPointF(target.mapToGlobal(local)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &r);
    return e.isAccepted();
  }
  QWidget window;
  QPushButton* anchor;
  QPushButton* other;
  std::vector<DismissReason> reasons;
};

}  // namespace

TEST_F(OverlayTest, PanelSitsBelowItsAnchorAndClampsToTheWindow) {
  // Placement is computed from rectangles alone here, so no control is needed. Below the anchor
  // means its left edge, 10, and its bottom plus the gap: 10 + 20 + 8 = 38.
  const QRect anchorRect(10, 10, 50, 20);
  EXPECT_EQ(OverlayHost::placement(anchorRect, {80, 40}, {nullptr, Placement::bottom, 8}, QRect(0, 0, 300, 300)),
            QRect(10, 38, 80, 40));
  // Trailing: beside the control, vertically centred two points high.
  EXPECT_EQ(OverlayHost::placement(anchorRect, {80, 40}, {nullptr, Placement::trailing, 8}, QRect(0, 0, 300, 300)),
            QRect(68, 0, 80, 40));  // y = 20 - 20 - 2 = -2, clamped to 0
  // An 80-wide panel at x = 280 would reach 360, so it is pushed left to 220. QRect::right() is
  // left + width - 1, hence 299 and not 300.
  EXPECT_EQ(OverlayHost::placement(QRect(280, 10, 10, 10), {80, 40}, {nullptr, Placement::bottom, 8}, QRect(0, 0, 300, 300))
                .right(),
            299);
}

TEST_F(OverlayTest, APanelTallerThanTheWindowIsShortenedToFit) {
  auto handle = OverlayHost::of(window).present(std::make_unique<Content>(QSize(80, 500)),
                                                {.anchor = {anchor, Placement::bottom}});
  QWidget* panel = handle.widget();
  ASSERT_NE(panel, nullptr);
  // The height is cut from 500 to the window's 300 and the top moves up to 0, while x still
  // follows the anchor.
  EXPECT_EQ(panel->geometry(), QRect(anchor->mapTo(&window, QPoint(0, 0)).x(), 0, 80, 300));
  window.resize(300, 200);  // a smaller window shortens it again
  QApplication::processEvents();
  EXPECT_EQ(panel->height(), 200);
  handle.dismiss();
}

// The place callback proposes a frame and the host then keeps it inside the window. It captures
// locals by reference, so the panel must be dismissed before they go out of scope.
TEST_F(OverlayTest, APlacedPanelTakesItsFrameFromItsSizeAndTheWindowAgainOnEveryRefit) {
  std::vector<std::pair<QSize, QRect>> asked;
  QPoint wanted(250, 40);  // partly outside the window: kept inside
  auto content = std::make_unique<Content>(QSize(80, 40));
  Content* card = content.get();
  auto handle = OverlayHost::of(window).present(std::move(content),
                                                {.anchor = {anchor, Placement::bottom},
                                                 .takesFocus = false,
                                                 .place = [&](QSize size, const QRect& w) {
                                                   asked.emplace_back(size, w);
                                                   return QRect(wanted, size);
                                                 }});
  // Presenting asks exactly once, with the content's natural size and the window's rectangle.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(QSize(80, 40), QRect(0, 0, 300, 300)));
  // 250 + 80 passes the right edge at 300, so x becomes 300 - 80 = 220.
  EXPECT_EQ(handle.widget()->geometry(), QRect(220, 40, 80, 40));  // not below the anchor
  wanted = QPoint(10, 280);
  // Changing the wanted point does nothing until a refit asks again. The proposed bottom is 280 +
  // 40 = 320, so y becomes 260.
  handle.contentChanged();
  EXPECT_EQ(handle.widget()->geometry(), QRect(10, 260, 80, 40));
  window.resize(200, 200);
  QApplication::processEvents();
  EXPECT_EQ(asked.back().second, QRect(0, 0, 200, 200));
  // The same wanted y of 280 is now limited by a height of 200: 200 - 40 = 160.
  EXPECT_EQ(handle.widget()->geometry(), QRect(10, 160, 80, 40));
  EXPECT_EQ(card->geometry(), handle.widget()->geometry());
  handle.dismiss();
}

TEST_F(OverlayTest, AFollowingPanelMovesWithItsAnchorAndWithWhatCarriesItAndAStillOneStays) {
  // The anchor sits in a container: moving the container moves the anchor without an event of its own.
  auto* carrier = new QWidget(&window);
  auto* carried = new QPushButton(QStringLiteral("Carried"), carrier);
  carrier->setGeometry(10, 100, 120, 40);
  carried->setGeometry(5, 5, 60, 20);
  carrier->show();
  QApplication::processEvents();
  const auto present = [&](bool follow) {
    return OverlayHost::of(window).present(std::make_unique<Content>(),
                                           {.anchor = {.control = carried, .side = Placement::bottom, .gap = 8, .follow = follow},
                                            .takesFocus = false});
  };
  auto following = present(true);
  auto still = present(false);
  // Worked out anew at each call from the control's current position. It starts at (15, 133), from
  // the carrier's 10 + 5 and 100 + 5 + 20 + 8.
  const auto below = [&] { return carried->mapTo(&window, QPoint(0, carried->height() + 8)); };
  EXPECT_EQ(following.widget()->pos(), below());
  const QPoint opened = still.widget()->pos();
  // The control lands at (45, 155) in the window, so the following panel should be at (45, 183).
  carrier->move(40, 150);
  QApplication::processEvents();
  EXPECT_EQ(following.widget()->pos(), below());
  // This time the control itself moves inside its carrier, which takes the panel to (70, 183).
  carried->move(30, 5);
  QApplication::processEvents();
  EXPECT_EQ(following.widget()->pos(), below());
  // The still panel keeps its opening position through both moves.
  EXPECT_EQ(still.widget()->pos(), opened);
  following.dismiss();
  still.dismiss();
}

TEST_F(OverlayTest, APanelThatAppearsFadesInFromTransparentAndLosesItsEffectOnceShown) {
  auto handle = OverlayHost::of(window).present(std::make_unique<Content>(),
                                                {.anchor = {anchor, Placement::bottom},
                                                 .takesFocus = false,
                                                 .appear = Platform::Animation::easeOut(0.15)});
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(handle.widget()->graphicsEffect());
  // Checked before use because the effect is read through this pointer in the next lines.
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->opacity(), 0.0);
  // 50 ms is a third of the 150 ms fade, so the opacity has to lie strictly between its ends.
  harness().advance(std::chrono::milliseconds(50));
  ASSERT_EQ(handle.widget()->graphicsEffect(), effect);
  EXPECT_GT(effect->opacity(), 0.0);
  EXPECT_LT(effect->opacity(), 1.0);
  harness().advance(std::chrono::milliseconds(200));
  // 250 ms have passed by now. Removing the effect matters because a widget with one is drawn
  // through an offscreen image.
  EXPECT_EQ(handle.widget()->graphicsEffect(), nullptr);
  handle.dismiss();

  // Without the option nothing fades.
  auto plain = open();
  EXPECT_EQ(plain.widget()->graphicsEffect(), nullptr);
  plain.dismiss();
}

TEST_F(OverlayTest, ClicksCloseThePanelOnlyOutsideItAndAreConsumed) {
  int anchorClicks = 0;
  QObject::connect(anchor, &QPushButton::clicked, [&] { ++anchorClicks; });
  struct Case {
    const char* name;
    bool onAnchor;
    bool inside;
    bool closes;
  };
  for (const auto& c : {Case{"inside", false, true, false}, Case{"on the anchor", true, false, true},
                        Case{"elsewhere", false, false, true}}) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, because the dismissal at the end of the inside case adds a reason of
    // its own.
    reasons.clear();
    const PanelHandle panel = open();
    QWidget* target = c.inside ? panel.widget() : c.onAnchor ? static_cast<QWidget*>(anchor) : other;
    // The panel hangs below the anchor and is 80 wide, so it can cover the left part of the other
    // button. Pressing near that button's right edge keeps the press outside the panel.
    press(*target, c.inside || c.onAnchor ? QPoint(5, 5) : QPoint(target->width() - 5, 5));  // clear of the panel
    harness().flush();
    EXPECT_EQ(panel.isOpen(), !c.closes);
    EXPECT_EQ(reasons.size(), c.closes ? 1u : 0u);
    if (c.closes) {
      EXPECT_EQ(reasons[0], DismissReason::outsideClick);
    }
    // For cases already closed by the press this has no effect. For the inside case it clears the
    // way for the next round.
    panel.dismiss();
    harness().settle();
  }
  EXPECT_EQ(anchorClicks, 0);  // the closing press on the anchor did not reach it (no reopening)
}

TEST_F(OverlayTest, PassThroughAndAnchorOptionsDecideWhatAnOutsidePressDoes) {
  int anchorClicks = 0;
  int otherClicks = 0;
  QObject::connect(anchor, &QPushButton::clicked, [&] { ++anchorClicks; });
  QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
  // The two options are independent. Passing through lets the closing press also act on what lies
  // under it, and counting the anchor as inside keeps the panel open while the anchor gets its
  // click. The last two fields are the clicks each button should have received.
  struct Case {
    const char* name;
    bool passesThrough;
    bool anchorInside;
    bool onAnchor;
    bool closes;
    int anchorClicks, otherClicks;
  };
  for (const auto& c : {Case{"passing through: the other button acts", true, false, false, true, 0, 1},
                        Case{"passing through: the anchor acts", true, false, true, true, 1, 0},
                        Case{"the anchor inside: it acts and the panel stays", false, true, true, false, 1, 0},
                        Case{"the anchor inside, elsewhere consumed", false, true, false, true, 0, 0}}) {
    SCOPED_TRACE(c.name);
    anchorClicks = otherClicks = 0;
    const PanelHandle panel = OverlayHost::of(window).present(
        std::make_unique<Content>(), {.anchor = {anchor, Placement::bottom},
                                      .outsidePressPassesThrough = c.passesThrough,
                                      .anchorPressIsInside = c.anchorInside});
    QWidget* target = c.onAnchor ? static_cast<QWidget*>(anchor) : other;
    press(*target, c.onAnchor ? QPoint(5, 5) : QPoint(target->width() - 5, 5));
    harness().flush();
    EXPECT_EQ(panel.isOpen(), !c.closes);
    EXPECT_EQ(anchorClicks, c.anchorClicks);
    EXPECT_EQ(otherClicks, c.otherClicks);
    panel.dismiss();
    harness().settle();
  }
}

TEST_F(OverlayTest, APanelThatTakesTheMouseButNotTheFocusLeavesTheFieldFocused) {
  auto* field = new QLineEdit(&window);
  field->show();
  field->setFocus();
  harness().flush();
  auto content = std::make_unique<Content>();
  // The content owns the row, so this pointer remains usable after the content has been moved into
  // the panel.
  auto* row = new QPushButton(QStringLiteral("Ann"), content.get());
  row->setFocusPolicy(Qt::StrongFocus);
  int picked = 0;
  QObject::connect(row, &QPushButton::clicked, [&] { ++picked; });
  const PanelHandle panel = OverlayHost::of(window).present(
      std::move(content), {.anchor = {field, Placement::bottom}, .takesFocus = false, .takesMouse = true});
  EXPECT_TRUE(field->hasFocus());
  EXPECT_FALSE(panel.widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
  press(*row, QPoint(3, 3));
  harness().flush();
  EXPECT_EQ(picked, 1);
  EXPECT_TRUE(field->hasFocus());
  // Qt::StrongFocus is tab focus plus click focus. Presenting the panel strips the click part, so
  // pressing the row cannot take the focus from the field.
  EXPECT_EQ(row->focusPolicy(), Qt::TabFocus);  // Tab still reaches the row
  // A tooltip's panel stays transparent to the mouse, as before.
  const PanelHandle tip = OverlayHost::of(window).present(std::make_unique<Content>(), {.anchor = {field}, .takesFocus = false});
  EXPECT_TRUE(tip.widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
  tip.dismiss();
  panel.dismiss();
  harness().settle();
}

TEST_F(OverlayTest, EscapeClosesThePanelBeforeTheWindowsShortcutFires) {
  int windowEscapes = 0;
  QShortcut shortcut(QKeySequence(Qt::Key_Escape), &window);
  QObject::connect(&shortcut, &QShortcut::activated, [&] { ++windowEscapes; });
  const PanelHandle panel = open();
  // Keys go to the focused widget when there is one, as the window system would send them, and
  // otherwise to the window.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
  harness().settle();
  EXPECT_FALSE(panel.isOpen());
  EXPECT_EQ(reasons, std::vector<DismissReason>{DismissReason::escape});
  // Both the panel and the shortcut want this key. The panel has to take it first, or one press
  // would trigger both.
  EXPECT_EQ(windowEscapes, 0);
  QTest::keyClick(&window, Qt::Key_Escape);  // nothing presented: the window's own Escape
  EXPECT_EQ(windowEscapes, 1);
}

TEST_F(OverlayTest, OnlyTheTopmostPresentationTakesEscape) {
  std::vector<DismissReason> sheetReasons;
  const SheetHandle sheet = OverlayHost::of(window).presentSheet(
      std::make_unique<Content>(), {.minimumSize = {120, 90}, .onDismiss = [&](DismissReason r) { sheetReasons.push_back(r); }});
  // The content asks for 80 by 40, so the sheet's minimum size decides its width.
  EXPECT_GE(sheet.widget()->width(), 120);
  const PanelHandle panel = open();
  // Looked up again for each key, since closing the panel can move the focus.
  auto focused = [this]() -> QWidget* { return QApplication::focusWidget() ? QApplication::focusWidget() : &window; };
  QTest::keyClick(focused(), Qt::Key_Escape);
  harness().settle();
  EXPECT_FALSE(panel.isOpen());
  // One key closes one presentation: the panel opened last goes first and the sheet waits for the
  // next press.
  EXPECT_TRUE(sheet.isOpen());
  QTest::keyClick(focused(), Qt::Key_Escape);
  harness().settle();
  EXPECT_FALSE(sheet.isOpen());
  EXPECT_EQ(sheetReasons, std::vector<DismissReason>{DismissReason::escape});
}

TEST_F(OverlayTest, DismissIsIdempotentAndDeactivationCloses) {
  const PanelHandle byContent = open();
  byContent.dismiss(DismissReason::content);
  // The second call finds the panel already closed and must not report a second reason.
  byContent.dismiss(DismissReason::content);
  EXPECT_EQ(reasons, std::vector<DismissReason>{DismissReason::content});

  reasons.clear();
  const PanelHandle panel = open();
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&window, &deactivate);
  EXPECT_TRUE(panel.isOpen());  // acts on the next turn
  harness().settle();
  EXPECT_FALSE(panel.isOpen());
  EXPECT_EQ(reasons, std::vector<DismissReason>{DismissReason::windowDeactivated});
}

// The sheet is driven by a flag. Setting it true builds and shows the content, setting it false
// closes the sheet, and a dismissal by the user runs a callback that sets the flag back. The
// callback must not run when the owner closes it, so the two ways of closing are counted apart.
TEST_F(OverlayTest, ABoundSheetFollowsItsFlagAndAUserDismissalSendsTheFlagBack) {
  State<bool> showing(false);
  // A child of the fixture's window, so the sheet is presented on the host whose open count is
  // checked below.
  QWidget view(&window);
  view.show();
  ViewHost host(view);
  int made = 0;
  int userDismissals = 0;
  const SheetPresentation& sheet = presentSheet(
      host, showing, [](bool on) { return on; },
      [&] {
        ++made;
        return std::make_unique<Content>();
      },
      {.minimumSize = {100, 80}},
      [&] {
        ++userDismissals;
        showing.set(false);
      });
  EXPECT_FALSE(sheet.isOpen());

  showing.set(true);
  harness().flush();
  EXPECT_TRUE(sheet.isOpen());
  EXPECT_EQ(OverlayHost::of(window).openCount(), 1);

  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
  harness().settle();
  EXPECT_FALSE(sheet.isOpen());
  EXPECT_EQ(userDismissals, 1);
  EXPECT_FALSE(*showing);  // the flag came back; the sheet is not brought up again
  // Sending the flag back must not build the content a second time.
  EXPECT_EQ(made, 1);

  showing.set(true);
  harness().flush();
  EXPECT_TRUE(sheet.isOpen());
  showing.set(false);  // closed by its owner: no user dismissal
  harness().settle();
  EXPECT_FALSE(sheet.isOpen());
  // Still 1 from the Escape above, so closing through the flag did not count as the user's doing.
  EXPECT_EQ(userDismissals, 1);
  EXPECT_EQ(OverlayHost::of(window).openCount(), 0);
}
