/*
 * Checks the life of a NotchPanel: where it rests on the screen, how it slides and fades in and
 * out, how it reacts to the pointer and which window flags it carries. Tests create a panel with
 * empty content, expand it on a screen, then either advance the harness's time past the animation
 * or turn on reduced motion so that changes land at once. The animator is shared by the whole
 * process, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <memory>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/NotchPanel.hpp"

namespace Platform::UI {
namespace {

using namespace std::chrono_literals;
using Testing::harness;

struct NotchPanelTest : ::testing::Test {
  void SetUp() override {
    harness();
    Animator::shared().setReducedMotion(false);
  }
  void TearDown() override {
    // Animations still running would otherwise carry over into the next test, as would the
    // reduced-motion setting.
    Animator::shared().finishAll();
    Animator::shared().setReducedMotion(false);
  }
  std::unique_ptr<NotchPanel> make() {
    auto panel = std::make_unique<NotchPanel>(NotchPanel::Style{.background = QColor(30, 30, 34)});
    // A plain QWidget has no size hint of its own, so the 420 by 64 content size expected below
    // comes from the panel.
    panel->setContent(std::make_unique<QWidget>());
    return panel;
  }
};

TEST_F(NotchPanelTest, ExpandsAtTheTopCentreFadingInAndCollapsesAway) {
  auto panel = make();
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const QRect resting = panel->expandedGeometry(*screen);
  const QRect available = screen->availableGeometry();
  EXPECT_EQ(resting.center().x(), available.center().x());
  EXPECT_EQ(resting.top(), available.top());
  EXPECT_DOUBLE_EQ(panel->cardRect().top(), 8) << "the card sits 8 points down";
  EXPECT_EQ(panel->content()->size(), QSize(420, 64));
  // 420 + 2 * 12 = 444 and 64 + 2 * 12 = 88.
  EXPECT_EQ(panel->cardRect().size(), QSizeF(444, 88)) << "12 points around the content";

  panel->expand(screen);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->isExpanded());
  // No time has been advanced since the call, so this sees the start of the animation.
  EXPECT_LT(panel->pos().y(), resting.top()) << "slides in from above";
  EXPECT_LT(panel->presentedOpacity(), 0.5) << "and fades in";
  harness().advance(300ms);
  EXPECT_EQ(panel->pos(), resting.topLeft());
  EXPECT_DOUBLE_EQ(panel->presentedOpacity(), 1);
  // A QPointer turns null when its object is destroyed, which lets the test ask whether the old
  // content is still alive after being replaced.
  const QPointer<QWidget> first = panel->content();
  panel->setContent(std::make_unique<QWidget>());
  ASSERT_TRUE(first) << "deleted later: it may be running the click that replaced it";
  EXPECT_FALSE(first->isVisible()) << "but never drawn beside its successor";
  EXPECT_TRUE(panel->content()->isVisible());

  panel->collapse();
  EXPECT_TRUE(panel->isVisible()) << "fading out";
  harness().advance(300ms);
  EXPECT_FALSE(panel->isVisible());
  // Collapsing a panel that is already away must leave it collapsed.
  panel->collapse();
  EXPECT_FALSE(panel->isExpanded());
  panel->expand(nullptr);
  EXPECT_FALSE(panel->isVisible()) << "no screen, no card";
}

TEST_F(NotchPanelTest, ReducedMotionJumpsAndThePointerDeepensTheShadow) {
  Animator::shared().setReducedMotion(true);
  auto panel = make();
  QScreen* screen = QGuiApplication::primaryScreen();
  panel->expand(screen);
  EXPECT_EQ(panel->pos(), panel->expandedGeometry(*screen).topLeft());
  const QImage plain = panel->grab().toImage();
  // Sent by hand, so the real pointer need not be over the panel. The first image has to be taken
  // before this for the comparison to mean anything.
  QEnterEvent enter(QPointF(200, 50), QPointF(200, 50), QPointF(200, 50));
  QCoreApplication::sendEvent(panel.get(), &enter);
  EXPECT_TRUE(panel->isHovered());
  const QImage hovered = panel->grab().toImage();
  // Four points under the middle of the card's lower edge, where what is drawn is shadow rather
  // than card. A higher alpha there means a deeper shadow.
  const QPoint belowCard(panel->width() / 2, static_cast<int>(panel->cardRect().bottom()) + 4);
  EXPECT_GT(hovered.pixelColor(belowCard).alpha(), plain.pixelColor(belowCard).alpha());
  panel->collapse();
  EXPECT_FALSE(panel->isVisible());
}

// On a real X11 display: the window's flags and its place at the top centre.
TEST_F(NotchPanelTest, OnADisplayTheWindowFloatsUnfocusedAtTheTopCentre) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X11 display";
  Animator::shared().setReducedMotion(true);
  auto panel = make();
  QScreen* screen = NotchPanel::targetScreen();
  ASSERT_TRUE(screen);
  panel->expand(screen);
  harness().flush();
  // The native window exists once the panel has been shown, and the flags below are read from it
  // rather than from the widget.
  ASSERT_TRUE(panel->windowHandle());
  const Qt::WindowFlags flags = panel->windowHandle()->flags();
  for (const Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus}) {
    EXPECT_TRUE(flags.testFlag(flag)) << flag;
  }
  EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(panel->windowHandle()->geometry().topLeft(), panel->expandedGeometry(*screen).topLeft());
  EXPECT_NE(QGuiApplication::focusWindow(), panel->windowHandle());
}

}  // namespace
}  // namespace Platform::UI
