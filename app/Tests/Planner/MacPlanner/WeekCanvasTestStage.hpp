/*
 * Provides the fixture that builds a canvas, plays input into it and turns its delegate calls into
 * readable lines. make() has to run before the other helpers, as point(), describe() and the
 * senders go through the canvas it creates. Input goes straight to the canvas as Qt events;
 * settle() then lets pending work finish, and advance() moves the virtual clock for what depends
 * on time.
 */
#pragma once

// A week canvas on a window of its own for the canvas's tests: Monday 9 June 2025 in Berlin is
// column 0 of a fourteen-day grid with the standard metrics (220, 32, 60, 1), four columns
// showing; "now" is Wednesday 11 June, 10:00:30; a delegate records each request as a line.

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/MacPlanner/MacPlannerTestSupport.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna::Testing {

// Writes each request as one line, so a test can compare a whole gesture with a list of strings.
// name and when must be set before a call that uses them, since an empty std::function throws;
// make() sets both. Lines pile up until a test clears them.
struct RecordingCanvasDelegate final : WeekCanvasViewDelegate {
  std::vector<std::string> calls;
  std::function<std::string(Platform::UUID)> name;
  std::function<std::string(Platform::Date)> when;

  void canvasDidSelect(Platform::UUID id, bool additive) override { add("select " + name(id) + (additive ? " +" : "")); }
  void canvasDidHighlight(Platform::UUID id, bool additive) override {
    add("highlight " + name(id) + (additive ? " +" : ""));
  }
  void canvasDidSelectDay(std::int64_t day, bool additive) override {
    add("day " + std::to_string(day) + (additive ? " +" : ""));
  }
  void canvasDidToggleTaskCompletion(Platform::UUID id) override { add("toggle " + name(id)); }
  void canvasDidMoveTimedItem(Platform::UUID id, Platform::Date s, Platform::Date e) override {
    add("move " + name(id) + " " + when(s) + " - " + when(e));
  }
  void canvasDidResizeTop(Platform::UUID id, Platform::Date s, Platform::Date e) override {
    add("top " + name(id) + " " + when(s) + " - " + when(e));
  }
  void canvasDidResizeBottom(Platform::UUID id, Platform::Date s, Platform::Date e) override {
    add("bottom " + name(id) + " " + when(s) + " - " + when(e));
  }
  void canvasDidConvertToAllDay(Platform::UUID id, std::int64_t day) override {
    add("allday " + name(id) + " " + std::to_string(day));
  }
  void canvasDidCreateTimedEvent(Platform::Date s, Platform::Date e) override { add("create " + when(s) + " - " + when(e)); }
  void canvasDidDropTask(std::optional<std::string> id, Platform::Date s, Platform::Date e) override {
    add("drop " + id.value_or("none") + " " + when(s) + " - " + when(e));
  }
  void copySelection() override { add("copy"); }
  void pasteSelection() override { add("paste"); }
  void deleteSelection() override { add("delete"); }
  void add(std::string line) { calls.push_back(std::move(line)); }
};

struct CanvasStage : Platform::FeatureTest {
  static constexpr int columns = 4;
  static constexpr double viewportHeight = 600;

  Platform::Calendar cal = calendarIn("Europe/Berlin");
  Platform::Date base = wallTime(cal, 2025, 6, 9);
  Platform::Date now = wallTime(cal, 2025, 6, 11, 10, 0, 30);

  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::gray); }
  };
  std::unique_ptr<Window> window;
  std::unique_ptr<Platform::UI::ScrollModel> scroll;
  WeekCanvasView* canvas = nullptr;
  std::shared_ptr<RecordingCanvasDelegate> delegate = std::make_shared<RecordingCanvasDelegate>();

  CanvasStage() {
    Platform::TimeZone::setProcessDefault(zone("Europe/Berlin"));
    auto values = Platform::DependencyValues::processDefault();
    // Reads now through this at each call, so a test that changes now moves the canvas's present
    // with it.
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~CanvasStage() override {
    // The window goes first because its canvas was given *scroll by reference. Left to the
    // members' own order, scroll would be destroyed before window, as it is declared after it.
    window.reset();
    scroll.reset();
    Platform::TimeZone::setProcessDefault(std::nullopt);
  }

  void make(ZelCore::Appearance appearance = ZelCore::Appearance::light, CalendarGeometryConstants constants = {},
            double width = columns * 220, double height = viewportHeight) {
    window.reset();
    window = std::make_unique<Window>();
    Theme::setAppearance(*window, appearance);
    if (!scroll) scroll = std::make_unique<Platform::UI::ScrollModel>();
    // The scroll model is kept from one make() to the next, so the origin a previous canvas left
    // has to be put back.
    scroll->setOrigin(QPointF(0, 0));
    canvas = new WeekCanvasView({.calendar = cal,
                                 .timeZone = cal.timeZone(),
                                 .locale = Platform::Locale("en_US"),
                                 .baseDate = base,
                                 .constants = constants,
                                 .totalDays = 14},
                                *scroll, window.get());
    canvas->setGeometry(0, 0, static_cast<int>(width), static_cast<int>(height));
    canvas->setInteractionDelegate(delegate);
    // Looks the title up in whatever canvas is current, so the line names the item by its title;
    // an id that is not among its events comes out as the UUID.
    delegate->name = [this](Platform::UUID id) {
      for (const auto& e : canvas->timedEvents()) {
        if (e.id == id) return e.title;
      }
      return id.uuidString();
    };
    delegate->when = [this](Platform::Date d) { return describe(d); };
    harness().show(*window, QSize(static_cast<int>(width), static_cast<int>(height)));
  }
  // "d2 10:15": the column and the wall time of a date.
  std::string describe(Platform::Date d) const {
    const Platform::DateFormatter f("HH:mm", Platform::Locale("en_US_POSIX"), cal.timeZone());
    // The column is that of the date itself, so an end at midnight shows as the next day, such as
    // d2 00:00 for the end of column 1.
    return "d" + std::to_string(canvas->dayIndexOf(d)) + " " + f.string(d);
  }
  Platform::Date at(int day, int hour, int minute = 0) const {
    return wallTime(cal, 2025, 6, 9 + day, hour, minute);
  }
  // The point in the canvas (viewport) of a column and a wall time.
  QPointF point(int day, int hour, int minute = 0, double x = 100) const {
    // The numbers are those of the standard metrics: column 1 at 9:30 is document point (320,
    // 602), and toLocal takes off the scroll. A canvas made with other constants needs its points
    // written out.
    return canvas->toLocal(QPointF(day * 220 + x, 32 + hour * 60 + minute));
  }
  CalendarEvent item(int id, std::string title, int day, int h0, int m0, int h1, int m1) const {
    return timed(id, std::move(title), at(day, h0, m0), at(day, h1, m1));
  }

  void send(QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = {}) {
    // buttons is the state after the event, as Qt has it: left while held, none on release. Sent
    // directly, the event arrives even for a point outside the canvas.
    QMouseEvent e(type, local, canvas->mapTo(window.get(), local), canvas->mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(canvas, &e);
  }
  void press(QPointF p, Qt::KeyboardModifiers m = {}) {
    send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, m);
  }
  void doubleClick(QPointF p, Qt::KeyboardModifiers m = {}) {
    // Qt's own sequence: a full click comes before the double-click event, so the canvas hears two
    // presses.
    press(p, m);
    release(p);
    send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, m);
    release(p);
  }
  void moveHeld(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
  void hover(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  void release(QPointF p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
  void drag(QPointF from, QPointF to, Qt::KeyboardModifiers m = {}) {
    press(from, m);
    // The halfway point gives a drag a move in between, as a real one has. The modifiers go with
    // the press alone; moves and release carry none.
    moveHeld(from + (to - from) * 0.5);
    moveHeld(to);
    release(to);
  }
  void settle() {
    loop.runUntilIdle();
    harness().settle();
  }
  void advance(std::chrono::milliseconds d) {
    loop.advance(*clock, d);
    harness().flush();
  }
};

}  // namespace Vorna::Testing
