/*
 * Runs the whole settings window with its real pages and imitates a user: keys, clicks, hovering
 * and focus. The fixture scripts accounts and calendars and answers for the language model, while
 * the tests fill shared values such as tasks, sign-in state or warnings and watch the pages
 * follow. An input or a shared write is followed by settling, which runs the program's loop and
 * the widget events in turn; answers from another thread are waited for separately. Pages are
 * fetched again after a switch, because selecting one builds it afresh. Near the end of a test the
 * window is usually hidden and settled while the fixture is still alive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/TaskCompletionChartCardView.hpp"
#include "app/Sources/Components/TickedSlider.hpp"
#include "app/Sources/Components/TimeSeriesChartView.hpp"
#include "app/Sources/Components/WarningView.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/CloudSyncStatusKeys.hpp"
#include "app/Sources/Data/Firebase/UnsentCloudChangesKey.hpp"
#include "app/Sources/Settings/DataAndSync/CloudSyncToggle.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "app/Sources/Settings/AboutCardButton.hpp"
#include "app/Sources/Settings/AboutPageView.hpp"
#include "app/Sources/Settings/AppearanceView.hpp"
#include "app/Sources/Settings/DataAndSync/DataActionButton.hpp"
#include "app/Sources/Settings/DataAndSync/DataAndSyncView.hpp"
#include "app/Sources/Settings/FontDesignButton.hpp"
#include "app/Sources/Settings/GeneralSettings/GeneralSettingsView.hpp"
#include "app/Sources/Settings/NotificationsSettings/DefaultEventNotificationSelectionView.hpp"
#include "app/Sources/Settings/NotificationsSettings/MacNotificationsSettingsView.hpp"
#include "app/Sources/Settings/SettingsSidebarButton.hpp"
#include "app/Sources/Settings/SettingsToggleRow.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Settings/Account/ProfileCardView.hpp"
#include "app/Sources/Settings/SettingsView.hpp"
#include "app/Sources/Settings/SettingsWindow.hpp"
#include "app/Sources/Settings/StatsPageView.hpp"
#include "app/Sources/Settings/TotalCompletedTasksCardView.hpp"
#include "app/Sources/Settings/WhatsNewView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Settings/ConnectionsSettings/ConnectionsSettingsTestSupport.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/UITesting.hpp"
#include "platform/WebView/WebView.hpp"

using Vorna::SettingsPage;
using Vorna::SettingsView;
using Vorna::SettingsWindow;
using Vorna::Testing::harness;
namespace SharedKeys = Vorna::SharedKeys;
namespace UITesting = Platform::UI::Testing;

namespace {

using namespace std::chrono_literals;

// Collects screen names in the order they are reported. The tests read back() for the page shown
// last, and count entries to see whether the window reported itself again.
struct WindowRecordingTracker final : Vorna::AppTracker {
  std::shared_ptr<std::vector<std::string>> screens = std::make_shared<std::vector<std::string>>();
  void trackEvent(Event, const Properties&) const override {}
  void trackScreen(View view) const override { screens->emplace_back(rawValue(view)); }
};

// The settings window's world: the accounts and calendars of the connections page scripted, a
// language model server on 127.0.0.1 that lists one model (or none when `modelServer` is false).
struct SettingsViewFixture {
  // The variable has to be set before a window is made, and it sends the Google service to a port
  // on this machine. A server told to fail answers 503, which is a reply without a model and not a
  // missing connection.
  explicit SettingsViewFixture(bool modelServer = true) {
    Vorna::loadEnglishStrings();
    ::setenv("VORNA_GOOGLE_SERVICE", "http://127.0.0.1:9", 1);
    if (modelServer) {
      server.route("GET", "/v1/models", Platform::TestResponse::json(R"({"data":[{"id":"tiny-model"}]})"));
    } else {
      server.route("GET", "/v1/models", Platform::TestResponse::withStatus(503));
    }
  }
  // The environment belongs to the whole process, so it is cleared here to keep the setting from
  // reaching tests that run later.
  ~SettingsViewFixture() { ::unsetenv("VORNA_GOOGLE_SERVICE"); }

  // Declared from the longest-lived to the shortest-lived. The loop and the server are built
  // before the model that uses them and are destroyed after it.
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  Platform::HttpTestServer server;
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<WindowRecordingTracker> tracker = std::make_shared<WindowRecordingTracker>();
  std::shared_ptr<Vorna::ConnectionsTesting::ScriptedAccountManager> manager =
      std::make_shared<Vorna::ConnectionsTesting::ScriptedAccountManager>();
  std::shared_ptr<Vorna::ConnectionsTesting::RecordingCalendarControl> calendars =
      std::make_shared<Vorna::ConnectionsTesting::RecordingCalendarControl>();
  // A client of its own, shut down with the fixture while the loop still runs: a request still out
  // then resumes into a live loop. The process-wide client would finish it after the loop is gone.
  std::shared_ptr<Platform::LanguageModel> model = std::make_shared<Platform::LanguageModel>(
      [this] { return Platform::LanguageModel::Settings{.address = server.url("").substr(0, server.url("").size() - 1)}; },
      std::make_shared<Platform::ChatCompletionsClient>());
  // Comes last since it reads the members above, and so it ends before them.
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<Vorna::GoogleAccountManagerKey>(manager);
    values.set<Vorna::GoogleCalendarControlKey>(calendars);
    values.set<Platform::ContinuousClockKey>(clock);
    values.set<Vorna::AppTrackerKey>(tracker);
    values.set<Vorna::OnDeviceModelKey>(model);
    return values;
  }()};

  // Alternates between the program's loop and the widgets three times, because a result delivered
  // by one often queues work for the other.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
  // Waits for work off the main thread (the model server's answer) to come back.
  template <class Done>
  void settleUntil(Done done) {
    // Gives up after 200 rounds of 10 ms, roughly two seconds, without an error of its own. If the
    // condition holds at the start, nothing is slept or settled at all.
    for (int i = 0; i < 200 && !done(); ++i) {
      std::this_thread::sleep_for(10ms);
      settle();
    }
  }
};

// Gives the page on show as the wanted type, or null when another page is there. The pointer is of
// use only until the next page is selected.
template <class W>
W* page(const SettingsWindow& window) {
  return dynamic_cast<W*>(window.view()->pageWidget());
}

// Looks the row up by its page and not by position, so the order of the sidebar may change. A
// missing row throws, which fails the test with a message instead of a null dereference.
Vorna::SettingsSidebarButton& row(const SettingsWindow& window, SettingsPage which) {
  for (auto* button : window.view()->sidebarButtons()) {
    if (button->props().page == which) return *button;
  }
  throw std::logic_error("no row");
}

// Makes a finished task. Without a date it counts as completed at an unknown time, and the list
// name decides whether it belongs to the completed or the deleted tasks.
ZelCore::TaskDo completedTask(std::string id, std::optional<Platform::Date> at, std::string list = "completed") {
  ZelCore::TaskDo task;
  task.id = std::move(id);
  task.done = true;
  task.projectID = std::move(list);
  task.completionDate = at;
  return task;
}

}  // namespace

TEST(SettingsWindowView, opensOnProfileReopensOnItsLastPageAndClosesWithEscapeAndCtrlW) {
  SettingsViewFixture f;
  SettingsWindow window;
  harness().show(window, {SettingsWindow::width, SettingsWindow::height});
  f.settle();
  EXPECT_EQ(window.size(), QSize(800, 500));
  EXPECT_EQ(window.view()->selectedPage(), SettingsPage::profile);
  // The selected row: the gray at a quarter of its opacity.
  EXPECT_NEAR(row(window, SettingsPage::profile).fillColor().alphaF(), 0.25, 0.01);
  for (auto* button : window.view()->sidebarButtons()) {
    if (button->props().page != SettingsPage::profile) EXPECT_EQ(button->fillColor(), QColor(Qt::transparent));
  }
  // The window reports "Settings" once on opening, and the profile page adds no entry of its own.
  EXPECT_EQ(*f.tracker->screens, std::vector<std::string>{"Settings"});

  SCOPED_TRACE("Up and Down in the sidebar move the page; the page is built afresh");
  window.view()->sidebar()->setFocus();
  QTest::keyClick(window.view()->sidebar(), Qt::Key_Down);
  f.settle();
  EXPECT_EQ(window.view()->selectedPage(), SettingsPage::general);
  EXPECT_NE(page<Vorna::GeneralSettingsView>(window), nullptr);
  // One Up leads from general back to profile. The second finds no row above and must stay there,
  // neither wrapping around to the last page nor failing.
  QTest::keyClick(window.view()->sidebar(), Qt::Key_Up);
  QTest::keyClick(window.view()->sidebar(), Qt::Key_Up);
  f.settle();
  EXPECT_EQ(window.view()->selectedPage(), SettingsPage::profile);

  SCOPED_TRACE("a hovered row other than the selected one shows the half border fill");
  UITesting::hover(row(window, SettingsPage::stats));
  EXPECT_TRUE(row(window, SettingsPage::stats).isHovering());
  EXPECT_NE(row(window, SettingsPage::stats).fillColor(), QColor(Qt::transparent));
  // Leaving the row has to restore the transparent fill, or several rows would look chosen after
  // the pointer passed over them.
  UITesting::unhover(row(window, SettingsPage::stats));
  EXPECT_EQ(row(window, SettingsPage::stats).fillColor(), QColor(Qt::transparent));

  SCOPED_TRACE("Escape closes; reopening shows the last page and reports the screen again");
  UITesting::click(row(window, SettingsPage::about));
  f.settle();
  EXPECT_EQ(f.tracker->screens->back(), "About");
  // Escape is sent with the focus on the sidebar, where no text field takes the key first.
  window.view()->sidebar()->setFocus();
  QTest::keyClick(window.view()->sidebar(), Qt::Key_Escape);
  f.settle();
  EXPECT_FALSE(window.isVisible());
  // The same window object is shown again, which is how it can remember its page.
  window.present();
  f.settle();
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.view()->selectedPage(), SettingsPage::about);
  EXPECT_NE(page<Vorna::AboutPageView>(window), nullptr);
  // One report for the first opening and one for the reopening; the page changes in between add
  // none under this name.
  EXPECT_EQ(std::count(f.tracker->screens->begin(), f.tracker->screens->end(), "Settings"), 2);

  SCOPED_TRACE("Ctrl+W closes too");
  QTest::keyClick(window.view()->sidebar(), Qt::Key_W, Qt::ControlModifier);
  f.settle();
  EXPECT_FALSE(window.isVisible());
}

TEST(SettingsWindowView, aWarningShowsOverTheWindow) {
  SettingsViewFixture f;
  SettingsWindow window;
  harness().show(window, {SettingsWindow::width, SettingsWindow::height});
  f.settle();
  // The warning is set in shared storage and not on the window, which is how other parts of the
  // program raise one.
  Platform::Shared(SharedKeys::warning).set(Vorna::Warning{"Failed to add account", std::nullopt, Vorna::WarningType::error});
  f.settle();
  ASSERT_NE(window.warningOverlay(), nullptr);
  ASSERT_TRUE(window.warningOverlay()->shown().has_value());
  EXPECT_EQ(window.warningOverlay()->shown()->title, "Failed to add account");
  harness().snapshot(window, "settings-window-warning");
  // Cleared again before the window goes, so the overlay does not end the test with a warning on
  // show.
  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  f.settle();
}

TEST(SettingsWindowView, generalAndAppearanceWriteTheirSharedValuesAndKeepThemAcrossPages) {
  SettingsViewFixture f;
  SettingsWindow window;
  harness().show(window, {SettingsWindow::width, SettingsWindow::height});
  f.settle();
  window.view()->select(SettingsPage::general);
  f.settle();
  auto* general = page<Vorna::GeneralSettingsView>(window);
  ASSERT_NE(general, nullptr);
  EXPECT_TRUE(general->highlightDeadlinesRow()->toggle()->isOn());
  EXPECT_EQ(general->highlightDeadlinesRow()->toggle()->accessibleName(), "Pin Deadline Tasks in Today");
  // The switch is worked from the keyboard, so this also covers that it takes the focus and reacts
  // to Space.
  general->highlightDeadlinesRow()->toggle()->setFocus();
  QTest::keyClick(general->highlightDeadlinesRow()->toggle(), Qt::Key_Space);
  f.settle();
  EXPECT_FALSE(Platform::Shared(SharedKeys::highlightDeadlinesInToday).value());

  SCOPED_TRACE("a value written elsewhere shows at once");
  // The page is already on show, so its switch has to follow the shared value without a click or a
  // rebuild.
  Platform::Shared(SharedKeys::showNewFeatures).set(false);
  f.settle();
  EXPECT_FALSE(general->showNewFeaturesRow()->toggle()->isOn());

  SCOPED_TRACE("the appearance page: the slider steps and the design buttons");
  window.view()->select(SettingsPage::appearance);
  f.settle();
  auto* appearance = page<Vorna::AppearanceView>(window);
  ASSERT_NE(appearance, nullptr);
  // Asks the buttons for their props each time, in the order they are laid out, so one comparison
  // shows both that the right one is chosen and that the others are not.
  const auto selected = [&] {
    std::vector<bool> out;
    for (auto* button : appearance->designButtons()) out.push_back(button->props().isSelected);
    return out;
  };
  // The third button is the stored default, "rounded".
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, true, false}));
  QSlider& slider = appearance->slider()->slider();
  slider.setFocus();
  // End moves the slider to its maximum, which makes 1.15 the largest font factor it can store.
  QTest::keyClick(&slider, Qt::Key_End);
  f.settle();
  EXPECT_DOUBLE_EQ(Platform::Shared(ZelCore::fontFactor).value(), 1.15);
  UITesting::click(*appearance->designButtons()[3]);
  f.settle();
  EXPECT_EQ(Platform::Shared(SharedKeys::fontDesign).value(), "monospaced");
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, false, true}));
  // The second button is pressed with Return, the fourth was clicked: both ways have to store the
  // design.
  appearance->designButtons()[1]->setFocus();
  QTest::keyClick(appearance->designButtons()[1], Qt::Key_Return);
  f.settle();
  EXPECT_EQ(Platform::Shared(SharedKeys::fontDesign).value(), "serif");
  // The preference is plain text, so it can hold a name that is no design. The page must cope by
  // selecting none instead of falling back to a button.
  Platform::Shared(SharedKeys::fontDesign).set("fancy");
  f.settle();
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, false, false})) << "text naming no design selects none";
  EXPECT_EQ(f.tracker->screens->back(), "Appearance Settings");

  SCOPED_TRACE("back on the general page the values are as left");
  window.view()->select(SettingsPage::general);
  f.settle();
  // The page is fetched anew, as the earlier pointer belongs to a page that has since been
  // replaced. Its switch is off, so it was built from the stored value.
  EXPECT_FALSE(page<Vorna::GeneralSettingsView>(window)->highlightDeadlinesRow()->toggle()->isOn());
  // Puts the text size and design back to their defaults before the window is hidden.
  Platform::Shared(ZelCore::fontFactor).set(1.0);
  Platform::Shared(SharedKeys::fontDesign).set("rounded");
  window.hide();
  f.settle();
}

TEST(SettingsWindowView, notificationsOfferTheAssistantBlockOnlyWhileTheModelServerAnswers) {
  // A fixture for each answer, because the server's route is fixed when the fixture is made.
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "a model listed" : "the server fails");
    SettingsViewFixture f(answers);
    SettingsWindow window;
    harness().show(window, {SettingsWindow::width, SettingsWindow::height});
    f.settle();
    window.view()->select(SettingsPage::notifications);
    f.settle();
    auto* notifications = page<Vorna::MacNotificationsSettingsView>(window);
    ASSERT_NE(notifications, nullptr);
    // Either outcome ends the wait. Waiting for the personalized block alone would use up the full
    // time whenever the server fails.
    f.settleUntil([&] { return notifications->showsPersonalized() || notifications->showsFootnote(); });
    // The block and the footnote exclude each other: the footnote appears exactly when the server
    // gives no model.
    EXPECT_EQ(notifications->showsPersonalized(), answers);
    EXPECT_EQ(notifications->showsFootnote(), !answers);
    EXPECT_TRUE(notifications->morningOverviewRow()->toggle()->isOn());
    EXPECT_EQ(notifications->selectorTitle(), "10 minutes before");
    EXPECT_EQ(f.tracker->screens->back(), "Notification Settings");
    harness().snapshot(window, answers ? "settings-notifications-model" : "settings-notifications-footnote");
    window.hide();
    f.settle();
  }
}

TEST(SettingsWindowView, theReminderPanelSwitchesChoicesInTheOrderChosen) {
  SettingsViewFixture f;
  SettingsWindow window;
  harness().show(window, {SettingsWindow::width, SettingsWindow::height});
  f.settle();
  window.view()->select(SettingsPage::notifications);
  f.settle();
  auto* notifications = page<Vorna::MacNotificationsSettingsView>(window);
  UITesting::click(notifications->selector()->button());
  f.settle();
  ASSERT_NE(notifications->selector()->panelContent(), nullptr);
  // The panel is only there once the selector has been opened, so it is searched for inside the
  // content and not kept from before.
  auto* panel = notifications->selector()->panelContent()->findChild<Vorna::DefaultEventNotificationSelectionView*>();
  ASSERT_NE(panel, nullptr);
  // Marks follow the order of the panel's rows. The third row, ten minutes, is the choice to begin
  // with.
  EXPECT_EQ(panel->marked(), (std::vector<bool>{false, false, true, false}));
  harness().snapshot(window, "settings-notifications-panel");
  UITesting::click(*panel->buttons()[2]);  // 10 minutes off: none left
  f.settle();
  EXPECT_EQ(notifications->selectorTitle(), "None");
  // Fifteen minutes is chosen before the start of the event, though its row is the lower one. The
  // title keeps that order, "15 minutes before, At start of event", while the marks go by row:
  // true, false, false, true.
  UITesting::click(*panel->buttons()[3]);
  UITesting::click(*panel->buttons()[0]);
  f.settle();
  EXPECT_EQ(notifications->selectorTitle(), "15 minutes before, At start of event");
  EXPECT_EQ(panel->marked(), (std::vector<bool>{true, false, false, true}));
  EXPECT_TRUE(notifications->selector()->isSelected()) << "the panel stays open";
  // The accessible name carries the current choices along with the label, so it has to be renewed
  // whenever they change.
  EXPECT_EQ(notifications->selector()->button().accessibleName(),
            "Event notifications: 15 minutes before, At start of event");
  window.hide();
  f.settle();
}

TEST(SettingsWindowView, statsFollowTheTasksAndTheChartSelectionDrivesTheHeadline) {
  SettingsViewFixture f;
  const Platform::Date now = Platform::Date::now();
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
  // Four tasks separate the two counts. The total takes a, b and c and leaves out d, which lies in
  // the deleted list: 3. The week's headline also needs a date, so c drops out: 2.
  tasks.append(completedTask("a", now.addingTimeInterval(-60)));
  tasks.append(completedTask("b", now.addingTimeInterval(-86400)));
  tasks.append(completedTask("c", std::nullopt));
  tasks.append(completedTask("d", now, "deleted"));
  Platform::Shared(SharedKeys::allTasks).set(tasks);
  SettingsWindow window;
  harness().show(window, {SettingsWindow::width, SettingsWindow::height});
  f.settle();
  window.view()->select(SettingsPage::stats);
  f.settle();
  auto* stats = page<Vorna::StatsPageView>(window);
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->totalCard()->numberLabel()->text(), "3");
  auto* card = stats->chartCard();
  EXPECT_EQ(card->selectedRange(), Vorna::TimeSeriesRange::week);
  EXPECT_EQ(card->headline(), "2");

  SCOPED_TRACE("a task completed now raises both");
  // Added under the shared lock, so the list is changed in place instead of being replaced. The
  // new task is completed and dated, so it raises the total to 4 and the week to 3.
  Platform::Shared(SharedKeys::allTasks).withLock([&](auto& all) { all.append(completedTask("e", Platform::Date::now())); });
  f.settle();
  EXPECT_EQ(stats->totalCard()->numberLabel()->text(), "4");
  EXPECT_EQ(card->headline(), "3");

  SCOPED_TRACE("Left and Right pick a bucket, Escape clears it");
  card->chart()->setFocus();
  // With no bucket selected yet, Left starts at the newest one. It holds a, completed a minute
  // earlier, and e, completed just now, so the headline falls from the week's 3 to 2.
  QTest::keyClick(card->chart(), Qt::Key_Left);
  f.settle();
  ASSERT_TRUE(card->selectedPoint().has_value());
  EXPECT_EQ(card->headline(), "2") << "today's bucket";
  harness().snapshot(window, "settings-stats-selected");
  QTest::keyClick(card->chart(), Qt::Key_Escape);
  // Escape is taken by the chart to clear its selection, and the headline goes back to the whole
  // range.
  EXPECT_FALSE(card->selectedPoint().has_value());
  EXPECT_EQ(card->headline(), "3");

  SCOPED_TRACE("hovering the first bucket selects it; switching the range clears it");
  // The move is built by hand and sent straight to the chart, with no button pressed. An x of 9
  // lies close to the left edge, inside the first bucket.
  QMouseEvent move(QEvent::MouseMove, QPointF(9, 100), card->chart()->mapToGlobal(QPointF(9, 100)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(card->chart(), &move);
  ASSERT_TRUE(card->selectedPoint().has_value());
  EXPECT_EQ(card->selectedPoint()->id, card->series().front().id);
  // A selected point belongs to the series it was picked from, so it must not survive a change to
  // the yearly range, whose series has 12 buckets.
  card->setSelectedRange(Vorna::TimeSeriesRange::year);
  f.settle();
  EXPECT_FALSE(card->selectedPoint().has_value());
  EXPECT_EQ(card->series().size(), 12u);
  EXPECT_EQ(card->headline(), "3");
  EXPECT_EQ(f.tracker->screens->back(), "Stats");
  window.hide();
  f.settle();
}

TEST(SettingsWindowView, aboutShowsAnUnknownVersionAndABlankReleaseNotesWindowWithoutADomain) {
  SettingsViewFixture f;
  SettingsWindow window;
  harness().show(window, {SettingsWindow::width, SettingsWindow::height});
  f.settle();
  window.view()->select(SettingsPage::about);
  f.settle();
  auto* about = page<Vorna::AboutPageView>(window);
  ASSERT_NE(about, nullptr);
  // The test program carries no version number, and the card says so instead of leaving the title
  // blank.
  EXPECT_EQ(about->versionCard()->props().title, "Version (unknown version number)");
  // Clicked before the version card, while no release notes are open, so a window opened by
  // mistake could not go unnoticed.
  UITesting::click(*about->developerCard());
  f.settle();
  EXPECT_EQ(about->whatsNew(), nullptr) << "the developer card opens nothing";
  UITesting::click(*about->versionCard());
  f.settle();
  ASSERT_NE(about->whatsNew(), nullptr);
  EXPECT_EQ(about->whatsNew()->size(), QSize(800, 600));
  // Centred on the settings window (kept on its screen), not at the screen's corner.
  {
    const QRect screen = window.screen()->availableGeometry();
    // Works out the expected place independently: center on the settings window, then push it back
    // inside the screen.
    QRect wanted(QPoint(), about->whatsNew()->frameGeometry().size());
    wanted.moveCenter(window.frameGeometry().center());
    // QRect::right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919, an 800
    // wide window may start at 1920 - 800 = 1120 at most. The inner max covers a window wider than
    // the screen, where the upper bound would fall below the lower one and std::clamp would be
    // undefined.
    wanted.moveLeft(std::clamp(wanted.left(), screen.left(), std::max(screen.left(), screen.right() - wanted.width() + 1)));
    wanted.moveTop(std::clamp(wanted.top(), screen.top(), std::max(screen.top(), screen.bottom() - wanted.height() + 1)));
    // Allows two pixels in all, since halving odd sizes and the window frame can shift the center
    // slightly.
    EXPECT_LE((about->whatsNew()->frameGeometry().center() - wanted.center()).manhattanLength(), 2)
        << "at " << about->whatsNew()->frameGeometry().x() << "," << about->whatsNew()->frameGeometry().y();
  }
  EXPECT_FALSE(about->whatsNew()->webView()->requestedUrl().has_value()) << "no web domain: blank";
  harness().snapshot(*about->whatsNew(), "settings-whats-new-blank");
  QTest::keyClick(about->whatsNew(), Qt::Key_Escape);
  f.settle();
  // Closing also clears the page's pointer, so the next click on the card can open a new window.
  // The close button has to do the same.
  EXPECT_EQ(about->whatsNew(), nullptr);
  EXPECT_TRUE(window.isVisible()) << "Escape closed the release notes, not the settings";
  UITesting::click(*about->versionCard());
  f.settle();
  ASSERT_NE(about->whatsNew(), nullptr);
  UITesting::click(*about->whatsNew()->closeButton());
  f.settle();
  EXPECT_EQ(about->whatsNew(), nullptr);

  // Only a bare host becomes an address. An empty domain, or one that already has a scheme, gives
  // an empty text, which leaves the release notes blank.
  EXPECT_EQ(Vorna::WhatsNewView::address("vorna.example"), "https://vorna.example/whats-new");
  EXPECT_EQ(Vorna::WhatsNewView::address(""), "");
  EXPECT_EQ(Vorna::WhatsNewView::address("http://x"), "");
  window.hide();
  f.settle();
}

// The import's buttons make way for its progress while it runs; the focus then waits and comes
// back to Import, never landing on "Delete All App Data" below.
TEST(SettingsWindowView, anImportGivesTheFocusBackToImportNotToDeleteAllAppData) {
  SettingsViewFixture f;
  SettingsWindow window;
  harness().show(window, {SettingsWindow::width, SettingsWindow::height});
  f.settle();
  window.view()->select(SettingsPage::dataAndSync);
  f.settle();
  auto* data = page<Vorna::DataAndSyncView>(window);
  ASSERT_NE(data, nullptr);
  // The chooser is shared by all such views, so the previous one is kept and put back at the end.
  // The replacement shows no dialog and answers at once with a path that does not exist.
  const auto previous = Vorna::DataAndSyncView::setFileChooser(
      [](QWidget&, Vorna::DataAndSyncView::FileDialogKind, const std::filesystem::path&,
         std::function<void(std::optional<std::filesystem::path>)> done) { done("/nonexistent/vorna-import.json"); });
  // Focus moves on from a hidden widget only in the active window, as the user's is.
  window.activateWindow();
  // Qt reports a widget as focused only in the active window, and the assertions on the Import
  // button depend on that.
  QApplication::setActiveWindow(&window);
  f.settle();
  ASSERT_TRUE(window.isActiveWindow());
  // The button gets the focus explicitly, because the click helper need not move it the way a
  // user's mouse would.
  data->importButton()->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(data->importButton()->hasFocus());
  UITesting::click(*data->importButton());
  // While the import's answer has not come back (the program's loop has not run), its progress
  // shows in place of the buttons.
  for (int i = 0; i < 5; ++i) harness().settle();
  ASSERT_TRUE(data->showsLoading());
  // Hiding a focused button makes Qt pass the focus to the next widget in line, and this page has
  // the delete button further down. A Return or Space pressed during the import would then act on
  // it.
  EXPECT_NE(window.focusWidget(), data->deleteButton()) << "not while the import runs";
  // This runs the program's loop for the first time since the click, so the import can end here
  // and not earlier.
  f.settle();
  EXPECT_FALSE(data->showsLoading());
  EXPECT_TRUE(data->showsMessage()) << "the import ended (and failed: there is no such file)";
  EXPECT_NE(window.focusWidget(), data->deleteButton());
  EXPECT_EQ(window.focusWidget(), data->importButton());
  Vorna::DataAndSyncView::setFileChooser(previous);
  window.hide();
  f.settle();
}

// The cloud sync card says what keeps sync from working: the kept sign-in gone (until a sign-in),
// and a cloud that cannot be reached with the changes waiting for it.
TEST(SettingsWindowView, theCloudSyncCardSaysWhenTheSignInIsGoneAndWhenTheCloudCannotBeReached) {
  // Declared outside the loop, so both appearances run with the cloud addresses pointing to a
  // local port, and the previous environment returns when the test ends.
  const Platform::Testing::ScopedEnvironment cloud{{"VORNA_CLOUD_SERVICE", "http://127.0.0.1:9"},
                                                  {"VORNA_CLOUD_DATABASE", "http://127.0.0.1:9"}};
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string look = appearance == ZelCore::Appearance::light ? "-light" : "-dark";
    SettingsViewFixture f;
    // Set before the window exists, so the card has to find the lost sign-in when it is built and
    // not through a later change.
    Platform::Shared(SharedKeys::signInLost).set(true);
    SettingsWindow window;
    Vorna::Theme::setAppearance(window, appearance);
    harness().show(window, {SettingsWindow::width, SettingsWindow::height});
    f.settle();
    window.view()->select(SettingsPage::dataAndSync);
    f.settle();
    auto* data = page<Vorna::DataAndSyncView>(window);
    ASSERT_NE(data, nullptr);
    // The label is looked up once and read after each change below, so the card has to update this
    // label in place.
    QLabel* hint = data->cloudSyncToggle()->hint();
    EXPECT_EQ(hint->text().toStdString(), Vorna::FirebaseAuthClient::sessionRemovedMessage);
    harness().snapshot(window, "settings-data-and-sync-signed-out" + look);

    // Starts from the signed-out state and fills in only what a signed-in user needs here, a
    // status and an ID.
    Vorna::AuthState signedIn = Vorna::AuthState::signedOut();
    signedIn.authenticationState = Vorna::AuthenticationState::authenticated;
    signedIn.user.userID = "ada";
    Platform::Shared(SharedKeys::authState).set(signedIn);
    // The lost sign-in is taken back along with the new one, since the hint for it would otherwise
    // compete with the offline text for the same label.
    Platform::Shared(SharedKeys::signInLost).set(false);
    Platform::Shared(SharedKeys::cloudSync).set(true);
    // The number appears in the hint as it stands: 4 gives "Offline: 4 changes wait".
    Platform::Shared(SharedKeys::unsentCloudChanges).set(4u);
    Platform::Shared(SharedKeys::cloudOffline).set(true);
    f.settle();
    EXPECT_EQ(hint->text().toStdString(), "Offline: 4 changes wait");
    harness().snapshot(window, "settings-data-and-sync-offline" + look);
    // Four changes are still unsent at this point. The hint goes away all the same, so it depends
    // on the cloud being out of reach and not on the count alone.
    Platform::Shared(SharedKeys::cloudOffline).set(false);
    f.settle();
    EXPECT_TRUE(hint->text().isEmpty());
    window.hide();
    f.settle();
  }
}

TEST(SettingsWindowView, everyPageInLightAndDarkAtTwoTextSizes) {
  const std::pair<SettingsPage, const char*> pages[] = {
      {SettingsPage::profile, "profile"},         {SettingsPage::general, "general"},
      {SettingsPage::notifications, "notifications"}, {SettingsPage::connections, "connections"},
      {SettingsPage::appearance, "appearance"},   {SettingsPage::dataAndSync, "data-and-sync"},
      {SettingsPage::stats, "stats"},             {SettingsPage::about, "about"}};
  // Two text sizes, two appearances and eight pages give 32 snapshots. The fixture is renewed for
  // each size and appearance, while the pages share one window.
  for (const double factor : {1.0, 1.15}) {
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      SettingsViewFixture f;
      Platform::Shared(ZelCore::fontFactor).set(factor);
      const Platform::Date now = Platform::Date::now();
      Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
      // Forty tasks, seven hours apart, reach back 39 * 7 = 273 hours, a little over eleven days.
      // The weekly chart is filled throughout, and some tasks lie before it.
      for (int i = 0; i < 40; ++i) tasks.append(completedTask("t" + std::to_string(i), now.addingTimeInterval(-3600.0 * 7 * i)));
      Platform::Shared(SharedKeys::allTasks).set(tasks);
      // A named beta tester, so the sidebar's card shows a name and its badge.
      Vorna::UserInfo user = Vorna::UserInfo::blank();
      user.userName = "Ada Lovelace";
      user.badges = std::map<std::string, bool>{{"betaTester", true}};
      Platform::Shared(SharedKeys::userInfo).set(user);
      SettingsWindow window;
      Vorna::Theme::setAppearance(window, appearance);
      harness().show(window, {SettingsWindow::width, SettingsWindow::height});
      f.settle();
      EXPECT_EQ(window.view()->profileCard()->nameText(), "Ada Lovelace");
      EXPECT_TRUE(window.view()->profileCard()->showsBadge());
      for (const auto& [which, name] : pages) {
        // Forms the snapshot's name from page, appearance and size, for example
        // "general-dark-1.15", so no two runs write to the same one.
        const std::string label = std::string(name) + (appearance == ZelCore::Appearance::light ? "-light" : "-dark") +
                                  (factor == 1.0 ? "-1.0" : "-1.15");
        SCOPED_TRACE(label);
        window.view()->select(which);
        // Only the notifications page has an answer to wait for. On the others the cast gives null
        // and the wait ends at once.
        f.settleUntil([&] {
          auto* n = page<Vorna::MacNotificationsSettingsView>(window);
          return n == nullptr || n->showsPersonalized() || n->showsFootnote();
        });
        QWidget* shown = window.view()->pageWidget();
        ASSERT_NE(shown, nullptr);
        // The page gets what is left of the 800 pixels after the sidebar and one more pixel. Long
        // or enlarged text that pushed a page wider would fail here.
        EXPECT_EQ(shown->width(), SettingsWindow::width - static_cast<int>(SettingsView::sidebarWidth) - 1)
            << "pages scroll vertically and never widen the window";
        harness().snapshot(window, "settings-" + label);
      }
      window.hide();
      f.settle();
      // The larger size is taken back before the next round, which sets its own factor.
      Platform::Shared(ZelCore::fontFactor).set(1.0);
    }
  }
}
