#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/EdgeFade.hpp"
#include "platform/UI/OverlayScrollBar.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/UITesting.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {
// 1000 points tall, painted in bands of 100 with their index as the grey level.
class Tall final : public QWidget {
 public:
  QSize sizeHint() const override { return {100, 1000}; }
  QSize minimumSizeHint() const override { return {0, 1000}; }
  int presses = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int i = 0; i < 10; ++i) p.fillRect(0, i * 100, width(), 100, QColor(i * 20, i * 20, i * 20));
  }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};
// A 100 x 200 scroll view in `window` over 1,000 points of painted content.
std::pair<ScrollView*, Tall*> tallScroll(QWidget& window) {
  auto* scroll = new ScrollView({}, &window);
  auto tall = std::make_unique<Tall>();
  Tall* content = tall.get();
  scroll->setContent(std::move(tall));
  scroll->setGeometry(0, 0, 100, 200);
  return {scroll, content};
}
}  // namespace

TEST(ScrollView, HiddenIndicatorsStillScrollAndScrollToBringsTargetsIntoView) {
  QWidget window;
  auto [scroll, content] = tallScroll(window);
  std::vector<QRectF> seen;
  scroll->scrolled = [&](const QRectF& r) { seen.push_back(r); };
  harness().show(window, {100, 200});
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  EXPECT_EQ(content->width(), 100);  // sized to the viewport across the axis
  EXPECT_EQ(scroll->visibleRect(), QRectF(0, 0, 100, 200));

  QWheelEvent wheel(QPointF(50, 50), scroll->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(scroll->viewport(), &wheel);
  EXPECT_GT(scroll->offset(), 0);

  struct Case {
    QRectF target;
    std::optional<Alignment> anchor;
    double expected;
  };
  const Case cases[] = {
      {{0, 500, 100, 100}, std::nullopt, 400},          // as little as needed: its bottom at the view's bottom
      {{0, 450, 100, 100}, std::nullopt, 400},          // already in view: stays
      {{0, 100, 100, 50}, std::nullopt, 100},           // above: its top at the view's top
      {{0, 500, 100, 100}, Alignment::center, 450},     // centred
      {{0, 500, 100, 100}, Alignment::leading, 500},
      {{0, 950, 100, 50}, Alignment::leading, 800},     // clamped to the end
  };
  for (const auto& c : cases) {
    scroll->scrollTo(c.target, c.anchor, Transaction::none());
    EXPECT_EQ(scroll->offset(), c.expected) << c.target.y();
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), QRectF(0, 800, 100, 200));

  // Under an animation the offset glides there.
  scroll->scrollTo(QRectF(0, 0, 100, 10), Alignment::leading, Transaction{Platform::Animation::easeInOut(1)});
  harness().advance(std::chrono::milliseconds(500));
  EXPECT_GT(scroll->offset(), 100);
  EXPECT_LT(scroll->offset(), 700);
  harness().settle();
  EXPECT_EQ(scroll->offset(), 0);
}

// Content whose minimum is larger than the view across the axis is still laid out at the view's
// size there, so what it holds elides or wraps inside instead of running out of sight.
TEST(ScrollView, ContentStaysTheViewportsSizeAcrossTheAxisWhateverItsMinimum) {
  struct Wide final : QWidget {
    QSize sizeHint() const override { return {400, 400}; }
    QSize minimumSizeHint() const override { return {400, 400}; }
  };
  struct Case {
    Axis axis;
    QSize across;  // the content's size once shown in a 100 x 200 view
  };
  const Case cases[] = {{Axis::vertical, {100, 400}}, {Axis::horizontal, {400, 200}}};
  for (const auto& c : cases) {
    QWidget window;
    auto* scroll = new ScrollView({.axis = c.axis}, &window);
    scroll->setContent(std::make_unique<Wide>());
    scroll->setGeometry(0, 0, 100, 200);
    harness().show(window, {100, 200});
    EXPECT_EQ(scroll->widget()->size(), c.across) << (c.axis == Axis::vertical ? "vertical" : "horizontal");
  }
}

// Rows on a panel's own surface: nothing in the scroll view paints the platform's window colour
// over it.
TEST(ScrollView, TheSurfaceBehindShowsThroughTheContent) {
  struct Surface final : QWidget {
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(22, 22, 24)); }
  };
  Surface window;
  auto* scroll = new ScrollView({}, &window);
  scroll->setContent(std::make_unique<QWidget>());
  scroll->setGeometry(0, 0, 100, 100);
  harness().show(window, {100, 100});
  EXPECT_FALSE(scroll->widget()->autoFillBackground());
  EXPECT_EQ(window.grab().toImage().pixelColor(50, 50), QColor(22, 22, 24));
}

TEST(EdgeFade, StripsFadeFromTheColourAtBothEndsOverTheContentAtEveryPosition) {
  QWidget window;
  auto [scroll, content] = tallScroll(window);
  auto& fade = EdgeFade::attach(*scroll, {.axis = Axis::vertical, .thickness = 20, .color = QColor(0x16, 0x16, 0x18)});
  harness().show(window, {100, 200});
  const auto strips = fade.strips();
  EXPECT_EQ(strips[0]->geometry(), QRect(0, 0, 100, 20));
  EXPECT_EQ(strips[1]->geometry(), QRect(0, 180, 100, 20));
  for (double at : {0.0, 400.0, 800.0}) {
    scroll->scrollTo(QRectF(0, at, 100, 1), Alignment::leading, Transaction::none());
    const QImage image = window.grab().toImage();
    const auto near = [](QColor a, QColor b) { return std::abs(a.red() - b.red()) <= 4 && std::abs(a.blue() - b.blue()) <= 4; };
    EXPECT_TRUE(near(image.pixelColor(50, 0), QColor(0x16, 0x16, 0x18))) << at;   // the colour at the very edge
    EXPECT_TRUE(near(image.pixelColor(50, 199), QColor(0x16, 0x16, 0x18))) << at;
    EXPECT_EQ(image.pixelColor(50, 100), QColor(scroll->offset() / 100 * 20 + 20, scroll->offset() / 100 * 20 + 20,
                                                 scroll->offset() / 100 * 20 + 20))
        << at;  // the content between the strips
  }
  // The strips take clicks like any drawn shape; the content between them gets its own.
  Testing::click(*strips[0]);
  EXPECT_EQ(content->presses, 0);
  Testing::click(*content, content->mapFrom(scroll, QPoint(50, 100)));
  EXPECT_EQ(content->presses, 1);

  // A thickness of 0 draws nothing.
  QWidget other;
  auto& none = EdgeFade::attach(other, {.thickness = 0});
  other.resize(50, 50);
  EXPECT_FALSE(none.strips()[0]->isVisibleTo(&other));
}

namespace {
// A 100 x 200 scroll view with indicators over the tall content. Time moves on the harness's
// frame clock; settling finishes every wait, so these tests advance it instead.
struct BarStage {
  QWidget window;
  ScrollView* scroll = new ScrollView({.showsIndicators = true}, &window);
  Tall* content = nullptr;
  OverlayScrollBar* bar = nullptr;

  BarStage() {
    auto tall = std::make_unique<Tall>();
    content = tall.get();
    scroll->setContent(std::move(tall));
    scroll->setGeometry(0, 0, 100, 200);
    bar = OverlayScrollBar::of(*scroll, Qt::Vertical);
    harness().show(window, {100, 200});
  }
  void wheel() {
    QWheelEvent event(QPointF(50, 50), scroll->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &event);
    harness().advance(std::chrono::milliseconds(200));  // faded in, still lingering
  }
  void waitOut() { harness().advance(std::chrono::milliseconds(1400)); }
};
}  // namespace

TEST(OverlayScrollBar, LiesOverTheEdgeInsteadOfTheStyledBarAndShowsWhileScrolling) {
  BarStage stage;
  ASSERT_NE(stage.bar, nullptr);
  EXPECT_FALSE(stage.scroll->verticalScrollBar()->isVisible());
  EXPECT_EQ(stage.content->width(), 100);  // the content keeps the whole width
  EXPECT_TRUE(stage.bar->isVisible());
  EXPECT_EQ(stage.bar->geometry().right(), stage.scroll->viewport()->geometry().right());
  EXPECT_EQ(stage.bar->geometry().height(), 200);
  EXPECT_EQ(stage.bar->presence(), 0.0);  // at rest: nothing shows

  stage.wheel();
  EXPECT_GT(stage.scroll->offset(), 0);
  EXPECT_EQ(stage.bar->presence(), 1.0);
  // The thumb is a fifth of the track (200 of 1,000) and has moved down with the content.
  const QRectF thumb = stage.bar->thumbRect();
  EXPECT_NEAR(thumb.height(), (200 - 4) * 0.2, 1);
  EXPECT_GT(thumb.top(), 2);
  EXPECT_LT(thumb.width(), 6);
  // Scrolling again keeps it a while longer.
  harness().advance(std::chrono::milliseconds(600));
  stage.wheel();
  harness().advance(std::chrono::milliseconds(600));
  EXPECT_EQ(stage.bar->presence(), 1.0);

  stage.waitOut();
  EXPECT_EQ(stage.bar->presence(), 0.0);
  // Settling (as a snapshot does) ends the wait too.
  stage.wheel();
  harness().settle();
  EXPECT_EQ(stage.bar->presence(), 0.0);
}

// A shown bar waiting to fade is not painted again frame after frame: the content under it would
// be painted with it at frame rate for the whole wait.
TEST(OverlayScrollBar, WhileItLingersNothingIsPainted) {
  struct PaintCount final : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  };
  BarStage stage;
  PaintCount count;
  stage.bar->installEventFilter(&count);
  stage.content->installEventFilter(&count);
  stage.wheel();  // faded in
  count.paints = 0;
  harness().advance(std::chrono::milliseconds(500));
  EXPECT_EQ(stage.bar->presence(), 1.0);
  EXPECT_EQ(count.paints, 0);
  stage.waitOut();
  EXPECT_EQ(stage.bar->presence(), 0.0);
  EXPECT_GT(count.paints, 0);  // the fade itself paints
}

TEST(OverlayScrollBar, UnderThePointerItStaysAndWidensAndItsThumbAndTrackScroll) {
  BarStage stage;
  Testing::hover(*stage.bar);
  harness().settle();
  EXPECT_EQ(stage.bar->presence(), 1.0);
  EXPECT_TRUE(stage.bar->isWide());
  EXPECT_GT(stage.bar->thumbRect().width(), 7);
  stage.waitOut();
  EXPECT_EQ(stage.bar->presence(), 1.0);  // still under the pointer

  // Dragging the thumb by half the free travel scrolls half the range.
  const QRectF thumb = stage.bar->thumbRect();
  const double travel = (200 - 4) - thumb.height();
  Testing::drag(*stage.bar, thumb.center(), thumb.center() + QPointF(0, travel / 2));
  harness().settle();
  EXPECT_NEAR(stage.scroll->offset(), 400, 4);
  // A click below the thumb moves a page.
  const double before = stage.scroll->offset();
  Testing::click(*stage.bar, QPoint(6, 196));
  harness().settle();
  EXPECT_NEAR(stage.scroll->offset(), before + stage.scroll->verticalScrollBar()->pageStep(), 1);

  Testing::unhover(*stage.bar);
  harness().advance(std::chrono::milliseconds(200));
  EXPECT_FALSE(stage.bar->isWide());
  EXPECT_EQ(stage.bar->presence(), 1.0);  // lingers after the pointer left
  stage.waitOut();
  EXPECT_EQ(stage.bar->presence(), 0.0);
}

TEST(OverlayScrollBar, NothingToScrollShowsNoBar) {
  QWidget window;
  auto* scroll = new ScrollView({.showsIndicators = true}, &window);
  scroll->setContent(std::make_unique<QWidget>());
  scroll->setGeometry(0, 0, 100, 200);
  harness().show(window, {100, 200});
  EXPECT_FALSE(OverlayScrollBar::of(*scroll, Qt::Vertical)->isVisible());
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

// A widget that paints a scrolled document itself keeps the bar over its own trailing edge, with
// a hidden slider as the model.
TEST(OverlayScrollBar, LiesOverAPortsEdgeAndFollowsItsModel) {
  QWidget window;
  auto* port = new QWidget(&window);
  port->setGeometry(10, 10, 100, 200);
  auto* model = new QScrollBar(Qt::Vertical, port);
  model->setRange(0, 800);
  model->setPageStep(200);
  auto& bar = OverlayScrollBar::attach(*port, *model, Qt::Vertical);
  harness().show(window, {200, 300});
  EXPECT_FALSE(model->isVisible());
  EXPECT_TRUE(bar.isVisible());
  EXPECT_EQ(bar.geometry().right(), 99);
  EXPECT_EQ(bar.geometry().height(), 200);
  model->setValue(400);
  EXPECT_TRUE(bar.isShowing());  // shown while it scrolls
  EXPECT_GT(bar.thumbRect().top(), 50);
  EXPECT_EQ(&OverlayScrollBar::attach(*port, *model, Qt::Vertical), &bar);
  model->setRange(0, 0);  // nothing to scroll
  EXPECT_FALSE(bar.isVisible());
}

// A glide to an exact offset reports its end exactly once, however it ends.
TEST(ScrollView, AGlidesCompletionRunsOnceWhenItArrivesIsCutOrJumps) {
  QWidget window;
  auto* scroll = tallScroll(window).first;
  harness().show(window, QSize(100, 200));
  int done = 0;
  const auto glide = Platform::Animation::easeInOut(0.3);
  scroll->setOffset(600, glide, [&] { ++done; });
  harness().advance(std::chrono::milliseconds(150));
  EXPECT_GT(scroll->offset(), 0);
  EXPECT_LT(scroll->offset(), 600);
  EXPECT_EQ(done, 0);
  harness().advance(std::chrono::milliseconds(200));
  EXPECT_EQ(scroll->offset(), 600);
  EXPECT_EQ(done, 1);

  // Cut by the user: the offset stays where the user put it.
  scroll->setOffset(0, glide, [&] { ++done; });
  harness().advance(std::chrono::milliseconds(100));
  scroll->verticalScrollBar()->setValue(550);
  EXPECT_EQ(done, 2);
  harness().settle();
  EXPECT_EQ(scroll->offset(), 550);
  // Cut by another glide: the first reports, the second arrives.
  scroll->setOffset(100, glide, [&] { ++done; });
  scroll->setOffset(200, glide, [&] { done += 10; });
  EXPECT_EQ(done, 3);
  harness().settle();
  EXPECT_EQ(done, 13);
  EXPECT_EQ(scroll->offset(), 200);
  // Already there, or under reduced motion: it jumps and reports at once.
  scroll->setOffset(200, glide, [&] { ++done; });
  EXPECT_EQ(done, 14);
  Animator::shared().setReducedMotion(true);
  scroll->setOffset(5000, glide, [&] { ++done; });
  Animator::shared().setReducedMotion(false);
  EXPECT_EQ(done, 15);
  EXPECT_EQ(scroll->offset(), 800) << "clamped to the content";
}
