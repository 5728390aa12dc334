#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Tests/Planner/MacPlanner/WeekCanvasTestStage.hpp"
#include "bench/WeekGridSample.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/DragDrop.hpp"

namespace Vorna::Testing {
namespace {

// The canvas as the tests draw it, light and dark: the week of every box look (selected,
// highlighted, hovered, declined, awaiting, focus time, out of office, open and done tasks, 30
// and 45 minutes, untitled, overlaps, past midnight) with a draft box and the now line; a move
// preview; a creation; a drop preview; and the dense week of the bench.
struct CanvasSnapshots : CanvasStage {
  static constexpr double width = 7 * 220;
  static constexpr double height = 900;

  void stage(ZelCore::Appearance appearance, std::vector<CalendarEvent> items) {
    make(appearance, {}, width, height);
    canvas->setTimedEvents(std::move(items));
    scroll->setOrigin(QPointF(0, 32 + 7 * 60 - 10));
    settle();
  }
  void shoot(const std::string& name, ZelCore::Appearance appearance) {
    const std::string look = appearance == ZelCore::Appearance::dark ? "dark" : "light";
    const QString path = harness().snapshot(*window, "week-canvas-" + name + "-" + look);
    if (!path.isEmpty()) EXPECT_TRUE(QFile::exists(path));
  }
  QPointF documentPoint(int day, int hour, int minute) const {
    return canvas->toLocal(QPointF(day * 220 + 100, 32 + hour * 60 + minute));
  }
};

TEST_F(CanvasSnapshots, EveryBoxLookTheDraftAndTheNowLine) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    stage(appearance, VornaBench::everyBoxLook(cal, base));
    canvas->setSelectedEventIds({VornaBench::sampleId(1)});
    canvas->setHighlightedEventIds({VornaBench::sampleId(2)});
    hover(documentPoint(0, 11, 30));
    ZelCore::Event draft;
    draft.id = "draft";
    draft.startDate = at(4, 10);
    draft.endDate = at(4, 11, 30);
    Platform::Shared(SharedKeys::draftEvent).set(draft);
    settle();
    EXPECT_EQ(canvas->hoveredEventId(), VornaBench::sampleId(3));
    shoot("every-look", appearance);
    Platform::Shared(SharedKeys::draftEvent).set(std::nullopt);
    settle();
  }
}

TEST_F(CanvasSnapshots, MovePreviewCreationAndDropOverlays) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    stage(appearance, VornaBench::everyBoxLook(cal, base));
    press(documentPoint(0, 13, 30));
    moveHeld(documentPoint(4, 15, 40));
    ASSERT_TRUE(canvas->dragState());
    shoot("move-preview", appearance);
    release(documentPoint(4, 15, 40));

    press(documentPoint(5, 9, 0));
    moveHeld(documentPoint(5, 11, 20));
    ASSERT_TRUE(canvas->creationDragOverlay());
    shoot("creation", appearance);
    release(documentPoint(5, 11, 20));

    QMimeData data;
    data.setData(Platform::UI::Pasteboard::mimeFormat(Platform::UI::Pasteboard::plainText), "task-1");
    const QPoint at = documentPoint(6, 14, 10).toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    ASSERT_TRUE(canvas->externalDragOverlay());
    shoot("drop-preview", appearance);
    QDragLeaveEvent leave;
    QApplication::sendEvent(canvas, &leave);
  }
}

TEST_F(CanvasSnapshots, TheBenchWeek) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    stage(appearance, VornaBench::benchTimedWeek(cal, base));
    // The items past midnight give two pieces; in the crowded slots some stand behind a "+N".
    std::size_t behind = 0;
    for (const TimedEventOverflow& o : canvas->cachedOverflow()) behind += o.events.size();
    EXPECT_GT(canvas->cachedTimedFrames().size() + behind, 500u);
    shoot("bench-week", appearance);
  }
}

}  // namespace
}  // namespace Vorna::Testing
