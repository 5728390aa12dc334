/*
 * Runs drags over a real widget and checks what the grid's drop delegate makes of them. The driver
 * moves the pointer, the delegate turns each movement into an action of the grid's store, and a
 * drop goes on to schedule a task in the database. Each test attaches the delegate before the drag
 * begins, then enters the column at 10:00 and from there drops, leaves or is refused. What is
 * being dragged is held twice, as the drag item's data and as the shared list of dragged tasks,
 * and the tests tell the two apart.
 */
#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/Planner/PlannerDayEvents/PlannerDayEventsDropDelegate.hpp"
#include "app/Sources/Planner/PlannerDayEvents/PlannerDayEventsFeature.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna {
namespace {

using F = PlannerDayEventsFeature;
using Platform::Date;
namespace UI = Platform::UI;

// Gives a wall-clock time on 2 March 2026 and needs the fixture's time zone to be set before it is
// called.
Date berlin(int hour, int minute) {
  Platform::DateComponents at;
  at.year = 2026;
  at.month = 3;
  at.day = 2;
  at.hour = hour;
  at.minute = minute;
  return *Platform::Calendar::current().dateFrom(at);
}

// A day column of Monday 2 March 2026 in Berlin, with the grid's drop delegate attached, over a
// task store holding two tasks.
struct PlannerDayEventsDropDelegateTest : Testing::TaskStoreFixture {
  UI::Testing::DragDriver driver;
  QWidget column;
  Platform::Shared<std::vector<std::string>> dragged{SharedKeys::draggedTasks};
  Platform::Shared<std::optional<TaskDropTarget>> dropTarget{SharedKeys::taskDropTarget};
  std::vector<UI::DragOutcome> outcomes;
  std::shared_ptr<NotificationManager> notifications = NotificationManagerProvider::testValue();

  PlannerDayEventsDropDelegateTest() {
    // Takes the defaults already in place and replaces only the notification manager, so the rest
    // of the fixture's dependencies stay. Stores copy these defaults when they are made, so this
    // must come first.
    auto values = Platform::DependencyValues::processDefault();
    values.set<NotificationManagerProvider>(notifications);
    Platform::DependencyValues::setProcessDefault(values);
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    // The grid's foot lies at 16 + 24 * 60 = 1456, so a height of 1500 holds the whole day.
    column.resize(200, 1500);
    column.show();
    for (const char* id : {"T1", "T2"}) seed(makeTask(id));
  }
  ~PlannerDayEventsDropDelegateTest() override {
    // A saved task's reminders are brought in step; no request may outlive the test.
    std::vector<std::string> ids;
    for (const auto& request : notifications->center()->pendingNotificationRequests()) ids.push_back(request.identifier);
    notifications->center()->removePendingNotificationRequests(ids);
    // The loop is emptied while the Berlin zone still holds, so work left over from a test does
    // not run under another one.
    loop.runUntilIdle();
    Platform::TimeZone::setProcessDefault(std::nullopt);
  }

  Platform::TestStore<F> store() {
    return Platform::TestStore<F>(loop, clock, F::State(berlin(12, 0), 30), [](Platform::DependencyValues& deps) {
      deps = Platform::DependencyValues::processDefault();
    });
  }

  // Starts a drag whose data names T1, whatever the shared list of dragged tasks holds. How the
  // drag ended is added to `outcomes`.
  void beginTaskDrag() {
    UI::DragItem item;
    item.representations = {{std::string(UI::Pasteboard::taskId), QByteArray("T1")}};
    UI::beginDrag({.source = &column, .item = std::move(item)},
                  [this](const UI::DragOutcome& outcome) { outcomes.push_back(outcome); });
    Testing::harness().flush();
    ASSERT_TRUE(driver.active());
  }

  // The expectation for a pointer at a new place: the location and the shared drop target change
  // together. The caller states the time, so the test does not borrow the grid's own arithmetic.
  static auto over(Point at, Date time) {
    return [at, time](F::State& s) {
      s.dragOverLocation = at;
      s.taskDropTarget.set(TaskDropTarget{TaskDropTarget::Planner{time}});
    };
  }

  // The pointer comes in over the column at 10:00: the entry, then its first movement.
  void enterAtTen(Platform::TestStore<F>& store) {
    // 616 is 16 + 10 * 60, hence 10:00. The first movement repeats the point of the entry and so
    // changes nothing.
    driver.moveTo(column, QPointF(50, 616));
    store.receiveFromView(F::DragEntered{Point{50, 616}}, over(Point{50, 616}, berlin(10, 0)));
    store.receiveFromView(F::DragUpdated{Point{50, 616}});
  }
};

TEST_F(PlannerDayEventsDropDelegateTest, TheFirstDraggedTaskTakesTheQuarterHourWhereItIsDropped) {
  dragged.set({"T1", "T2"});
  auto store = this->store();
  const PlannerDayEventsDropDelegate delegate(store.store());
  delegate.attach(column);

  beginTaskDrag();
  enterAtTen(store);
  // 578 lies 562 points into the grid, about 09:22, and the nearest quarter hour is 09:15.
  driver.moveTo(column, QPointF(60, 578));
  store.receiveFromView(F::DragUpdated{Point{60, 578}}, over(Point{60, 578}, berlin(9, 15)));
  driver.drop();
  // The drop clears the location but not the shared target; that goes with the DragExited that
  // follows even a completed drop.
  store.receiveFromView(F::PerformDrop{"T1", Point{60, 578}}, [](F::State& s) {
    s.dropLocation = Point{60, 578};
    s.dragOverLocation.reset();
  });
  store.receiveFromView(F::DragExited{}, [](F::State& s) { s.taskDropTarget.set(std::nullopt); });
  loop.runUntilIdle();
  // The scheduling saves the task and clears the drag; the next action sees both.
  const auto tasks = Platform::Shared(SharedKeys::allTasks).value();
  // This action changes nothing itself, so the expectation lists just what the scheduling wrote to
  // shared state.
  store.send(F::NewTaskButtonTapped{}, [&](F::State& s) {
    s.draggedTasks.set({});
    s.allTasks.set(tasks);
  });

  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_TRUE(outcomes[0].local);
  const auto first = await(db->fetchTask("T1"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->startDate, berlin(9, 15));
  // The task had no dates before, and the drop gives it one hour from the start.
  EXPECT_EQ(first->endDate, berlin(10, 15));
  EXPECT_TRUE(first->startDateIncludesTime);
  EXPECT_FALSE(await(db->fetchTask("T2"))->startDate) << "only the first dragged task moves";
}

TEST_F(PlannerDayEventsDropDelegateTest, ADragThatLeavesTakesItsTimeAlong) {
  dragged.set({"T1"});
  auto store = this->store();
  // The delegate is a temporary and is gone after this statement, yet the column keeps reporting
  // drags, so what attach sets up must not depend on that object.
  PlannerDayEventsDropDelegate(store.store()).attach(column);
  beginTaskDrag();
  enterAtTen(store);
  driver.leave();
  store.receiveFromView(F::DragExited{}, [](F::State& s) {
    s.dragOverLocation.reset();
    s.taskDropTarget.set(std::nullopt);
  });
  driver.cancel();
  EXPECT_FALSE(await(db->fetchTask("T1"))->startDate);
}

// The shared list of dragged tasks stays empty here although the drag's data names T1. The column
// still shows a time while the pointer is over it, but the drop brings no PerformDrop, only the
// exit, and nothing is scheduled.
TEST_F(PlannerDayEventsDropDelegateTest, ADropWithNoTaskOfThisProgramIsRefused) {
  auto store = this->store();
  PlannerDayEventsDropDelegate(store.store()).attach(column);
  beginTaskDrag();
  enterAtTen(store);
  driver.drop();
  store.receiveFromView(F::DragExited{}, [](F::State& s) {
    s.dragOverLocation.reset();
    s.taskDropTarget.set(std::nullopt);
  });
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_FALSE(outcomes[0].local);
  EXPECT_FALSE(await(db->fetchTask("T1"))->startDate);
}

}  // namespace
}  // namespace Vorna
