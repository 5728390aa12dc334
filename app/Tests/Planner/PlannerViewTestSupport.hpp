#pragma once

// The planner page under test: Berlin time in English with "now" on Wednesday 12 March 2025,
// 15:30, a recording analytics tracker and calendar control, pages on stores of the real feature
// or of one that also records each action's case, sample calendars, and the looks of snapshots.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "app/Sources/Planner/PlannerView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/PlannerTestCoordinators.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Feature/Store.hpp"

namespace Vorna::Testing {

// The planner's feature, noting the case of every action it is sent.
struct RecordingPlanner {
  using State = PlannerFeature::State;
  using Action = PlannerFeature::Action;
  using Effect = PlannerFeature::Effect;
  static inline std::vector<std::string>* log = nullptr;
  static auto children() { return PlannerFeature::children(); }
  Effect reduce(State& state, const Action& action) const {
    if (log != nullptr) {
      std::visit([](const auto& c) { log->emplace_back(Platform::caseName<std::decay_t<decltype(c)>>()); }, action);
    }
    return PlannerFeature{}.reduce(state, action);
  }
};

struct QuietTracker final : AppTracker {
  void trackEvent(Event, const Properties&) const override {}
  void trackScreen(View) const override {}
};

struct NoAccessCalendarControl final : AppleCalendarControl {
  NoAccessCalendarControl() : AppleCalendarControl(false) {}
  Platform::Async<bool> requestAccess() const override { co_return false; }
};

// The looks and text scales the page's snapshots are taken in.
struct PlannerShot {
  double scale;
  ZelCore::Appearance appearance;
  const char* suffix;
};
inline const std::vector<PlannerShot> shots = {{1.0, ZelCore::Appearance::light, "light-1.0"},
                                        {1.0, ZelCore::Appearance::dark, "dark-1.0"},
                                        {1.4, ZelCore::Appearance::light, "light-1.4"}};

struct PlannerViewTest : Platform::FeatureTest {
  Platform::Date now = berlinTime(2025, 3, 12, 15, 30);

  PlannerViewTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    loadEnglishStrings();
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    values.set<AppTrackerKey>(std::make_shared<QuietTracker>());
    values.set<AppleCalendarControlKey>(std::make_shared<NoAccessCalendarControl>());
    Platform::DependencyValues::setProcessDefault(values);
    Platform::Shared(SharedKeys::selectedDate).set(now);
  }
  ~PlannerViewTest() override {
    settle();
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }

  static PlannerView::Store page() {
    return Platform::makeStore<PlannerFeature>(PlannerFeature::State(std::nullopt, 60));
  }
  static PlannerView::Store recordingPage() {
    return Platform::makeStore<RecordingPlanner>(PlannerFeature::State(std::nullopt, 60));
  }
  static PlannerView::Coordinators quiet() { return quietPlannerCoordinators(); }
  void settle() {
    loop.runUntilIdle();
    harness().settle();
    loop.runUntilIdle();
  }
  // `visible` shown calendars, then `hidden` hidden ones, in that order.
  static void setCalendars(int visible, int hidden) {
    static const std::vector<std::string> colours = {"3366FF", "FF3B30", "34C759", "FF9500", "AF52DE", "8E8E93"};
    Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
    for (int i = 0; i < visible + hidden; ++i) {
      ZelCore::UserCalendar calendar(ZelCore::AccessRole::owner, colours[static_cast<std::size_t>(i) % colours.size()],
                                     "cal" + std::to_string(i), "Calendar " + std::to_string(i + 1),
                                     ZelCore::CalendarSource::appleCalendar());
      calendar.isVisible = i < visible;
      calendars.append(calendar);
    }
    Platform::Shared(SharedKeys::allCalendars).set(calendars);
  }
  static void writeSnapshots() {
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); set == nullptr || *set == '\0') {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/planner").toLocal8Bit());
    }
  }

  // A window holding one planner page at a size.
  struct Stage {
    QWidget window;
    PlannerView* planner = nullptr;
    // Without an appearance the window follows the desktop's scheme.
    Stage(PlannerView::Store store, QSize size, std::optional<ZelCore::Appearance> appearance = ZelCore::Appearance::light) {
      if (appearance) Theme::setAppearance(window, *appearance);
      auto* layout = new QVBoxLayout(&window);  // owned by the window
      layout->setContentsMargins(0, 0, 0, 0);
      planner = new PlannerView(std::move(store), quiet(), &window);  // owned by the window
      layout->addWidget(planner);
      harness().show(window, size);
    }
  };
};

}  // namespace Vorna::Testing
