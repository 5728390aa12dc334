/*
 * Drives the real sidebar widget in a shown window and checks what a user would meet: title panels
 * on hover, clicks, keyboard access, live colour changes and the cloud status item. The
 * `SidebarView` fixture replaces the process-wide dependencies with recorders and a test clock,
 * and `make` then builds the window and its sidebar on top of them. Tests act through simulated
 * input or by writing shared values, let the main loop run with `settle` or `flush`, and only then
 * read the widgets. Time in the hover tests moves only when `waitOnClock` advances the clock.
 * Values that must be there from the start are set before `make`; later changes are expected to
 * reach the sidebar live.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/CloudSyncStatus.hpp"
#include "app/Sources/Data/Firebase/CloudSyncStatusKeys.hpp"
#include "app/Sources/Data/Firebase/UnsentCloudChangesKey.hpp"
#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Navigation/OpenSettingsKey.hpp"
#include "app/Sources/Navigation/Sidebar/Sidebar.hpp"
#include "app/Sources/Navigation/Sidebar/SidebarButton.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/DesktopSettings.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using namespace std::chrono_literals;

// The sidebar in its 100-wide strip of a window, with recording stand-ins for the browser and the
// settings window, a running version and a test clock for the hover delay.
struct SidebarView : testing::Test {
  // Fills the area behind the sidebar with the sidebar's background colour, resolved for this
  // window's own appearance, so a light or dark snapshot gets a matching backdrop.
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::sidebarBackground(), Theme::appearanceOf(this)));
    }
  };

  // Declared first and so destroyed last: the shared values keep their temporary home until the
  // other members are gone.
  Platform::SharedTesting::TemporaryHome home;
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  // Shared with the handler set in the constructor, which holds its own reference and stays valid
  // whatever the order of teardown.
  std::shared_ptr<std::vector<std::string>> opened = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<int> settingsOpened = std::make_shared<int>(0);
  // Copied before the constructor's body changes anything, so the destructor can put the same
  // defaults back for the next test.
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();
  std::unique_ptr<Window> window;
  // Owned by `window` as its parent. Each `make` deletes the former sidebar, so pointers and
  // references to its buttons must be fetched again.
  Sidebar* sidebar = nullptr;

  SidebarView() {
    loadEnglishStrings();
    auto values = previous;
    values.set<AppVersionKey>(std::string("2.3.1"));
    values.set<Platform::ContinuousClockKey>(clock);
    values.set<OpenURLKey>([opened = opened](const std::string& address) {
      opened->push_back(address);
      return true;
    });
    values.set<OpenSettingsKey>([count = settingsOpened] { ++*count; });
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~SidebarView() override {
    // The window goes while the fixture's dependencies are still in effect; only then are the
    // former defaults restored.
    window.reset();
    Platform::DependencyValues::setProcessDefault(previous);
  }

  // Can be called repeatedly in one test: the former window goes, while the shared values stay, so
  // the new sidebar starts from the current settings. The appearance is set before the sidebar is
  // made, so its colours are resolved for it from the start.
  void make(std::optional<ZelCore::Appearance> appearance = std::nullopt) {
    window = std::make_unique<Window>();
    if (appearance) Theme::setAppearance(*window, *appearance);
    sidebar = new Sidebar(Platform::makeStore<SidebarFeature>(SidebarFeature::State{}), window.get());
    sidebar->setGeometry(0, 0, static_cast<int>(Sidebar::width), 640);
    harness().show(*window, {320, 640});
    harness().settle();
  }
  // The hover's wait reads the clock in effect where the pointer comes in. The wait is a task the
  // main loop starts: one turn of the loop lets it begin sleeping before the test moves the clock,
  // as the program's loop would within a frame of the pointer coming in.
  void hover(QWidget& w) {
    Platform::withDependencies([&](Platform::DependencyValues& d) { d.set<Platform::ContinuousClockKey>(clock); },
                               [&] { UI::Testing::hover(w); });
    harness().flush();
  }
  // Flushed twice: the first turn resumes the task the clock has woken, and the second runs
  // whatever that task queued in turn.
  void waitOnClock(std::chrono::milliseconds d) {
    clock->advance(d);
    harness().flush();
    harness().flush();
  }
  // Screen coordinates, so the panel and the button can be compared even though their positions
  // are relative to different parents.
  static QRect globalFrame(const QWidget& w) { return {w.mapToGlobal(QPoint(0, 0)), w.size()}; }
};

TEST_F(SidebarView, TheTitlePanelShowsAfterOneSecondOfHover8AboveTheButton) {
  make();
  SidebarButton& search = sidebar->search();
  hover(search);
  // One millisecond short of the full second.
  waitOnClock(999ms);
  EXPECT_FALSE(search.isTitlePanelShown());
  // Leaving and coming back starts the full second again.
  UI::Testing::unhover(search);
  hover(search);
  // If the 999 ms from before had counted on, this step would reach 1499 ms and show the panel;
  // that it stays hidden proves the wait began anew.
  waitOnClock(500ms);
  EXPECT_FALSE(search.isTitlePanelShown());
  waitOnClock(500ms);
  ASSERT_TRUE(search.isTitlePanelShown());
  const QRect panel = globalFrame(*search.titlePanel());
  const QRect button = globalFrame(search);
  EXPECT_EQ(panel.left(), button.left());
  // `QRect::bottom()` is the last row inside the rectangle: a panel at 10 with height 20 has its
  // bottom at 29. Adding 1 gives the edge at 30, from which the gap to the button is measured.
  EXPECT_EQ(panel.bottom() + 1 + SidebarButton::panelGap, button.top());
  EXPECT_NO_THROW(Platform::UI::Testing::Harness::find(*search.titlePanel(), "Search"));
  EXPECT_FALSE(search.titlePanel()->hasFocus());  // the window keeps the keyboard

  UI::Testing::unhover(search);
  harness().flush();
  EXPECT_FALSE(search.isTitlePanelShown());
}

TEST_F(SidebarView, AClickHidesThePanelBeforeTheActionRuns) {
  make();
  SidebarButton& settings = sidebar->settings();
  hover(settings);
  waitOnClock(1s);
  ASSERT_TRUE(settings.isTitlePanelShown());
  UI::Testing::click(settings);
  // Checked right after the click, without running the loop again, so the panel has to be hidden
  // as part of handling the click itself.
  EXPECT_FALSE(settings.isTitlePanelShown());
  EXPECT_EQ(*settingsOpened, 1);
  // A pending wait is cancelled by a click too.
  hover(settings);
  UI::Testing::click(settings);
  // Twice the hover delay, so a wait that survived the click would have shown the panel by now.
  waitOnClock(2s);
  EXPECT_FALSE(settings.isTitlePanelShown());
  EXPECT_EQ(*settingsOpened, 2);
  // Settings opens its own window, so the selected page is unchanged.
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedPage).value(), Panel(Panel::Kind::today));
}

TEST_F(SidebarView, NewFeaturesOpensTheVersionsPageAndLeaves) {
  // Set before `make`, since the item exists only with a web domain.
  Platform::Shared(SharedKeys::webDomain).set("vorna.example");
  make();
  SidebarButton* item = sidebar->newFeatures();
  ASSERT_NE(item, nullptr);
  UI::Testing::click(*item);
  harness().settle();
  // Comparing the whole list also proves that the page was opened just once.
  EXPECT_EQ(*opened, std::vector<std::string>{"https://vorna.example/whats-new/version-2-3"});
  EXPECT_EQ(Platform::Shared(SharedKeys::newFeaturesVersion).value(), "2.3.1");
  // The click stored 2.3.1, which equals the running version, so the item is no longer offered.
  EXPECT_EQ(sidebar->newFeatures(), nullptr);
}

TEST_F(SidebarView, NewFeaturesIsHiddenWithoutAWebDomain) {
  make();
  EXPECT_EQ(sidebar->newFeatures(), nullptr);
  Platform::Shared(SharedKeys::webDomain).set("vorna.example");
  // The item is made and removed when the loop handles the changed value, so `newFeatures()` has
  // to be asked again after each `settle`.
  harness().settle();
  EXPECT_NE(sidebar->newFeatures(), nullptr);
  Platform::Shared(SharedKeys::showNewFeatures).set(false);
  harness().settle();
  EXPECT_EQ(sidebar->newFeatures(), nullptr);
}

TEST_F(SidebarView, SearchTogglesTheBarAndPlannerStaysSelected) {
  make();
  Platform::Shared showSearchBar(SharedKeys::showSearchBar);
  UI::Testing::click(sidebar->search());
  EXPECT_TRUE(showSearchBar.value());
  UI::Testing::click(sidebar->search());
  EXPECT_FALSE(showSearchBar.value());
  UI::Testing::click(sidebar->planner());
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedPage).value(), Panel(Panel::Kind::today));
  // Selection is read through the accessibility tree, so this also covers what a screen reader is
  // told.
  EXPECT_TRUE(UI::Testing::accessibleElement(*window, "Planner").state.selected);
  EXPECT_FALSE(UI::Testing::accessibleElement(*window, "Search").state.selected);
  // The selected look stays while hovered, and the icon keeps "Neutral".
  hover(sidebar->planner());
  harness().settle();
  EXPECT_EQ(sidebar->planner().iconColor(), Theme::resolve(ZelCore::DesignColor::neutral(), &sidebar->planner()));
}

TEST_F(SidebarView, EveryItemTakesTabFocusAndReturnOrSpacePressesIt) {
  Platform::Shared(SharedKeys::webDomain).set("vorna.example");
  make();
  // `newFeatures()` returns null while the item is hidden, hence the domain set above and the
  // check at the head of the loop.
  const std::vector<QWidget*> order{&sidebar->planner(), &sidebar->search(), sidebar->newFeatures(), &sidebar->settings()};
  for (QWidget* w : order) {
    ASSERT_NE(w, nullptr);
    // The policy is a set of flags, so only the tab bit is tested; `Qt::StrongFocus`, which
    // includes it, passes too.
    EXPECT_EQ(w->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << w->accessibleName().toStdString();
  }
  Platform::Shared showSearchBar(SharedKeys::showSearchBar);
  sidebar->search().setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // `sendEvent` delivers straight to the widget and returns once it is handled, so the result can
  // be checked on the next line.
  QCoreApplication::sendEvent(&sidebar->search(), &press);
  EXPECT_TRUE(showSearchBar.value());
  sidebar->settings().setFocus();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  // Qt's own buttons click when Space is released, so both halves of the stroke are sent; Return
  // is checked with its press alone.
  QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(&sidebar->settings(), &space);
  QCoreApplication::sendEvent(&sidebar->settings(), &spaceUp);
  EXPECT_EQ(*settingsOpened, 1);
}

// The buttons' icons and the selected Planner button's fill are resolved colours: after a live
// switch of the desktop's scheme the sidebar looks as one made in the new scheme.
TEST_F(SidebarView, TheButtonsFollowALiveSchemeSwitch) {
  // Feeds the change in at the point where desktop settings arrive, then lets the widgets take it
  // up.
  const auto announce = [](unsigned scheme) {
    UI::DesktopSettings::shared().settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(scheme));
    harness().settle();
  };
  const auto look = [this] {
    harness().settle();
    return sidebar->grab().toImage();
  };
  announce(2);  // light
  make();
  const QImage light = look();
  announce(1);  // dark
  // Has to be taken before the next `make`, which replaces the sidebar that lived through the
  // switch.
  const QImage switched = look();
  make();
  EXPECT_EQ(switched, look());
  // Without this check the test would also pass if the scheme had no effect on either sidebar.
  EXPECT_NE(switched, light);
  // The desktop settings are shared by the process, so the scheme returns to 0, no preference, for
  // the tests that follow.
  announce(0);
}

// The cloud sync's state shows where the sync's state is shown: while the cloud cannot be reached
// with the changes waiting for it, and after a start that found the kept sign-in gone, until the
// next sign-in. A click opens the settings.
TEST_F(SidebarView, TheCloudSyncsStateShowsWhileTheCloudCannotBeReachedOrTheSignInIsGone) {
  const auto signedIn = [] {
    AuthState state = AuthState::signedOut();
    state.authenticationState = AuthenticationState::authenticated;
    state.user.userID = "ada";
    return state;
  };
  // Signed in with cloud sync on but nothing wrong yet: the status item must still be absent.
  Platform::Shared(SharedKeys::authState).set(signedIn());
  Platform::Shared(SharedKeys::cloudSync).set(true);
  make();
  EXPECT_EQ(sidebar->cloudStatus(), nullptr);

  Platform::Shared(SharedKeys::cloudOffline).set(true);
  Platform::Shared(SharedKeys::unsentCloudChanges).set(3u);
  harness().settle();
  ASSERT_NE(sidebar->cloudStatus(), nullptr);
  EXPECT_NO_THROW(UI::Testing::accessibleElement(*window, "Offline: 3 changes wait"));
  // One waiting change takes the singular wording, "1 change waits".
  Platform::Shared(SharedKeys::unsentCloudChanges).set(1u);
  harness().settle();
  EXPECT_NO_THROW(UI::Testing::accessibleElement(*window, "Offline: 1 change waits"));
  UI::Testing::click(*sidebar->cloudStatus());
  EXPECT_EQ(*settingsOpened, 1);
  // A directory named in the environment wins; an unset or empty variable falls back to one beside
  // the test program. The null test comes first because `*set` would otherwise read through a null
  // pointer.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/sidebar").toLocal8Bit());
  }
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    // The offline state lives in the shared values, so each new sidebar shows the status item
    // again without further setup.
    make(appearance);
    hover(*sidebar->cloudStatus());
    // The full hover delay, so the item's title panel is open in the snapshot.
    waitOnClock(1s);
    const std::string name = std::string("sidebar-offline-") + (appearance == ZelCore::Appearance::light ? "light" : "dark");
    EXPECT_TRUE(QFile::exists(harness().snapshot(*window, name))) << name;
    UI::Testing::unhover(*sidebar->cloudStatus());
  }

  // Acts on the sidebar the loop made last, the dark one.
  Platform::Shared(SharedKeys::cloudOffline).set(false);
  harness().settle();
  EXPECT_EQ(sidebar->cloudStatus(), nullptr);

  Platform::Shared(SharedKeys::authState).set(AuthState::signedOut());
  Platform::Shared(SharedKeys::signInLost).set(true);
  harness().settle();
  ASSERT_NE(sidebar->cloudStatus(), nullptr);
  // Passed with its size, so the conversion does not depend on a terminating null.
  EXPECT_NO_THROW(UI::Testing::accessibleElement(*window, QString::fromUtf8(CloudSyncStatus::signedOutSummary.data(), CloudSyncStatus::signedOutSummary.size())));
  // The user is still signed out here: it is the lost sign-in, not being signed out as such, that
  // keeps the item visible.
  Platform::Shared(SharedKeys::signInLost).set(false);
  harness().settle();
  EXPECT_EQ(sidebar->cloudStatus(), nullptr);
}

// With New Features and the title panel of Search open.
TEST_F(SidebarView, SnapshotsWithATitlePanelAndNewFeatures) {
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/sidebar").toLocal8Bit());
  }
  // Needed before the loop, so that both sidebars are made with the New Features item in place.
  Platform::Shared(SharedKeys::webDomain).set("vorna.example");
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    make(appearance);
    hover(sidebar->search());
    waitOnClock(1s);
    // Makes sure the picture really contains the panel, since the check below proves only that a
    // file was written.
    EXPECT_TRUE(sidebar->search().isTitlePanelShown());
    const std::string name = std::string("sidebar-") + (appearance == ZelCore::Appearance::light ? "light" : "dark");
    EXPECT_TRUE(QFile::exists(harness().snapshot(*window, name))) << name;
    UI::Testing::unhover(sidebar->search());
  }
}

}  // namespace
}  // namespace Vorna::Testing
