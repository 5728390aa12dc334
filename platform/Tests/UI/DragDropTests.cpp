/*
 * Runs whole drags inside the process: `beginDrag` or a `DragSource` gesture starts one, a
 * `DragDriver` plays the platform and moves, leaves, drops or cancels, and a callback receives the
 * outcome. `record` wires a `DropTarget` to a `Recorded` log, so the tests can compare the points
 * and data that target saw. A default `DragOutcome` is what a refused or cancelled drag reports.
 * The cancel tests also follow the `FloatingImage` that slides back over animation time.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/FloatingImage.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::DragDriver;
using Platform::UI::Testing::harness;
using Platform::UI::Testing::SimulatedDragSession;

namespace {
struct Recorded {
  std::vector<QPointF> entered, updated, dropped;
  int exited = 0;
  QByteArray bytes;
};

// The callbacks keep a reference to `r`, so the log must outlive the events the target receives.
// `entered` and `updated` return a default proposal, which counts as agreeing; `accept` is only
// the answer to the drop itself, so a target can welcome the hover and still refuse the data.
void record(DropTarget& target, Recorded& r, bool accept = true) {
  target.entered = [&r](QPointF p, const QMimeData&) {
    r.entered.push_back(p);
    return DropProposal{};
  };
  target.updated = [&r](QPointF p, const QMimeData&) {
    r.updated.push_back(p);
    return DropProposal{};
  };
  target.exited = [&r] { ++r.exited; };
  target.perform = [&r, accept](QPointF p, const QMimeData& data) {
    r.dropped.push_back(p);
    r.bytes = data.data(Pasteboard::mimeFormat(Pasteboard::task));
    return accept;
  };
}

DragItem taskItem(Qt::DropActions actions = Qt::MoveAction) {
  return DragItem{{{std::string(Pasteboard::task), QByteArray("{\"id\":\"T1\"}")}}, actions};
}

FloatingImage* flyingImage(QWidget& window) { return window.findChild<FloatingImage*>(); }
}  // namespace

TEST(DragDrop, ADragBetweenTwoWidgetsDeliversTheTaskDataAndEndsOnce) {
  QWidget window;
  auto* source = new QWidget(&window);
  auto* passed = new QWidget(&window);
  auto* target = new QWidget(&window);
  source->setGeometry(0, 0, 50, 50);
  passed->setGeometry(0, 60, 50, 50);
  target->setGeometry(0, 120, 50, 50);
  harness().show(window, {100, 200});

  DragDriver driver;
  DragSource drag(*source);
  drag.makeItem = [](QPointF) { return taskItem(); };
  std::vector<DragOutcome> ended;
  drag.ended = [&](const DragOutcome& o) { ended.push_back(o); };
  DropTarget over(*passed, {Pasteboard::task});
  DropTarget into(*target, {Pasteboard::task, Pasteboard::taskId});
  Recorded overLog, intoLog;
  record(over, overLog);
  record(into, intoLog);

  // A press moved past the threshold starts the drag.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(source, &press);
  // One pixel each way stays under the start threshold; the later move to (20, 20) is ten each way
  // and passes it.
  QMouseEvent move(QEvent::MouseMove, QPointF(11, 11), QPointF(11, 11), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(source, &move);
  EXPECT_FALSE(driver.active());  // under the threshold
  QMouseEvent far(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(source, &far);
  ASSERT_TRUE(driver.active());
  EXPECT_EQ(driver.mimeData()->data(Pasteboard::mimeFormat(Pasteboard::task)), QByteArray("{\"id\":\"T1\"}"));
  EXPECT_TRUE(ended.empty());  // beginDrag returns before the drag runs

  SimulatedDragSession({{passed, {10, 10}}, {passed, {12, 14}}, {target, {5, 6}}, {target, {7, 8}}}).run(driver);

  EXPECT_EQ(overLog.entered, std::vector<QPointF>{QPointF(10, 10)});
  // An entry is followed by an update at the same point, so two positions over the widget give one
  // entry and two updates.
  EXPECT_EQ(overLog.updated, (std::vector<QPointF>{QPointF(10, 10), QPointF(12, 14)}));
  EXPECT_EQ(overLog.exited, 1);
  EXPECT_TRUE(overLog.dropped.empty());
  EXPECT_EQ(intoLog.updated.back(), QPointF(7, 8));
  EXPECT_EQ(intoLog.dropped, std::vector<QPointF>{QPointF(7, 8)});
  EXPECT_EQ(intoLog.bytes, QByteArray("{\"id\":\"T1\"}"));
  EXPECT_EQ(ended, (std::vector<DragOutcome>{{Qt::MoveAction, true}}));
  EXPECT_FALSE(driver.active());
}

TEST(DragDrop, TargetsIgnoreOtherTypesAndARefusedDropEndsAsIgnored) {
  QWidget window;
  auto* target = new QWidget(&window);
  target->setGeometry(0, 0, 50, 50);
  harness().show(window, {100, 100});
  DropTarget projects(*target, {Pasteboard::projectId});
  Recorded log;
  record(projects, log, false);
  DragDriver driver;
  std::vector<DragOutcome> ended;
  auto note = [&](const DragOutcome& o) { ended.push_back(o); };

  // A task is offered to a target that takes only project ids, so `entered` stays empty. The drag
  // still ends and gives the first of the two default outcomes compared below.
  beginDrag({&window, taskItem()}, note);
  SimulatedDragSession({{target, {1, 1}}}).run(driver);
  EXPECT_TRUE(log.entered.empty());

  beginDrag({&window, DragItem{{{std::string(Pasteboard::projectId), QByteArray("P")}}, Qt::MoveAction}}, note);
  SimulatedDragSession({{target, {1, 1}}}).run(driver);
  // The drop did reach `perform`, which returned false: delivery alone does not make the drag a
  // success.
  EXPECT_EQ(log.dropped.size(), 1u);
  EXPECT_EQ(ended, (std::vector<DragOutcome>{{}, {}}));
  EXPECT_EQ(Pasteboard::mimeFormat(Pasteboard::plainText), QStringLiteral("text/plain;charset=utf-8"));
}

// What the source hears when the platform reports an action: a Move nobody here took came from
// another application, which removes nothing of ours.
TEST(DragDrop, AMoveNoDestinationOfTheProgramTookIsReportedAsCopyOrNone) {
  // `offered` is what the source allows and `taken` what the platform reports. A foreign Move
  // turns into Copy if Copy was offered and into Ignore if not, so a source that deletes its item
  // on Move keeps it. The `false` says no target of this program took the data.
  struct Case {
    Qt::DropActions offered;
    Qt::DropAction taken;
    DragOutcome expected;
  };
  const std::vector<Case> cases{
      {Qt::MoveAction | Qt::CopyAction, Qt::MoveAction, {Qt::CopyAction, false}},
      {Qt::MoveAction, Qt::MoveAction, {Qt::IgnoreAction, false}},
      {Qt::MoveAction | Qt::CopyAction, Qt::CopyAction, {Qt::CopyAction, false}},
      {Qt::MoveAction, Qt::CopyAction, {Qt::IgnoreAction, false}},  // not offered
  };
  QWidget window;
  harness().show(window, {100, 100});
  DragDriver driver;
  for (const auto& c : cases) {
    std::vector<DragOutcome> ended;
    beginDrag({&window, taskItem(c.offered)}, [&](const DragOutcome& o) { ended.push_back(o); });
    driver.takenByOtherApplication(c.taken);
    EXPECT_EQ(ended, std::vector<DragOutcome>{c.expected});
  }
}

TEST(DragDrop, AnEntryRefusedByAChildPassesToItsParentAndAStartDuringADragEndsAtOnce) {
  QWidget window;
  auto* parent = new QWidget(&window);
  auto* header = new QWidget(parent);
  parent->setGeometry(0, 0, 100, 100);
  header->setGeometry(10, 10, 50, 20);
  harness().show(window, {100, 100});
  DropTarget board(*parent, {Pasteboard::task});
  DropTarget refusing(*header, {Pasteboard::task});
  Recorded boardLog, headerLog;
  record(board, boardLog);
  record(refusing, headerLog);
  // Replaces the callback `record` has just set, so it has to come after that call. Refusing here
  // is what sends the entry on to `board`.
  refusing.entered = [&](QPointF p, const QMimeData&) {
    headerLog.entered.push_back(p);
    return DropProposal{DropOperation::forbidden};
  };
  DragDriver driver;
  std::vector<DragOutcome> ended;
  beginDrag({&window, taskItem()}, [&](const DragOutcome& o) { ended.push_back(o); });
  std::vector<DragOutcome> second;
  // The first drag is still running, so this start gets its default outcome before `beginDrag`
  // returns, and the first goes on to a normal drop below.
  beginDrag({&window, taskItem()}, [&](const DragOutcome& o) { second.push_back(o); });
  EXPECT_EQ(second, std::vector<DragOutcome>{DragOutcome{}});

  driver.moveTo(*header, {5, 5});
  EXPECT_EQ(headerLog.entered, std::vector<QPointF>{QPointF(5, 5)});
  // The parent gets the point in its own coordinates: (5, 5) in a header placed at (10, 10) is
  // (15, 15).
  EXPECT_EQ(boardLog.entered, std::vector<QPointF>{QPointF(15, 15)});
  EXPECT_EQ(driver.proposedAction(), Qt::MoveAction);
  driver.drop();
  EXPECT_EQ(boardLog.dropped.size(), 1u);
  EXPECT_TRUE(headerLog.dropped.empty());
  EXPECT_EQ(ended, (std::vector<DragOutcome>{{Qt::MoveAction, true}}));
}

TEST(DragDrop, ACancelledDragSlidesBackFromTheLastSeenPointerThenEndsWithNone) {
  QWidget window;
  auto* source = new QWidget(&window);
  auto* target = new QWidget(&window);
  source->setGeometry(0, 0, 100, 40);
  target->setGeometry(0, 100, 100, 100);
  harness().show(window, {200, 300});
  DropTarget into(*target, {Pasteboard::task});
  DragDriver driver;
  QPixmap image(100, 40);
  image.fill(Qt::red);
  std::vector<DragOutcome> ended;
  beginDrag({source, taskItem(), image, QRectF(0, 0, 100, 40), QPointF(10, 10), true},
            [&](const DragOutcome& o) { ended.push_back(o); });
  // (50, 50) in a target placed at (0, 100) is (50, 150) in the window; less the hot spot (10,
  // 10), the image starts at (40, 140). The `leave` that follows must not erase this position,
  // since the slide begins from it.
  driver.moveTo(*target, {50, 50});
  driver.leave();
  driver.cancel();
  ASSERT_TRUE(ended.empty());  // still flying home
  FloatingImage* flying = flyingImage(window);
  ASSERT_NE(flying, nullptr);
  EXPECT_EQ(flying->frame(), QRectF(40, 140, 100, 40));  // from the pointer less the hot spot
  EXPECT_EQ(flying->targetFrame(), QRectF(0, 0, 100, 40));
  harness().advance(std::chrono::milliseconds(100));
  EXPECT_LT(flying->frame().top(), 140);
  EXPECT_GT(flying->frame().top(), 0);
  EXPECT_TRUE(ended.empty());
  // 100 + 120 = 220 ms in all, by which time the slide is over and the outcome reported. The image
  // widget is looked for again only after the loop has settled.
  harness().advance(std::chrono::milliseconds(120));
  EXPECT_EQ(ended, std::vector<DragOutcome>{DragOutcome{}});
  harness().settle();
  EXPECT_EQ(flyingImage(window), nullptr);

  // Under reduced motion, or with no pointer position known, it ends at once.
  Animator::shared().setReducedMotion(true);
  beginDrag({source, taskItem(), image, QRectF(0, 0, 100, 40), QPointF(10, 10), true},
            [&](const DragOutcome& o) { ended.push_back(o); });
  driver.moveTo(*target, {50, 50});
  driver.cancel();
  // The animator is shared by the process, so the setting is put back at once. The next drag then
  // ends early only because it never had a pointer position.
  Animator::shared().setReducedMotion(false);
  beginDrag({source, taskItem(), image, QRectF(0, 0, 100, 40), QPointF(10, 10), true},
            [&](const DragOutcome& o) { ended.push_back(o); });
  driver.cancel();
  EXPECT_EQ(ended.size(), 3u);
  EXPECT_EQ(flyingImage(window), nullptr);
}

TEST(DragDrop, ADragEndsOnceWhenItsSourceIsDestroyedMidDragOrMidSlide) {
  QWidget window;
  auto* target = new QWidget(&window);
  target->setGeometry(0, 100, 100, 100);
  harness().show(window, {200, 300});
  DropTarget into(*target, {Pasteboard::task});
  DragDriver driver;
  QPixmap image(20, 20);
  image.fill(Qt::blue);
  int ended = 0;
  {
    // The scope destroys the source while the drag goes on, which leaves `cancel` without a place
    // to slide to, so the end comes at once.
    auto source = std::make_unique<QWidget>(&window);
    beginDrag({source.get(), taskItem(), image, QRectF(0, 0, 20, 20), {}, true}, [&](const DragOutcome&) { ++ended; });
    driver.moveTo(*target, {5, 5});
  }
  driver.cancel();  // no source to slide back to
  EXPECT_EQ(ended, 1);

  auto other = std::make_unique<QWidget>();
  other->resize(100, 100);
  auto* otherTarget = new QWidget(other.get());
  otherTarget->setGeometry(0, 0, 100, 100);
  new DropTarget(*otherTarget, {Pasteboard::task});  // owned by its view
  auto* source = new QWidget(other.get());
  harness().show(*other, {100, 100});
  beginDrag({source, taskItem(), image, QRectF(0, 0, 20, 20), {}, true}, [&](const DragOutcome&) { ++ended; });
  driver.moveTo(*otherTarget, {50, 50});
  driver.cancel();
  EXPECT_EQ(ended, 1);
  other.reset();  // the window closes while the image flies
  EXPECT_EQ(ended, 2);
  // Closing the window must also clear the state of the running drag, or the next `beginDrag`
  // would be turned away as a second one.
  EXPECT_FALSE(dragInProgress());
}
