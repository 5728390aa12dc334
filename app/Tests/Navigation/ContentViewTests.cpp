/*
 * Shows the real main window over faked dependencies and checks which layout it holds, what it
 * reports to the store and how it answers outside changes. The window tests build a ShellFixture,
 * put a window on its store, show it at 1000 by 600 and settle the queues before reading results
 * that arrive later. Input goes in as shared key writes, notifications, scene phases, store
 * actions, clicks and key presses. Results are read back from the widgets, the fakes' call log,
 * the shared keys and the store's state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/Sources/Components/WarningView.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/MainWindow/MainWindow.hpp"
#include "app/Sources/Navigation/ContentView.hpp"
#include "app/Sources/Navigation/DetailColumn.hpp"
#include "app/Sources/Navigation/MainLayoutView.hpp"
#include "app/Sources/Navigation/OpenSettingsKey.hpp"
#include "app/Sources/Navigation/SearchOverlay.hpp"
#include "app/Sources/Onboarding/OnboardingView.hpp"
#include "app/Sources/Search/SearchBarView.hpp"
#include "app/Sources/Settings/SettingsWindow.hpp"
#include "app/Sources/VornaMacOSApp.hpp"
#include "app/Tests/Navigation/ShellFakes.hpp"
#include "app/Tests/Onboarding/ViewHarness.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/Undo/UndoManager.hpp"

using Vorna::AppFeature;
using Vorna::ContentView;
using Vorna::MainLayoutView;
using Vorna::MainWindow;
using Vorna::Testing::harness;
using Calls = std::vector<std::string>;
namespace SharedKeys = Vorna::SharedKeys;

namespace {

// Member order matters here. Members are built from top to bottom, so the temporary home, the loop
// and the fakes exist when the scope installs them, and the scope is in place before the store is
// made. Destruction runs the other way, so the store goes first.
struct ShellFixture {
  ShellFixture() { Vorna::loadEnglishStrings(); }
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  Vorna::Testing::ShellFakes fakes;
  int settingsOpened = 0;
  // The lambda runs at once and its result opens the scope. It starts from the test-mode values
  // and lays the fakes over them, and the settings entry only counts its calls in settingsOpened.
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    fakes.install(values);
    values.set<Vorna::OpenSettingsKey>([this] { ++settingsOpened; });
    return values;
  }()};
  Platform::Store<AppFeature> store = Platform::makeStore<AppFeature>(AppFeature::State{});

  // Work drained from the platform loop can queue work for the widgets, and the other way round,
  // so the two are drained in turn. Three rounds are a fixed bound: a longer chain of hand-overs
  // would need more.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
  static ZelCore::TaskDo task(std::string id) {
    ZelCore::TaskDo::Fields fields;
    fields.id = std::move(id);
    fields.projectID = fields.sectionID = "inbox";
    return ZelCore::TaskDo(std::move(fields));
  }
};

}  // namespace

TEST(ContentView, onboardingUntilFinishedThenTheWorkingLayout) {
  ShellFixture f;
  MainWindow window(f.store);
  harness().show(window, {1000, 600});
  f.settle();
  ContentView& content = window.contentView();
  EXPECT_EQ(content.branch(), ContentView::Branch::onboarding);
  EXPECT_NE(dynamic_cast<Vorna::OnboardingView*>(content.gatedContent()), nullptr);
  EXPECT_NE(content.warningOverlay(), nullptr);
  const Calls calls = f.fakes.log->take();
  // The log may hold other launch calls too, so the test counts this entry instead of comparing
  // the whole list.
  EXPECT_GE(std::count(calls.begin(), calls.end(), "runOnAppOpen at 780000000"), 1);  // the appearance

  // Writing the shared key stands in for walking through onboarding; the window is already shown
  // and must change its branch by itself.
  Platform::Shared(SharedKeys::finishedOnboarding).set(true);
  f.settle();
  EXPECT_EQ(content.branch(), ContentView::Branch::working);
  auto* layout = dynamic_cast<MainLayoutView*>(content.gatedContent());
  ASSERT_NE(layout, nullptr);
  // Frames are measured only after the transition's time has passed, as they could still be moving
  // before that.
  harness().advance(std::chrono::milliseconds(1000));  // the branch's transition ends
  f.settle();
  EXPECT_EQ(layout->sidebarFrame().width(), MainLayoutView::sidebarWidth);
  EXPECT_EQ(layout->detailColumnFrame().width(), 900);
  // The detail place holds the Today column across its whole width: the task pane and the planner
  // share it.
  auto* column = layout->detailContent().current<Vorna::DetailColumn>();
  ASSERT_NE(column, nullptr);
  EXPECT_TRUE(column->isVisible());
  EXPECT_EQ(column->width(), 900);
  window.resize(1000, 600);
  EXPECT_GE(layout->detailColumnFrame().width(), MainLayoutView::detailColumnMinimumWidth);
  // The window is hidden and the queues drained while the store and the fakes are still alive, so
  // the effects of hiding run inside the test.
  window.hide();
  f.settle();
}

TEST(ContentView, anActivationReportsThePhaseThenAppears) {
  ShellFixture f;
  MainWindow window(f.store);
  harness().show(window, {1000, 600});
  f.settle();
  // Drops the calls made at launch, so that the next comparisons can be exact.
  f.fakes.log->take();
  window.contentView().handleScenePhase(Vorna::ScenePhase::inactive);
  f.settle();
  // The number after the # is the state's modeSequence, read once the change has settled, so the
  // logged call must carry the latest sequence.
  EXPECT_EQ(f.fakes.log->take(), Calls{"setMaintenanceActivityMode hiddenOrClosed #" +
                                       std::to_string(f.store.state().modeSequence)});
  window.contentView().handleScenePhase(Vorna::ScenePhase::active);
  f.settle();
  Calls calls = f.fakes.log->take();
  std::sort(calls.begin(), calls.end());  // the two effects run side by side
  // The expected list is written in sorted order to match the sorted calls; "Events" comes before
  // "TaskGraph".
  EXPECT_EQ(calls, (Calls{"refreshForegroundEvents", "refreshForegroundTaskGraph", "runOnAppOpen at 780000000",
                          "setMaintenanceActivityMode visibleActive #" + std::to_string(f.store.state().modeSequence)}));
  window.hide();
  f.settle();
  EXPECT_EQ(window.reportedVisibility(), false);
  EXPECT_FALSE(f.store.state().isMainWindowVisible);
}

TEST(ContentView, theSearchOverlayClosesOnAClickOrEscape) {
  ShellFixture f;
  // Set before the window is built, so the working layout is there from the start and the cast
  // below needs no branch change first.
  Platform::Shared(SharedKeys::finishedOnboarding).set(true);
  MainWindow window(f.store);
  harness().show(window, {1000, 600});
  auto* layout = dynamic_cast<MainLayoutView*>(window.contentView().gatedContent());
  ASSERT_NE(layout, nullptr);
  EXPECT_FALSE(layout->isSearchShown());
  Platform::Shared<bool> showSearchBar(SharedKeys::showSearchBar);
  showSearchBar.set(true);
  f.settle();
  EXPECT_TRUE(layout->isSearchShown());
  auto* bar = layout->searchOverlay()->bar().current<Vorna::SearchBarView>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->field().hasFocus());
  bar->field().setText("left over");
  harness().snapshot(window, "main-window-search");
  // The click lands on the overlay itself. Closing must also write false back to the shared key,
  // which is why both the key and the layout are checked.
  Platform::UI::Testing::click(*layout->searchOverlay());
  f.settle();
  EXPECT_FALSE(showSearchBar.value());
  EXPECT_FALSE(layout->isSearchShown());

  showSearchBar.set(true);
  f.settle();
  // Every opening makes a new bar, with an empty field.
  bar = layout->searchOverlay()->bar().current<Vorna::SearchBarView>();
  // The bar was fetched again because the earlier pointer belongs to the first opening, whose
  // field was given "left over".
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->field().text().isEmpty());
  QTest::keyClick(&window, Qt::Key_Escape);
  f.settle();
  EXPECT_FALSE(showSearchBar.value());
  window.hide();
  f.settle();
}

TEST(ContentView, undoAndRedoReloadTheSharedTasksOnlyOnTheWorkingLayout) {
  ShellFixture f;
  MainWindow window(f.store);
  harness().show(window, {1000, 600});
  f.settle();
  Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks(SharedKeys::allTasks);
  // The fakes hold no task, so this one exists only in the shared list. A reload shows itself by
  // emptying the list, and a count of 1 proves that none took place.
  allTasks.set(Platform::IdentifiedArray<ZelCore::TaskDo>{ShellFixture::task("stale")});
  auto& center = Platform::NotificationCenter::defaultCenter();
  center.post(std::string(Platform::UndoManager::didUndoChangeNotification));
  f.settle();
  EXPECT_EQ(allTasks.value().size(), 1u);  // onboarding: nothing to reload

  Platform::Shared(SharedKeys::finishedOnboarding).set(true);
  f.settle();
  center.post(std::string(Platform::UndoManager::didRedoChangeNotification));
  f.settle();
  EXPECT_TRUE(allTasks.value().empty());  // the store holds no task
  window.hide();
  f.settle();
}

TEST(ContentView, linksAreLetThroughOnceTheLocalDataIsLoaded) {
  ShellFixture f;
  Platform::Shared(SharedKeys::finishedOnboarding).set(true);
  MainWindow window(f.store);
  harness().show(window, {1000, 600});
  // The link is sent once, before the data is loaded. The page stays on today until
  // finishedSwiftDataSync turns true, and then moves to the planner without a second send, so the
  // waiting link must have been kept.
  f.store.send(AppFeature::OpenDeepLink{{Vorna::DeepLinkRoute::Planner{}}});
  f.settle();
  EXPECT_FALSE(f.store.state().linksReady);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedPage).value(), Vorna::Panel(Vorna::Panel::Kind::today));
  Platform::Shared(SharedKeys::finishedSwiftDataSync).set(true);
  f.settle();
  EXPECT_TRUE(f.store.state().linksReady);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedPage).value(), Vorna::Panel(Vorna::Panel::Kind::planner));
  window.hide();
  f.settle();
}

TEST(MainWindow, keysForSettingsAndItsOwnFullScreen) {
  ShellFixture f;
  MainWindow window(f.store);
  harness().show(window, {1000, 600});
  QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_EQ(f.settingsOpened, 1);
  window.showFullScreen();
  f.settle();
  EXPECT_TRUE(f.store.state().isAppInFullScreen);
  window.showNormal();
  f.settle();
  EXPECT_FALSE(f.store.state().isAppInFullScreen);

  // Another window's full screen is not the main window's.
  Vorna::SettingsWindow other;
  other.showFullScreen();
  f.settle();
  EXPECT_FALSE(f.store.state().isAppInFullScreen);
  other.hide();
  window.hide();
  f.settle();
}

TEST(VornaApp, oneSettingsWindowOfFixedSize) {
  ShellFixture f;
  Vorna::VornaApp app;
  app.openSettings();
  Vorna::SettingsWindow* first = app.settingsWindow();
  ASSERT_NE(first, nullptr);
  app.openSettings();
  // A second request must bring back the same window, so the pointers are compared and not just
  // the visibility.
  EXPECT_EQ(app.settingsWindow(), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->minimumSize(), QSize(800, 500));
  EXPECT_EQ(first->maximumSize(), QSize(800, 500));
  first->hide();
  f.settle();
}

TEST(MainWindow, snapshotsOfTheFirstWindowInLightAndDark) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string suffix = appearance == ZelCore::Appearance::light ? "light" : "dark";
    // A new fixture for each appearance gives each picture its own home folder and store.
    ShellFixture f;
    Platform::Shared(SharedKeys::finishedOnboarding).set(true);
    MainWindow window(f.store);
    // Set before the window is shown, so that its first drawing already uses this appearance.
    Vorna::Theme::setAppearance(window, appearance);
    harness().show(window, {1000, 600});
    f.settle();
    harness().snapshot(window, "main-window-" + suffix);
    window.hide();
    f.settle();
  }
}
