/*
 * Checks how pointer presses turn into drags and pans, and how widgets are drawn into images.
 * DragStartDetector and PanRecognizer are attached to a content widget and report through
 * callbacks once a press has moved past a threshold, while the content counts the mouse events
 * that still reach it. A helper plays drags as moves one point apart, which makes the point where
 * the threshold is crossed exact.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/PointerTracking.hpp"
#include "platform/UI/Snapshot.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::drag;
using Platform::UI::Testing::harness;

namespace {
// Content that counts the mouse events it is given.
class CountingContent final : public QWidget {
 public:
  using QWidget::QWidget;
  int presses = 0, moves = 0, releases = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
  void mouseMoveEvent(QMouseEvent*) override { ++moves; }
  void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

struct TrackedRow {
  QWidget window;
  // Owned by the window, which must therefore be declared and built first.
  CountingContent* content = new CountingContent(&window);
  TrackedRow() {
    content->setGeometry(0, 0, 200, 40);
    harness().show(window, {200, 100});
  }
};
}  // namespace

TEST(DragStartDetector, ReportsOncePerPressPastTheThresholdAndSwallowsTheCrossingMove) {
  struct Case {
    const char* name;
    DragStartDetector::Options options;
    double distance;
    int reports;
    int contentMoves;  // moves are one point apart
  };
  const std::vector<Case> cases{
      {"exactly 3 points reports nothing", {.threshold = 3}, 3, 0, 3},
      {"past 3 points reports once, the crossing move swallowed", {.threshold = 3}, 10, 1, 3 + 6},
      {"5 points inclusive reports", {.threshold = 5, .inclusive = true, .swallowCrossingEvent = false}, 5, 1, 5},
      {"4 points inclusive of 5 reports nothing", {.threshold = 5, .inclusive = true}, 4, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrackedRow row;
    // Declared after the row so that it is destroyed before the widget it watches.
    DragStartDetector detector(*row.content, c.options);
    std::vector<QPointF> began;
    detector.began = [&](QPointF p) { began.push_back(p); };
    drag(*row.content, {20, 20}, {20 + c.distance, 20});
    harness().flush();  // the report is posted
    EXPECT_EQ(static_cast<int>(began.size()), c.reports);
    EXPECT_EQ(row.content->moves, c.contentMoves);
    // A new press may report again.
    drag(*row.content, {20, 20}, {20 + c.distance, 20});
    harness().flush();
    // The same drag reports as often again, so the detector starts fresh with each press.
    EXPECT_EQ(static_cast<int>(began.size()), 2 * c.reports);
  }
}

TEST(DragStartDetector, WatchesLaterChildrenAndCancelsThePressOfTheContent) {
  TrackedRow row;
  // Without deferral the callback runs during the move itself, so the results can be checked
  // without flushing.
  DragStartDetector detector(*row.content, {.threshold = 3, .deferred = false});
  auto* button = new QPushButton(QStringLiteral("Open"), row.content);  // added after the detector
  button->setGeometry(0, 0, 100, 40);
  button->show();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  std::vector<QPointF> began;
  detector.began = [&](QPointF p) { began.push_back(p); };
  // The last argument leaves the button held down, so the pressed look can be checked in the
  // middle of the drag.
  drag(*row.content, {10, 10}, {30, 10}, false);
  // The reported point is where the threshold was crossed: 13 is exactly 3 away, so 14 is the
  // first past it.
  EXPECT_EQ(began, std::vector<QPointF>{QPointF(14, 10)});
  EXPECT_FALSE(button->isDown());  // no stuck pressed look
  drag(*row.content, {10, 10}, {10, 10});  // a plain click still clicks
  EXPECT_EQ(clicks, 1);
}

TEST(PanRecognizer, PansPastTheThresholdAndCancelsOnEscapeOrHiding) {
  TrackedRow row;
  PanRecognizer pan(*row.content);
  std::vector<std::string> log;
  pan.began = [&](QPointF p) { log.push_back("began " + std::to_string(static_cast<int>(p.x()))); };
  pan.changed = [&](QPointF) { log.push_back("changed"); };
  pan.ended = [&](QPointF p) { log.push_back("ended " + std::to_string(static_cast<int>(p.x()))); };
  pan.cancelled = [&](QPointF) { log.push_back("cancelled"); };

  drag(*row.content, {10, 10}, {16, 10});
  // Moves run from 11 to 16. The pan begins at 14, 15 and 16 are changes, and the release ends it
  // at 16.
  EXPECT_EQ(log, (std::vector<std::string>{"began 14", "changed", "changed", "ended 16"}));
  EXPECT_EQ(row.content->presses, 1);  // presses reach the content

  log.clear();
  drag(*row.content, {10, 10}, {20, 10}, false);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent to the window and not to the content, so the recognizer has to notice keys that are not
  // addressed to its own widget.
  QApplication::sendEvent(&row.window, &escape);
  EXPECT_EQ(log.back(), "cancelled");
  EXPECT_FALSE(pan.panning());

  log.clear();
  drag(*row.content, {10, 10}, {20, 10}, false);
  // Hiding the content in the middle of a pan must cancel it, since no release can be counted on
  // afterwards.
  row.content->hide();
  EXPECT_EQ(log.back(), "cancelled");
}

TEST(PanRecognizer, APressInATextFieldBeingEditedNeverPans) {
  TrackedRow row;
  auto* field = new QLineEdit(row.content);
  field->setGeometry(0, 0, 200, 30);
  field->setText(QStringLiteral("select some of this text"));
  field->show();
  PanRecognizer pan(*row.content);
  int began = 0;
  pan.began = [&](QPointF) { ++began; };
  field->setFocus();
  // The rule under test applies to a field being edited, so without focus the result would mean
  // nothing.
  ASSERT_TRUE(field->hasFocus());
  drag(*row.content, {5, 10}, {60, 10});
  EXPECT_EQ(began, 0);
  // The 55-point drag is far past the threshold, yet it goes to the field and selects text.
  EXPECT_TRUE(field->hasSelectedText());
}

TEST(Snapshot, DrawsTheWidgetAtItsSizeAndAtLeastOnePoint) {
  QWidget window;
  auto* red = new QWidget(&window);
  red->setGeometry(0, 0, 30, 20);
  // Without this a plain child widget paints no background, and the sampled pixel would not be its
  // own red.
  red->setAutoFillBackground(true);
  red->setPalette(QPalette(Qt::red));
  auto* empty = new QWidget(&window);
  empty->setGeometry(0, 0, 0, 0);
  harness().show(window, {100, 100});
  const QPixmap image = snapshotImage(*red);
  // Compared in device-independent units, so a scaled display with more pixels gives the same
  // answer.
  EXPECT_EQ(image.deviceIndependentSize(), QSizeF(30, 20));
  EXPECT_EQ(image.toImage().pixelColor(5, 5), QColor(Qt::red));
  // A zero-sized widget still gives a one-pixel image rather than a null pixmap.
  EXPECT_EQ(snapshotImage(*empty).size(), QSize(1, 1));
}
