#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/DragDrop.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {
struct Recorded {
  std::vector<QPointF> entered, updated, dropped;
  int exited = 0;
  QByteArray bytes;
};

void record(DropTarget& target, Recorded& r, bool accept = true) {
  target.entered = [&r](QPointF p, const QMimeData&) { r.entered.push_back(p); };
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

  DragSource drag(*source);
  drag.makeItem = [](QPointF) {
    return DragItem{{{std::string(Pasteboard::task), QByteArray("{\"id\":\"T1\"}")}}, Qt::MoveAction};
  };
  std::vector<Qt::DropAction> ended;
  drag.ended = [&](Qt::DropAction a) { ended.push_back(a); };
  DropTarget over(*passed, {Pasteboard::task});
  DropTarget into(*target, {Pasteboard::task, Pasteboard::taskId});
  Recorded overLog, intoLog;
  record(over, overLog);
  record(into, intoLog);

  DragSource::setSessionFactory([&] {
    return std::make_unique<SimulatedDragSession>(std::vector<SimulatedDragSession::Step>{
        {passed, {10, 10}}, {passed, {12, 14}}, {target, {5, 6}}, {target, {7, 8}}});
  });
  // A press moved past the threshold starts the drag.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(source, &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(11, 11), QPointF(11, 11), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(source, &move);
  EXPECT_TRUE(ended.empty());  // under the threshold
  QMouseEvent far(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(source, &far);
  DragSource::setSessionFactory({});

  EXPECT_EQ(overLog.entered, std::vector<QPointF>{QPointF(10, 10)});
  EXPECT_EQ(overLog.updated, (std::vector<QPointF>{QPointF(10, 10), QPointF(12, 14)}));
  EXPECT_EQ(overLog.exited, 1);
  EXPECT_TRUE(overLog.dropped.empty());
  EXPECT_EQ(intoLog.updated.back(), QPointF(7, 8));
  EXPECT_EQ(intoLog.dropped, std::vector<QPointF>{QPointF(7, 8)});
  EXPECT_EQ(intoLog.bytes, QByteArray("{\"id\":\"T1\"}"));
  EXPECT_EQ(ended, std::vector<Qt::DropAction>{Qt::MoveAction});
}

TEST(DragDrop, TargetsIgnoreOtherTypesAndARefusedDropEndsAsIgnored) {
  QWidget window;
  auto* target = new QWidget(&window);
  target->setGeometry(0, 0, 50, 50);
  harness().show(window, {100, 100});
  DropTarget projects(*target, {Pasteboard::projectId});
  Recorded log;
  record(projects, log, false);
  QWidget source;
  SimulatedDragSession wrongType({{target, {1, 1}}});
  DragItem task{{{std::string(Pasteboard::task), QByteArray("x")}}, Qt::MoveAction};
  EXPECT_EQ(wrongType.run(source, task.mimeData(), {}, Qt::MoveAction), Qt::IgnoreAction);
  EXPECT_TRUE(log.entered.empty());

  DragItem project{{{std::string(Pasteboard::projectId), QByteArray("P")}}, Qt::MoveAction};
  SimulatedDragSession refused({{target, {1, 1}}});
  EXPECT_EQ(refused.run(source, project.mimeData(), {}, Qt::MoveAction), Qt::IgnoreAction);
  EXPECT_EQ(log.dropped.size(), 1u);
  EXPECT_EQ(Pasteboard::mimeFormat(Pasteboard::plainText), QStringLiteral("text/plain;charset=utf-8"));
}
