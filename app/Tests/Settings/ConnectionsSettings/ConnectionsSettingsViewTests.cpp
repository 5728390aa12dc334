/*
 * Shows the real page in a window, works it with keys and clicks, and reads back its labels,
 * buttons and scripted calls. The fixture puts scripted dependencies in a scope and makes the
 * store inside it, so the page runs the same feature as in the app. After each step settle() lets
 * effects and widgets catch up before anything is checked. Some tests also take snapshots, and the
 * last one reaches the page through the whole settings window under the same scope.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectedAccountRow.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionCardButton.hpp"
#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsView.hpp"
#include "app/Sources/Settings/SettingsView.hpp"
#include "platform/UI/TextLeaf.hpp"
#include "app/Sources/Settings/SettingsWindow.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Settings/ConnectionsSettings/ConnectionsSettingsTestSupport.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Keychain/KeychainError.hpp"
#include "platform/OAuth/OAuthError.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/UITesting.hpp"

using Vorna::ConnectionsSettingsFeature;
using Vorna::ConnectionsSettingsView;
using Vorna::Testing::harness;
namespace SharedKeys = Vorna::SharedKeys;
namespace Testing = Vorna::ConnectionsTesting;

namespace {

constexpr QSize pageSize{800, 500};

// The id fills the neighbouring text field as well, so a calendar is told apart by its id and
// counted by its address.
ZelCore::UserCalendar googleCalendar(std::string id, std::string email) {
  return ZelCore::UserCalendar(ZelCore::AccessRole::owner, "4285F4", id, id,
                               ZelCore::CalendarSource::googleCalendar(std::move(email)));
}

// Takes the tracker's place in the scope and drops what it is given, so showing pages in tests
// records nothing.
struct QuietTracker final : Vorna::AppTracker {
  void trackEvent(Event, const Properties&) const override {}
  void trackScreen(View) const override {}
};

// The page on its own store, over a scripted account manager; Google counts as set up unless a
// test says otherwise.
struct ConnectionsViewFixture {
  // The members, the store among them, are built before this body runs. That is early enough,
  // because the feature reads the settings when the page appears, not when the store is made.
  explicit ConnectionsViewFixture(bool configured = true) {
    // The tests compare English text, so the strings have to be loaded before a page is built.
    Vorna::loadEnglishStrings();
    if (configured) ::setenv("VORNA_GOOGLE_SERVICE", "http://127.0.0.1:9", 1);
  }
  // Does nothing harmful when the variable was never set, and keeps it from reaching a later test
  // that wants Google not set up.
  ~ConnectionsViewFixture() { ::unsetenv("VORNA_GOOGLE_SERVICE"); }

  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<Testing::ScriptedAccountManager> manager = std::make_shared<Testing::ScriptedAccountManager>();
  std::shared_ptr<Testing::RecordingCalendarControl> calendars = std::make_shared<Testing::RecordingCalendarControl>();
  std::shared_ptr<Testing::ScriptedLocalCalendars> local = std::make_shared<Testing::ScriptedLocalCalendars>();
  // Declared after the loop, clock and scripted objects it uses and before the store that draws on
  // it; teardown runs the other way round.
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<Vorna::GoogleAccountManagerKey>(manager);
    values.set<Vorna::GoogleCalendarControlKey>(calendars);
    values.set<Vorna::AppleCalendarControlKey>(local);
    // No test here moves this clock, so timed work that waits on it, such as the clearing of a
    // banner, does not come due.
    values.set<Platform::ContinuousClockKey>(clock);
    values.set<Vorna::AppTrackerKey>(std::make_shared<QuietTracker>());
    // The page's model card asks a server that is not there, through a client of its own that is
    // shut down with the scope while the loop still runs (a request still out resumes into it).
    values.set<Vorna::OnDeviceModelKey>(std::make_shared<Platform::LanguageModel>(
        [] { return Platform::LanguageModel::Settings{.address = "http://127.0.0.1:9"}; },
        std::make_shared<Platform::ChatCompletionsClient>()));
    return values;
  }()};
  Platform::Store<ConnectionsSettingsFeature> store =
      Platform::makeStore<ConnectionsSettingsFeature>(ConnectionsSettingsFeature::State{});

  // Goes back and forth between the main loop and the widgets, since an effect's result changes
  // the page and a change to the page can start new effects. It makes a fixed three rounds and
  // does not check that everything is quiet.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
  void storeTwoAccounts() {
    manager->stored = {Testing::account("ada@example.com"), Testing::account("bo@home.test")};
    Platform::IdentifiedArray<ZelCore::UserCalendar> known;
    for (const char* id : {"ada", "team", "holidays"}) known.append(googleCalendar(id, "ada@example.com"));
    known.append(googleCalendar("bo", "bo@home.test"));
    Platform::Shared(SharedKeys::allCalendars).set(known);
  }
};

QStringList shownTexts(const ConnectionsSettingsView& view) {
  QStringList texts;
  for (const QLabel* label : view.findChildren<QLabel*>()) {
    // Visible relative to the page: a label counts as hidden if it or a parent below the page is
    // hidden, whatever the state of the window.
    if (label->isVisibleTo(&view) && !label->text().isEmpty()) texts << label->text();
  }
  return texts;
}

}  // namespace

TEST(ConnectionsSettingsView, withoutAccountsOnlyTheAddCardAndItsCaptionShow) {
  ConnectionsViewFixture f;
  ConnectionsSettingsView view({.store = f.store});
  harness().show(view, pageSize);
  f.settle();
  // Showing the widget is enough to send Appeared; the test never sends it.
  EXPECT_EQ(f.manager->take(), std::vector<std::string>{"loadAccounts"});
  EXPECT_TRUE(view.addButton()->isEnabled());
  EXPECT_EQ(view.addButton()->props().title, "Add Google Calendar Account");
  EXPECT_EQ(view.caption()->text(), "You can add Google accounts to sync your calendar events with the app.");
  EXPECT_FALSE(view.showsAccounts());
  EXPECT_FALSE(view.showsSigningIn());
  EXPECT_FALSE(view.showsProgress());
  EXPECT_FALSE(view.showsFailure());
  EXPECT_FALSE(shownTexts(view).contains("Connected Accounts"));
  EXPECT_TRUE(shownTexts(view).contains("Calendar Integrations"));
}

TEST(ConnectionsSettingsView, theLocalCalendarsCardSitsAboveGoogleAndSaysWhetherTheyAreInUse) {
  using Status = Platform::CalendarAuthorizationStatus;
  ConnectionsViewFixture f;
  f.local->status = Status::denied;
  // Keeps the first state stable: access is refused until the test turns this on.
  f.local->grants = false;
  ConnectionsSettingsView view({.store = f.store});
  harness().show(view, pageSize);
  f.settle();
  Vorna::ConnectionCardButton& card = *view.localCalendarsButton();
  // The two buttons may sit in different parents, so both positions are mapped to the page before
  // they are compared.
  EXPECT_LT(card.mapTo(&view, QPoint(0, 0)).y(), view.addButton()->mapTo(&view, QPoint(0, 0)).y());
  EXPECT_EQ(card.props().title, "Use Calendars on This Computer");
  EXPECT_EQ(card.props().image, "calendar");
  EXPECT_TRUE(card.isEnabled());
  EXPECT_EQ(view.localCalendarsCaption()->text().toStdString(),
            "/home/ada/.local/share/vorna/calendars cannot be read and written. Check its permissions and try again.");

  SCOPED_TRACE("once the folder is mended, a press puts the calendars to use and the card says so");
  // The scripted request turns denied into fullAccess once this is set, which stands for a folder
  // whose permissions were put right.
  f.local->grants = true;
  Platform::UI::Testing::click(card);
  f.settle();
  // The first read comes from appearing; the press adds the request and the read that follows it.
  EXPECT_EQ(f.local->take(), (std::vector<std::string>{"authorizationStatus", "requestAccess", "authorizationStatus"}));
  EXPECT_EQ(card.props().title, "Calendars on This Computer in Use");
  EXPECT_FALSE(card.isEnabled());
  EXPECT_TRUE(view.localCalendarsCaption()->text().endsWith("They are kept in /home/ada/.local/share/vorna/calendars."));
  // The card is disabled by now, so the click must not reach the feature, as the empty record
  // shows.
  Platform::UI::Testing::click(card);
  f.settle();
  EXPECT_EQ(f.local->take(), std::vector<std::string>{});
}

TEST(ConnectionsSettingsView, notSetUpTheButtonIsOffAndTheCaptionNamesWhatIsMissing) {
  // Leaves the variable unset, so the read on appearing finds google.clientID missing.
  ConnectionsViewFixture f(false);
  ConnectionsSettingsView view({.store = f.store});
  harness().show(view, pageSize);
  f.settle();
  EXPECT_FALSE(view.addButton()->isEnabled());
  EXPECT_EQ(view.caption()->text(),
            "Google sign-in is not set up in this copy of Vorna. Missing settings: google.clientID. Set them in "
            "Settings → Connections → Google Sign-In.");
  // At the settings window's page width the caption wraps, and shows whole: it has the height its
  // lines take at its width.
  view.resize(Vorna::SettingsWindow::width - static_cast<int>(Vorna::SettingsView::sidebarWidth) - 1, pageSize.height());
  f.settle();
  const Platform::UI::TextLeaf& caption = *view.caption();
  EXPECT_GT(caption.sizeHint().height(), QFontMetrics(caption.style().font).height() * 3 / 2)
      << "more than one line at this width";
  // The layout must give the caption at least the height its wrapped text needs, or the last line
  // would be cut off.
  EXPECT_GE(caption.geometry().height(), caption.sizeHint().height());
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    Vorna::Theme::setAppearance(view, appearance);
    f.settle();
    harness().snapshot(view, std::string("connections-not-set-up-") +
                                 (appearance == ZelCore::Appearance::light ? "light" : "dark"));
  }
  // Tries both the keyboard and the mouse on the disabled button; the single loadAccounts below is
  // from appearing, so neither started a sign-in.
  QTest::keyClick(view.addButton(), Qt::Key_Return);
  Platform::UI::Testing::click(*view.addButton());
  f.settle();
  EXPECT_EQ(f.manager->take(), std::vector<std::string>{"loadAccounts"});
}

TEST(ConnectionsSettingsView, addingShowsTheSignInWithCancelAndEscapeEndsIt) {
  ConnectionsViewFixture f;
  // Keeps the sign-in pending, so the page can be examined while it waits.
  f.manager->holdSignIn = true;
  f.manager->signInFailure = std::make_exception_ptr(Platform::OAuthError(Platform::OAuthError::Kind::cancelled));
  ConnectionsSettingsView view({.store = f.store});
  harness().show(view, pageSize);
  f.settle();
  view.addButton()->setFocus();
  QTest::keyClick(view.addButton(), Qt::Key_Return);
  f.settle();
  EXPECT_TRUE(view.showsSigningIn());
  EXPECT_TRUE(view.showsProgress());
  EXPECT_FALSE(view.addButton()->isEnabled());
  EXPECT_TRUE(shownTexts(view).contains("Finish signing in with Google in your browser."));
  EXPECT_EQ(view.cancelButton()->accessibleName(), "Cancel");

  // Sent to the window, not to the Cancel button, so Escape has to work without that button having
  // focus.
  QTest::keyClick(view.window(), Qt::Key_Escape);
  f.settle();
  // Escape took the same path as Cancel; the woken sign-in then threw the scripted failure, which
  // the page shows below.
  EXPECT_EQ(f.manager->take(), (std::vector<std::string>{"loadAccounts", "authenticateNewAccount", "cancelSignIn"}));
  EXPECT_FALSE(view.showsSigningIn());
  EXPECT_FALSE(view.showsProgress());
  EXPECT_TRUE(view.addButton()->isEnabled());
  // Asserted because the lines below read the failure's own widgets.
  ASSERT_TRUE(view.showsFailure());
  EXPECT_EQ(view.failureMessage()->text(), "Sign-in was cancelled.");
  EXPECT_TRUE(shownTexts(view).contains("Failed to add account"));
}

TEST(ConnectionsSettingsView, rowsShowEachAccountWithItsCalendarsAndRemoveIt) {
  ConnectionsViewFixture f;
  f.storeTwoAccounts();
  ConnectionsSettingsView view({.store = f.store});
  harness().show(view, pageSize);
  f.settle();
  ASSERT_TRUE(view.showsAccounts());
  // These pointers are used again after the count changes further down, so a new count has to
  // update the rows in place and not rebuild them.
  const auto rows = view.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->emailLabel()->text(), "ada@example.com");
  EXPECT_EQ(rows[0]->countLabel()->text(), "3 calendars");
  EXPECT_EQ(rows[1]->countLabel()->text(), "1 calendar");
  EXPECT_EQ(rows[1]->removeButton()->accessibleName(), "Remove bo@home.test");

  SCOPED_TRACE("a calendar the sync brings fills in the count");
  Platform::Shared(SharedKeys::allCalendars).withLock([](auto& known) { known.append(googleCalendar("bo2", "bo@home.test")); });
  f.settle();
  EXPECT_EQ(view.rows()[1]->countLabel()->text(), "2 calendars");

  SCOPED_TRACE("Tab goes from the add card to each remove button; Space presses it");
  view.addButton()->setFocus();
  // Focus moves in steps: from the add card to the first row's button, then to the second's, with
  // no other stop between them.
  QTest::keyClick(view.addButton(), Qt::Key_Tab);
  EXPECT_TRUE(rows[0]->removeButton()->hasFocus());
  QTest::keyClick(rows[0]->removeButton(), Qt::Key_Tab);
  EXPECT_TRUE(rows[1]->removeButton()->hasFocus());
  QTest::keyClick(rows[1]->removeButton(), Qt::Key_Space);
  f.settle();
  EXPECT_EQ(f.manager->take(), (std::vector<std::string>{"loadAccounts", "removeAccount bo@home.test purge"}));
  // Asks the page for its rows again, because the earlier list still holds a pointer to the
  // removed one.
  ASSERT_EQ(view.rows().size(), 1u);

  SCOPED_TRACE("removing the last account hides the heading");
  Platform::UI::Testing::click(*view.rows()[0]->removeButton());
  f.settle();
  EXPECT_TRUE(view.rows().empty());
  EXPECT_FALSE(view.showsAccounts());
}

// Five scenes in two appearances and two text sizes give twenty snapshots, each with a fixture and
// a page of its own.
TEST(ConnectionsSettingsView, snapshotsInLightAndDarkAtTwoTextSizes) {
  enum class Scene { notConfigured, empty, signingIn, twoAccounts, failure };
  const std::pair<Scene, const char*> scenes[] = {{Scene::notConfigured, "not-configured"},
                                                  {Scene::empty, "empty"},
                                                  {Scene::signingIn, "signing-in"},
                                                  {Scene::twoAccounts, "two-accounts"},
                                                  {Scene::failure, "error"}};
  for (const double factor : {1.0, 1.4}) {
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      for (const auto& [scene, name] : scenes) {
        // The snapshot's name is built from all three choices, for example
        // "connections-two-accounts-dark-1.4", so no two scenes share one.
        const std::string label = std::string(name) + (appearance == ZelCore::Appearance::light ? "-light" : "-dark") +
                                  (factor == 1.0 ? "-1.0" : "-1.4");
        SCOPED_TRACE(label);
        ConnectionsViewFixture f(scene != Scene::notConfigured);
        // Set before the page is built, so it is laid out at this size from the start.
        Platform::Shared(ZelCore::fontFactor).set(factor);
        // The signing-in and failure scenes have accounts too, so their messages are shown
        // together with filled rows.
        if (scene == Scene::twoAccounts || scene == Scene::failure || scene == Scene::signingIn) f.storeTwoAccounts();
        f.manager->holdSignIn = scene == Scene::signingIn;
        // Both ways the local card can read: in use beside the accounts, and a folder that cannot be used.
        if (scene == Scene::twoAccounts) f.local->status = Platform::CalendarAuthorizationStatus::fullAccess;
        if (scene == Scene::failure) f.local->status = Platform::CalendarAuthorizationStatus::denied;
        // Scripted for every scene but reached only where the add button is pressed: at once in
        // the failure scene, and after the wake in the signing-in scene.
        f.manager->signInFailure = std::make_exception_ptr(
            Platform::KeychainError(Platform::KeychainError::Kind::locked, "the login keyring is locked"));
        ConnectionsSettingsView view({.store = f.store});
        Vorna::Theme::setAppearance(view, appearance);
        harness().show(view, pageSize);
        f.settle();
        // Comes after the first settle, because the button is enabled only once the settings read
        // has found Google set up.
        if (scene == Scene::signingIn || scene == Scene::failure) Platform::UI::Testing::click(*view.addButton());
        f.settle();
        harness().snapshot(view, "connections-" + label);
        // Taken after the snapshot, so the picture shows the wait. Waking lets the suspended
        // sign-in finish before its fixture is destroyed; the waiter exists because the press has
        // already been settled.
        if (scene == Scene::signingIn) f.manager->signInWaiter->wake();
        view.hide();
        f.settle();
        // Puts the shared text size back to normal, so it does not carry over to what runs next.
        Platform::Shared(ZelCore::fontFactor).set(1.0);
      }
    }
  }
}

// Goes through the window's own page selection instead of building the page, under the scope of
// the fixture.
TEST(SettingsWindow, theConnectionsPageLoadsTheAccountsWhenSelected) {
  ConnectionsViewFixture f;
  Vorna::SettingsWindow window;
  harness().show(window, {Vorna::SettingsWindow::width, Vorna::SettingsWindow::height});
  f.settle();
  window.view()->select(Vorna::SettingsPage::connections);
  f.settle();
  // Gives null if the selected page is of another type, which the assertion below turns into a
  // plain failure.
  auto* page = dynamic_cast<ConnectionsSettingsView*>(window.view()->pageWidget());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  // The same sum sets the width in the not-set-up test, so the wrapping checked there is at the
  // page's real width.
  EXPECT_EQ(page->width(), Vorna::SettingsWindow::width - static_cast<int>(Vorna::SettingsView::sidebarWidth) - 1);
  // The record covers opening the window as well as selecting the page, so the accounts were
  // loaded exactly once in all.
  EXPECT_EQ(f.manager->take(), std::vector<std::string>{"loadAccounts"});
  // Hidden and settled while the loop and the scope are still alive, so work started by hiding can
  // finish.
  window.hide();
  f.settle();
}
