/*
 * Builds a live month grid on a test clock, so a test can change the store or the time and then
 * read what the grid shows. The constructor sets process-wide state (strings, time zone, date
 * source, calendars, selected day) before a controller exists. A test may then add events, calls
 * make() for the window and grid, acts, and calls advance() or settle() before reading. The date
 * source reads `now` while timers follow the fixture's clock, so a test that crosses midnight has
 * to move both.
 */
#pragma once

// The month grid under test: Europe/Berlin, US English, on Wednesday 12 March 2025 at 10:00, on the
// fixture's test clock and loop, in an offscreen window of 1,000 × 730 points (a 700-point
// viewport: rows of 135 points), with a delegate that records what the grid tells it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCollectionViewLayout.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCell.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthTestSupport.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::MonthTesting {

using namespace std::chrono_literals;
using Platform::Date;
using Platform::UI::IndexPath;

// Calls are kept in order of arrival, so a test can check how often the grid reported something as
// well as what. The flag passed to fetchMonth is dropped.
struct RecordingDelegate final : MonthViewControllerDelegate {
  std::vector<Date> fetches;
  std::vector<Platform::DateInterval> months;
  std::vector<std::string> logs;
  void fetchMonth(Date date, bool) override { fetches.push_back(date); }
  void visibleMonthDidChange(MonthViewController&, const Platform::DateInterval& month) override {
    months.push_back(month);
  }
  void logDebug(const std::string& message) override { logs.push_back(message); }
};

struct MonthGridStage : Platform::FeatureTest {
  static constexpr int width = 1000;
  static constexpr int viewport = 700;
  Platform::Calendar cal = calendarIn("Europe/Berlin");
  // The date generator holds its own reference: writing through this pointer changes the date it
  // returns, and the value outlives the fixture.
  std::shared_ptr<Date> now = std::make_shared<Date>(wallTime(cal, 2025, 3, 12, 10));
  std::unique_ptr<QWidget> window;
  // Owned by the window as its Qt parent, so it dies with it; a test that deletes it first also
  // clears the pointer.
  MonthViewController* grid = nullptr;
  std::shared_ptr<RecordingDelegate> recorder = std::make_shared<RecordingDelegate>();

  MonthGridStage() {
    Vorna::loadEnglishStrings();
    Platform::UI::Animator::shared().setReducedMotion(false);
    Platform::TimeZone::setProcessDefault(cal.timeZone());
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator([n = now] { return *n; }));
    Platform::DependencyValues::setProcessDefault(values);
    Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
    // The id matches the calendar that event() assigns, so the test events belong to a calendar in
    // the store.
    calendars.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "3366FF", "personal", "Personal",
                                           ZelCore::CalendarSource::appleCalendar()));
    Platform::Shared(SharedKeys::allCalendars).set(calendars);
    Platform::Shared(SharedKeys::selectedDate).set(wallTime(cal, 2025, 3, 12));
    // A variable that is set and not empty wins; otherwise the path lies beside the test program.
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/month-grid").toLocal8Bit());
    }
  }
  ~MonthGridStage() override {
    // The window goes first and takes the grid with it, while the Berlin default zone is still in
    // force.
    window.reset();
    Platform::TimeZone::setProcessDefault(std::nullopt);
  }

  // The grid in its window, positioned on March and synchronised once.
  void make(ZelCore::Appearance appearance = ZelCore::Appearance::light, int height = viewport) {
    // A window from an earlier call is destroyed here together with its grid, so a test that wants
    // to keep both must move the window out first.
    window = std::make_unique<QWidget>();
    Theme::setAppearance(*window, appearance);
    grid = new MonthViewController(cal, cal.timeZone(), Platform::Locale("en_US"), window.get());
    grid->delegate = recorder;
    // The 30 extra points lie outside the viewport: 700 asks for a grid 730 points high.
    grid->setGeometry(0, 0, width, height + 30);
    Vorna::Testing::harness().show(*window, QSize(width, height + 30));
    settle();
  }
  void advance(std::chrono::milliseconds d) {
    loop.advance(*clock, d);
    Vorna::Testing::harness().flush();
    loop.advance(*clock, 0ms);
  }
  // Long enough for every debounce, the store synchronisation and its apply.
  void settle() {
    for (int i = 0; i < 4; ++i) advance(100ms);
    // The build runs on the pool: wait for its apply to reach the main actor.
    for (int i = 0; i < 200 && grid->storeSyncRuns() > 0 && grid->activeBufferWindow() == std::nullopt; ++i) {
      // Real time passes here while the test clock stands still, so waiting for the pool brings no
      // later timer forward. The 200 tries bound the wait.
      std::this_thread::yield();
      advance(0ms);
    }
    advance(0ms);
  }
  double stride() const { return grid->sectionStride(); }
  Date day(int month, int d, int hour = 0, int minute = 0) const { return wallTime(cal, 2025, month, d, hour, minute); }
  ZelCore::Event timedEvent(std::string id, Date start, double hours = 1) const {
    // The id doubles as the title, and the length is elapsed time: 1.5 hours adds 5,400 seconds.
    return event(id, id, start, start.addingTimeInterval(hours * 3600));
  }
  void setEvents(std::vector<ZelCore::Event> events) const {
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>(std::move(events)));
  }
  // The top row's week start, as "MM-DD".
  std::string topWeek() const {
    const auto top = grid->topSection();
    return top ? stamp(cal, grid->sections().weekStart(*top)).substr(0, 5) : "none";
  }
};

}  // namespace Vorna::MonthTesting
