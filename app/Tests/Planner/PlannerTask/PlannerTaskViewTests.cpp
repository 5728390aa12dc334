/*
 * Checks how the planner's task box looks and how mouse input on it becomes feature actions. The
 * first two tests call the PlannerTaskLook functions directly for geometry, opacity and colour.
 * The fixture's tests put a PlannerTaskView into a 200-point column, send it synthetic mouse
 * events, and take the resulting actions from the test store in order. Actions started by the view
 * are taken with receiveFromView, those from effects with receive. The final test renders four
 * states side by side in light and dark.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/TaskCheckboxButtonView.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/PlannerTask/PlannerTaskLook.hpp"
#include "app/Sources/Planner/PlannerTask/PlannerTaskView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/CursorStack.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna {
namespace {

using F = PlannerTaskFeature;
using Look = PlannerTaskLook;
using ZelCore::Appearance;

// A one-hour task at 01:00 in a 200-point day column: the block is 192 × 60, centred at (98, 106).
F::State block(std::string title = "Draft the agenda") {
  F::State state;
  state.id = "T1";
  state.task.id = "T1";
  state.task.title = std::move(title);
  // An hour after the epoch reads as 01:00 only in UTC, which is why the fixture sets that zone.
  state.task.startDate = Platform::Date::fromTimeIntervalSince1970(3600);  // 01:00 UTC
  state.color = "#3478F6";
  state.lightModeTextColor = "#1C3F73";
  state.darkModeTextColor = "#D6E6FF";
  state.hourHeight = 60;
  state.taskHeight = 60;
  state.frameWidth = 192;
  // Half the height plus one hour less 5 gives 30 + 60 - 5 = 85. Drawing adds 21, hence the centre
  // at 106.
  state.yPosition = 85;
  state.timeYPosition = 85;
  return state;
}

// The expected centres fit the middle of the lane, less 2, plus 4 for each lane to its left. The
// second of two lanes in 200 points has its middle at 150, so its centre is 150 - 2 + 4 = 152.
TEST(PlannerTaskLook, LanesCentresAndThePreview) {
  struct Lane {
    double dayWidth;
    std::int64_t lanes, lane;
    double centre;
  };
  for (const Lane& l : {Lane{200, 1, 0, 98}, Lane{200, 2, 0, 48}, Lane{200, 2, 1, 152}, Lane{300, 3, 2, 256}}) {
    EXPECT_EQ(Look::blockCentreX(l.dayWidth, l.lanes, l.lane), l.centre) << l.lanes << " lanes, lane " << l.lane;
  }
  F::State state = block();
  // The top is 85 + 21 - 30 = 76, and the left edge is 98 - 96 = 2.
  EXPECT_EQ(Look::blockRect(state, 200), QRectF(2, 76, 192, 60));
  EXPECT_FALSE(Look::previewRect(state, 180));
  state.isDragging = true;
  state.timeYPosition = 130;
  // The preview follows the time position, not the box: 130 + 21 - 30 = 121, while yPosition is
  // still 85.
  EXPECT_EQ(Look::previewRect(state, 180), QRectF(0, 121, 172, 60)) << "(Wg - 8) wide from the left edge";
  EXPECT_EQ(Look::blockOpacity(state), 0.5);
}

TEST(PlannerTaskLook, ColoursFollowSelectionHoverAndAppearance) {
  // Declared first so that it outlives the shared handle below.
  const Platform::SharedTesting::TemporaryHome home;
  Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
  const F::State state = block();
  // Hover doubles the fill of an unselected block but makes no difference to a selected one.
  EXPECT_EQ(Look::fillOpacity(false, false), 0.2);
  EXPECT_EQ(Look::fillOpacity(false, true), 0.4);
  EXPECT_EQ(Look::fillOpacity(true, false), 0.8);
  EXPECT_EQ(Look::fillOpacity(true, true), 0.8);
  EXPECT_FALSE(Look::isSelected(state));
  EXPECT_EQ(Look::textColor(state, Appearance::light), ZelCore::Color::fromHex("#1C3F73"));
  EXPECT_EQ(Look::textColor(state, Appearance::dark), ZelCore::Color::fromHex("#D6E6FF"));
  selectedTask.set("T2");
  EXPECT_FALSE(Look::isSelected(state));
  selectedTask.set("T1");
  EXPECT_TRUE(Look::isSelected(state));
  // Selection overrides the block's own light-mode text colour with white.
  EXPECT_EQ(Look::textColor(state, Appearance::light), (ZelCore::Color{1, 1, 1, 1}));
}

struct PlannerTaskViewTest : Platform::FeatureTest {
  QWidget column;

  PlannerTaskViewTest() { Platform::TimeZone::setProcessDefault(Platform::TimeZone::utc()); }
  ~PlannerTaskViewTest() override { Platform::TimeZone::setProcessDefault(std::nullopt); }

  // The fetch finds no task, so drops and resizes here end without a TaskSaved or a bottom-edge
  // placement to receive. Completing succeeds, so ToggleDoneValue does follow.
  Platform::TestStore<F> store(F::State state = block()) {
    return testStore<F>(std::move(state), [](Platform::DependencyValues& deps) {
      auto client = TaskDatabaseClient::testValue();
      client.fetchTask = [](std::string) -> Platform::Async<std::optional<ZelCore::TaskDo>> { co_return std::nullopt; };
      client.completeTask = [](std::string) -> Platform::Async<void> { co_return; };
      deps.set<TaskDatabaseKey>(client);
    });
  }

  // The column owns the view as its Qt parent, so the returned reference is valid until the view
  // is deleted or the column goes.
  PlannerTaskView& show(Platform::TestStore<F>& s, bool allowsSelection = true) {
    column.resize(200, 300);
    auto* view = new PlannerTaskView({.store = s.store(), .dayFrameWidth = 200, .allowsPlannerItemSelection = allowsSelection},
                                     &column);
    // The view fills the column from its origin, so positions passed to mouse() are also column
    // coordinates.
    view->setGeometry(0, 0, 200, 300);
    column.show();
    Testing::harness().flush();
    return *view;
  }

  static void mouse(QWidget& view, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    // Qt separates the button that caused an event from those held during it. A move has no
    // causing button, and a release names the left button while held no longer contains it.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  }
  // A press at `from`, the pointer held through `moves`, and a release at the last one.
  static void gesture(QWidget& view, QPointF from, const std::vector<QPointF>& moves) {
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (const QPointF& at : moves) mouse(view, QEvent::MouseMove, at, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, moves.empty() ? from : moves.back(), Qt::NoButton);
  }
};

// The pointer moves by (6, 6), about 8.5 points, which stays under the drag threshold. With
// selection off, neither the tap nor the checkbox click may produce an action, so the next one
// taken is the drag's.
TEST_F(PlannerTaskViewTest, ATapSelectsAndTheBoxCompletesOnlyWhenItemsCanBeSelected) {
  for (const bool allows : {true, false}) {
    SCOPED_TRACE(allows ? "selection allowed" : "selection not allowed");
    auto s = store();
    PlannerTaskView& view = show(s, allows);
    // A movement shorter than ten points is still a tap.
    gesture(view, QPointF(98, 106), {QPointF(104, 112)});
    Platform::UI::Testing::click(*view.checkbox());
    if (allows) {
      s.receiveFromView(F::TaskTapped{}, [](F::State& st) { st.selectedTask.set("T1"); });
      s.receiveFromView(F::DoneButtonTapped{});
      s.receive(F::ToggleDoneValue{}, [](F::State& st) { st.task.done = true; });
    } else {
      // Moving still works.
      gesture(view, QPointF(98, 106), {QPointF(98, 106 + 15)});
      s.receiveFromView(F::OnDrag{"T1"}, [](F::State& st) { st.isDragging = true; });
      s.receiveFromView(F::UpdatePosition{0, 15}, [](F::State& st) {
        st.yPositionBeforeDrag = 85.0F;
        st.xPositionBeforeDrag = 0.0F;
        st.yPosition = 100;
        st.dateOffset = 1;
        st.dayOffset = 0;
        // Fifteen points are one quarter, so the landing time is 01:15: 30 + (1 + 1 + 75) - 10 =
        // 97.
        st.timeYPosition = 30 + (1 + 1 + 60 * 1.25) - 10;
      });
      s.receiveFromView(F::PerformDrop{}, [](F::State& st) {
        st.isDragging = false;
        st.yPositionBeforeDrag.reset();
        st.xPositionBeforeDrag.reset();
        st.yPosition = st.timeYPosition;
        st.xPosition = st.timeXPosition;
      });
    }
    // Deleting the view also removes it from the column, so the next pass starts with an empty
    // one.
    delete &view;
  }
}

// The first move is only 4 points and sends nothing. The second crosses the threshold and reports
// the whole distance from the press, (22, 40), not the step from the move before.
TEST_F(PlannerTaskViewTest, DraggingTheBlockMovesItAndAStripResizesIt) {
  auto s = store();
  PlannerTaskView& view = show(s);
  gesture(view, QPointF(98, 106), {QPointF(98, 110), QPointF(120, 146)});
  s.receiveFromView(F::OnDrag{"T1"}, [](F::State& st) { st.isDragging = true; });
  s.receiveFromView(F::UpdatePosition{22, 40}, [](F::State& st) {
    st.yPositionBeforeDrag = 85.0F;
    st.xPositionBeforeDrag = 0.0F;
    st.yPosition = 125;
    st.xPosition = 22;
    st.dateOffset = 2;
    st.dayOffset = 0;
    // Forty points are two whole quarters, so the box lands at 01:30: 30 + (1 + 1 + 90) - 10 =
    // 112.
    st.timeYPosition = 30 + (1 + 1 + 60 * 1.5) - 10;
  });
  s.receiveFromView(F::PerformDrop{}, [](F::State& st) {
    st.isDragging = false;
    st.yPositionBeforeDrag.reset();
    st.xPositionBeforeDrag.reset();
    st.yPosition = st.timeYPosition;
    st.xPosition = st.timeXPosition;  // a move under half a box lands on the same day
  });
  s.finish();
  const double top = view.blockRect().top();

  auto strip = store();
  PlannerTaskView& resized = show(strip);
  // The press is 3 points above the block's bottom edge at 136, which is inside the resize strip,
  // so the same kind of gesture now resizes.
  gesture(resized, QPointF(98, 133), {QPointF(98, 163)});
  strip.receiveFromView(F::OnBottomDrag{30}, [](F::State& st) {
    st.yPositionBeforeResize = 85;
    st.verticalSizeBeforeResize = 60;
    st.resizeEdge = F::ResizeEdge::bottom;
    // Thirty points are two quarters, or half an hour, which makes the height 60 + 30 = 90.
    st.hoursToAdd = 0.5F;
    st.taskHeight = 90;
  });
  strip.receiveFromView(F::PerformLengthUpdate{}, [](F::State& st) {
    st.yPositionBeforeResize.reset();
    st.verticalSizeBeforeResize.reset();
    st.resizeEdge.reset();
  });
  EXPECT_NE(top, 0);
}

// The block spans 76 to 136. A point at 77 is on the top strip, 106 is inside the block but off
// the strips, and 250 is outside it though still within the view, so hovering follows the block
// and not the widget.
TEST_F(PlannerTaskViewTest, TheResizeCursorShowsOverAStripOnly) {
  auto s = store();
  PlannerTaskView& view = show(s);
  mouse(view, QEvent::MouseMove, QPointF(98, 77), Qt::NoButton);
  EXPECT_TRUE(view.isHovering());
  EXPECT_EQ(Platform::UI::CursorStack::top(), Qt::SizeVerCursor);
  mouse(view, QEvent::MouseMove, QPointF(98, 106), Qt::NoButton);
  EXPECT_TRUE(view.isHovering());
  // Leaving the strip must take the resize cursor off the stack again, not cover it with another.
  EXPECT_EQ(Platform::UI::CursorStack::depth(), 0);
  mouse(view, QEvent::MouseMove, QPointF(98, 250), Qt::NoButton);
  EXPECT_FALSE(view.isHovering());
}

TEST_F(PlannerTaskViewTest, BlocksAtRestSelectedDraggedAndDoneInLightAndDark) {
  Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
  selectedTask.set("T2");
  QWidget row;
  row.resize(4 * 200, 300);
  // Held by pointer so that each TestStore keeps its address while the vector grows.
  std::vector<std::unique_ptr<Platform::TestStore<F>>> stores;
  std::vector<PlannerTaskView*> views;
  const auto add = [&](F::State state) {
    stores.push_back(std::make_unique<Platform::TestStore<F>>(loop, clock, std::move(state)));
    auto* view = new PlannerTaskView({.store = stores.back()->store(), .dayFrameWidth = 200}, &row);
    // The number of views so far gives the slot, so this has to run before the push.
    view->setGeometry(static_cast<int>(views.size()) * 200, 0, 200, 300);
    views.push_back(view);
  };
  add(block("Draft the agenda for Monday's review"));
  F::State selected = block("Call the printer");
  selected.id = selected.task.id = "T2";
  add(selected);
  F::State dragged = block("Move me");
  dragged.isDragging = true;
  // The two positions differ so that the picture shows both the dragged box and its landing
  // preview.
  dragged.yPosition = 110;
  dragged.timeYPosition = 150;
  add(dragged);
  F::State done = block("Send the minutes");
  done.task.done = true;
  done.taskHeight = 105;
  // The extra 45 points of height push the centre down by half, which leaves the top edge at 107.5
  // + 21 - 52.5 = 76.
  done.yPosition = 85 + 22.5;
  add(done);
  row.show();
  for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
    Theme::setAppearance(row, appearance);
    // The day column's own background, as a grid would paint it.
    QPalette palette = row.palette();
    palette.setColor(QPalette::Window, Theme::resolve(ZelCore::DesignColor::background(), appearance));
    row.setPalette(palette);
    row.setAutoFillBackground(true);
    // update() only schedules a repaint, so the harness is flushed before the picture is taken.
    for (auto* view : views) view->update();
    Testing::harness().flush();
    Testing::harness().snapshot(row, appearance == Appearance::light ? "PlannerTaskView-light" : "PlannerTaskView-dark");
  }
  // These checks run after the loop, so they see the views in dark, the appearance set last.
  EXPECT_EQ(views[1]->fillColor().alphaF(), 0.8F);
  EXPECT_EQ(views[1]->textColor(), QColor(Qt::white));
  EXPECT_NEAR(views[0]->fillColor().alphaF(), 0.2, 0.01);
  EXPECT_TRUE(views[2]->previewRect());
  EXPECT_TRUE(views[3]->checkbox()->isVisible());
}

}  // namespace
}  // namespace Vorna
