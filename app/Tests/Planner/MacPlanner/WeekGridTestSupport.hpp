#pragma once

// The week grid's views under test: Berlin, in British English, on Wednesday 11 June 2025 at 10:00
// (a date the test may move), on a test clock, over one scroll model; snapshots beside the program.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometryConstants.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna::Testing {

using Platform::UI::Testing::accessibleElement;
using Platform::UI::Testing::accessibleTree;
using Platform::UI::Testing::performAccessibleAction;
using Platform::UI::Testing::wheel;

class WeekGridTest : public ::testing::Test {
 protected:
  WeekGridTest() {
    loadEnglishStrings();
    Platform::UI::Animator::shared().setReducedMotion(false);
    auto values = previous_;
    values.set<Platform::DateKey>(Platform::DateGenerator([now = now_] { return *now; }));
    values.set<Platform::ContinuousClockKey>(clock);
    Platform::DependencyValues::setProcessDefault(values);
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/week-grid").toLocal8Bit());
    }
    *now_ = at(2025, 6, 11, 10);
  }
  ~WeekGridTest() override { Platform::DependencyValues::setProcessDefault(previous_); }

  static Platform::Calendar berlin() {
    return Platform::Calendar(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_GB"));
  }
  static Platform::Date at(int y, int mo, int d, int h = 0, int mi = 0) {
    Platform::DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    return *berlin().dateFrom(c);
  }
  void setNow(Platform::Date date) { *now_ = date; }

  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  Platform::Calendar calendar = berlin();
  Platform::Date baseDate = at(2025, 6, 9);  // a Monday: column 2 is today
  Platform::UI::ScrollModel scroll{nullptr, clock};

 private:
  Platform::DependencyValues previous_ = Platform::DependencyValues::processDefault();
  std::shared_ptr<Platform::Date> now_ = std::make_shared<Platform::Date>();
};

// What the grid's views stand on in the window: the design background of the appearance, so a
// snapshot of a view that draws no background of its own reads as it will on screen.
class Backdrop final : public QWidget {
 public:
  Backdrop(QWidget& child, ZelCore::Appearance appearance) {
    child.setParent(this);
    child.move(0, 0);
    resize(child.size());
    Theme::setAppearance(*this, appearance);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), DesignNSColor::background(Theme::appearanceOf(this)));
  }
};

// Mouse input as the window system sends it, at points in the widget.
inline void sendMouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers modifiers = {}) {
  QMouseEvent e(type, at, w.mapToGlobal(at), button, held, modifiers);
  QCoreApplication::sendEvent(&w, &e);
}
inline void press(QWidget& w, QPointF at, Qt::KeyboardModifiers m = {}) {
  sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, m);
}
inline void moveHeld(QWidget& w, QPointF at) { sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
inline void moveFree(QWidget& w, QPointF at) { sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
inline void release(QWidget& w, QPointF at) { sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

}  // namespace Vorna::Testing
