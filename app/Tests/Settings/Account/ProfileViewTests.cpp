/*
 * Shows the profile page, its card and the settings window as real widgets over a test main loop,
 * with the account and cloud replaced by recording ones. A test sets shared values, builds a view
 * on the fixture's store, then clicks or types and looks at what the widgets show, what the
 * account was asked and how often the page wanted its window closed. Nothing crosses from widget
 * to store and back until `settle` runs, so each action is followed by one before its result is
 * read. Some tests also take snapshots, labelled by scene, appearance and text size.
 */
#include "app/Tests/Settings/Account/ProfileTestSupport.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Settings/Account/AccountDeletionAlertView.hpp"
#include "app/Sources/Settings/Account/AccountRowButton.hpp"
#include "app/Sources/Settings/Account/ProfileCardView.hpp"
#include "app/Sources/Settings/Account/ProfileView.hpp"
#include "app/Sources/Settings/SettingsView.hpp"
#include "app/Sources/Settings/SettingsWindow.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::ProfileTesting {
namespace {

using Vorna::Testing::harness;
using Calls = std::vector<std::string>;
using Section = ProfileView::Section;

// Fixed sizes keep the snapshots comparable from run to run.
constexpr QSize pageSize{800, 460};
constexpr QSize cardSize{220, 110};

std::string appearanceName(ZelCore::Appearance appearance) {
  return appearance == ZelCore::Appearance::light ? "light" : "dark";
}

// Starts from the signed-out state and overrides the status and e-mail, so it can also build
// states that are not signed in, such as `authenticating` with an address.
AuthState signedInAs(std::string email, AuthenticationState state = AuthenticationState::authenticated) {
  AuthState auth = AuthState::signedOut();
  auth.authenticationState = state;
  auth.email = std::move(email);
  return auth;
}

// The page on its own store; cloud accounts count as set up (through a local fake's address)
// unless a test says otherwise.
// Set before the page's state reads the settings.
struct CloudSettings {
  explicit CloudSettings(bool configured) {
    // Loaded before the early return, since the tests compare English texts in the unconfigured
    // case too.
    loadEnglishStrings();
    // Returns without touching the environment, so the unconfigured case counts on both variables
    // being absent already.
    if (!configured) return;
    ::setenv("VORNA_CLOUD_SERVICE", "http://127.0.0.1:9", 1);
    ::setenv("VORNA_CLOUD_DATABASE", "http://127.0.0.1:9", 1);
  }
  // Removes both variables so the next fixture decides afresh; unsetting one that was never set
  // does no harm.
  ~CloudSettings() {
    ::unsetenv("VORNA_CLOUD_SERVICE");
    ::unsetenv("VORNA_CLOUD_DATABASE");
  }
};

// The order of the members matters, as they are built from top to bottom and destroyed in reverse.
// The settings and the temporary home come before anything reads them, the clock, account and
// uploads before the scope that hands them out, and the scope before the store that is made under
// it.
struct ProfileViewFixture {
  explicit ProfileViewFixture(bool configured = true) : settings(configured) {}

  CloudSettings settings;
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  // No test here advances this clock, so work that waits on it stays waiting.
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<RecordingAccount> account = std::make_shared<RecordingAccount>();
  std::shared_ptr<CallLog> uploads = std::make_shared<CallLog>();
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    installProfileDependencies(values, account, uploads);
    values.set<Platform::ContinuousClockKey>(clock);
    return values;
  }()};
  Platform::Store<ProfileFeature> store = Platform::makeStore<ProfileFeature>(ProfileFeature::State{});
  int dismissals = 0;
  int trayOpenings = 0;

  // The callbacks hold the fixture's address, so it must stay in place and outlive the view. Each
  // test declares the fixture first, which destroys the view before it.
  ProfileView::Props props() {
    return {.store = store, .dismissWindow = [this] { ++dismissals; }, .openAccountTray = [this] { ++trayOpenings; }};
  }
  // Alternates the main loop with the widget harness, because work done by one can queue work for
  // the other. The three rounds are a fixed number: a longer chain of hand-overs would need more.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
};

// Only `authenticated` leads to the signed-in section; an address alone does not, and a missing
// address does not prevent it.
TEST(ProfileView, TheAccountSectionFollowsTheAuthenticationState) {
  struct Case {
    const char* name;
    std::optional<AuthState> auth;
    Section expected;
  };
  const Case cases[] = {
      {"no state yet", std::nullopt, Section::signedOut},
      {"authenticating", signedInAs("ada@example.com", AuthenticationState::authenticating), Section::signedOut},
      {"code not on this computer", signedInAs("ada@example.com", AuthenticationState::unauthenticated),
       Section::signedOut},
      {"authenticated", signedInAs("ada@example.com"), Section::signedIn},
      {"authenticated without an e-mail", signedInAs(""), Section::signedIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileViewFixture f;
    // Set before the view exists, so this part checks the first showing; the sign-in further down
    // checks a change while the page is up.
    Platform::Shared(SharedKeys::authState).set(c.auth);
    ProfileView view(f.props());
    harness().show(view, pageSize);
    f.settle();
    EXPECT_EQ(view.shownSection(), c.expected);
    // Reading `c.auth` is sound here because the rows that expect this section all carry a state.
    // With an empty e-mail the line is just "Signed-in as " with its trailing space.
    if (c.expected == Section::signedIn) {
      EXPECT_EQ(view.emailLine()->text().toStdString(), "Signed-in as " + c.auth->email);
    }
    // A sign-in completed elsewhere shows at once.
    Platform::Shared(SharedKeys::authState).set(signedInAs("bo@example.com"));
    f.settle();
    EXPECT_EQ(view.shownSection(), Section::signedIn);
    // Hidden and settled while the view and its store are both alive, so whatever hiding sets off
    // runs before either is destroyed.
    view.hide();
    f.settle();
  }
}

TEST(ProfileView, WithoutCloudSettingsItSaysWhatIsMissingAndOffersNoTray) {
  ProfileViewFixture f(false);
  ProfileView view(f.props());
  harness().show(view, pageSize);
  f.settle();
  EXPECT_EQ(view.shownSection(), Section::notConfigured);
  EXPECT_TRUE(harness().texts(view).contains("Cloud accounts are not set up on this computer."));
  // Only checks that some reason is given; its wording is left open.
  EXPECT_FALSE(view.configurationProblem()->text().isEmpty());
  EXPECT_FALSE(view.createRow()->isVisible());
  view.hide();
  f.settle();
}

// No sign-in is set, so the page offers the row for creating an account; the click reaches the
// fixture through the `openAccountTray` callback.
TEST(ProfileView, TheCreateRowOpensTheTrayAndTheNameFieldShowsTheRecord) {
  ProfileViewFixture f;
  UserInfo info = UserInfo::blank();
  info.userName = "Ada";
  Platform::Shared(SharedKeys::userInfo).set(info);
  ProfileView view(f.props());
  harness().show(view, pageSize);
  f.settle();
  EXPECT_EQ(view.nameField()->text(), "Ada");
  Platform::UI::Testing::click(*view.createRow());
  EXPECT_EQ(f.trayOpenings, 1);
  // A name saved from elsewhere shows up (while the field is not being edited).
  view.setFocus();
  info.userName = "Ada L.";
  // Written to the shared record and not sent to the store, as a save from another part of the app
  // would be.
  Platform::Shared(SharedKeys::userInfo).set(info);
  f.settle();
  EXPECT_EQ(view.nameField()->text(), "Ada L.");
  view.hide();
  f.settle();
}

TEST(ProfileView, TheNameFieldsFocusAndTheStoresFocusedFieldFollowEachOther) {
  ProfileViewFixture f;
  ProfileView view(f.props());
  harness().show(view, pageSize);
  // In Qt a widget reports having focus only inside the active window, so the focus checks below
  // depend on this.
  view.activateWindow();
  f.settle();
  QWidget& entry = view.nameField()->entry();
  // Showing the page may already have focused the field, so the test starts by clearing it.
  entry.clearFocus();
  f.settle();
  EXPECT_EQ(f.store.state().focusedField, std::nullopt);
  entry.setFocus(Qt::MouseFocusReason);
  f.settle();
  EXPECT_EQ(f.store.state().focusedField, ProfileFeature::Field::userName);
  entry.clearFocus();
  f.settle();
  EXPECT_EQ(f.store.state().focusedField, std::nullopt);
  // From here the direction turns round: the store is told first and the widget has to follow,
  // both in taking focus and in losing it.
  f.store.send(ProfileFeature::SetFocusedField{ProfileFeature::Field::userName});
  f.settle();
  EXPECT_TRUE(entry.hasFocus());
  f.store.send(ProfileFeature::SetFocusedField{std::nullopt});
  f.settle();
  EXPECT_FALSE(entry.hasFocus());
  view.hide();
  f.settle();
}

// The recording account only logs a sign-out and leaves the authentication state alone, and the
// dismissal is only counted. The page therefore stays signed in and visible, and its row can be
// clicked a second time.
TEST(ProfileView, SignOutClosesTheWindowAtOnceOrAfterTheUnsentChangesAnswer) {
  ProfileViewFixture f;
  Platform::Shared(SharedKeys::authState).set(signedInAs("ada@example.com"));
  ProfileView view(f.props());
  harness().show(view, pageSize);
  f.settle();
  Platform::UI::Testing::click(*view.signOutRow());
  f.settle();
  EXPECT_EQ(f.dismissals, 1);
  EXPECT_EQ(f.account->log->take(), Calls{"signOut"});

  Platform::Shared(SharedKeys::unsentCloudChanges).set(3);
  Platform::UI::Testing::click(*view.signOutRow());
  f.settle();
  // Still 1 from the first sign-out: with three changes unsent the window must stay until the
  // question is answered.
  EXPECT_EQ(f.dismissals, 1);
  ASSERT_NE(view.unsentChangesAlert(), nullptr);
  harness().snapshot(*view.unsentChangesAlert(), "profile-unsent-changes");
  view.unsentChangesAlert()->confirm();
  f.settle();
  EXPECT_EQ(f.dismissals, 2);
  // The log was emptied after the first sign-out, so this single entry belongs to the confirmed
  // one.
  EXPECT_EQ(f.account->log->take(), Calls{"signOut"});
  view.hide();
  f.settle();
}

// The account is set to refuse, which keeps the confirmation open after the attempt and lets one
// test cover the empty password, the failure and the cancelling.
TEST(ProfileView, TheDeletionAsksForThePasswordAndShowsWhyItFailed) {
  ProfileViewFixture f;
  f.account->deletes = false;
  Platform::Shared(SharedKeys::authState).set(signedInAs("ada@example.com"));
  ProfileView view(f.props());
  harness().show(view, pageSize);
  f.settle();
  Platform::UI::Testing::click(*view.deleteRow());
  f.settle();
  // The window stays open: the confirmation is answered here.
  EXPECT_EQ(f.dismissals, 0);
  AccountDeletionAlertView* alert = view.deletionAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_FALSE(alert->deleteButton()->isEnabled());
  // Calls the confirmation directly, past the disabled button, to show that an empty password does
  // not reach the account that way either.
  alert->confirm();
  f.settle();
  EXPECT_EQ(f.account->log->take(), Calls{});

  // The text field wraps a QLineEdit; typing into that one sends real key events, so the button is
  // enabled by the same path a user would take.
  auto* entry = alert->passwordField()->findChild<QLineEdit*>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
  QTest::keyClicks(entry, "secret");
  f.settle();
  EXPECT_TRUE(alert->deleteButton()->isEnabled());
  Platform::UI::Testing::click(*alert->deleteButton());
  f.settle();
  EXPECT_EQ(f.account->log->take(), Calls{"deleteAccount secret"});
  EXPECT_TRUE(alert->showsFailure());
  EXPECT_EQ(alert->failureText(), "The password is invalid.");
  // A refused deletion leaves the user signed in.
  EXPECT_EQ(view.shownSection(), Section::signedIn);
  alert->cancel();
  f.settle();
  // Once cancelled, the view no longer has a confirmation, so `alert` must not be used from here
  // on.
  EXPECT_EQ(view.deletionAlert(), nullptr);
  view.hide();
  f.settle();
}

// Two text sizes, two appearances and five scenes give 20 pictures. The first is
// "profile-signed-in-light-1.0": the scene's name, the appearance, then the size.
TEST(ProfileView, SnapshotsInLightAndDarkAtTwoTextSizes) {
  enum class Scene { signedIn, signedOut, notConfigured, deletion, deleting };
  // `deleting` is labelled "deletion-failed" because the account refuses, so the picture shows the
  // outcome and not the attempt under way.
  const std::pair<Scene, const char*> scenes[] = {{Scene::signedIn, "signed-in"},
                                                  {Scene::signedOut, "signed-out"},
                                                  {Scene::notConfigured, "not-configured"},
                                                  {Scene::deletion, "deletion"},
                                                  {Scene::deleting, "deletion-failed"}};
  for (const double factor : {1.0, 1.4}) {
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      for (const auto& [scene, name] : scenes) {
        const std::string label =
            std::string(name) + "-" + appearanceName(appearance) + (factor == 1.0 ? "-1.0" : "-1.4");
        SCOPED_TRACE(label);
        ProfileViewFixture f(scene != Scene::notConfigured);
        f.account->deletes = false;
        // The size, the record and the sign-in are all set before the view is built, so its first
        // layout already uses them.
        Platform::Shared(ZelCore::fontFactor).set(factor);
        UserInfo info = UserInfo::blank();
        info.userName = "Ada Lovelace";
        Platform::Shared(SharedKeys::userInfo).set(info);
        // The unconfigured scene is given a signed-in state as well; the missing settings still
        // decide which section it shows.
        if (scene != Scene::signedOut) Platform::Shared(SharedKeys::authState).set(signedInAs("ada@example.com"));
        ProfileView view(f.props());
        Theme::setAppearance(view, appearance);
        harness().show(view, pageSize);
        f.settle();
        if (scene == Scene::deletion || scene == Scene::deleting) {
          Platform::UI::Testing::click(*view.deleteRow());
          f.settle();
          ASSERT_NE(view.deletionAlert(), nullptr);
          // The confirmation gets its appearance separately, so its picture matches the label as
          // the page's does.
          Theme::setAppearance(*view.deletionAlert(), appearance);
          if (scene == Scene::deleting) {
            QTest::keyClicks(view.deletionAlert()->passwordField()->findChild<QLineEdit*>(), "secret");
            // Only starts the deletion; the settle after this block lets the refusal arrive, so
            // the snapshot includes the failure text.
            view.deletionAlert()->confirm();
          }
          f.settle();
          harness().snapshot(*view.deletionAlert(), "profile-" + label);
        } else {
          harness().snapshot(view, "profile-" + label);
        }
        view.hide();
        f.settle();
        // Puts the normal size back while the fixture is still there, so 1.4 is not left behind
        // after the last scene.
        Platform::Shared(ZelCore::fontFactor).set(1.0);
      }
    }
  }
}

// The badge needs the "betaTester" entry to be present and true: an entry set to false, other
// badges alone, or no badges at all leave it hidden.
TEST(ProfileCardView, ShowsTheNameOrThePlaceholderAndTheBadgeOnlyForABetaTester) {
  struct Case {
    const char* name;
    std::string userName;
    std::optional<std::map<std::string, bool>> badges;
    bool badge;
  };
  const Case cases[] = {
      {"beta tester", "Ada", std::map<std::string, bool>{{"betaTester", true}}, true},
      {"badge set to false", "Ada", std::map<std::string, bool>{{"betaTester", false}}, false},
      {"other badges only", "Ada", std::map<std::string, bool>{{"early", true}}, false},
      {"no badges at all", "", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileViewFixture f;
    UserInfo info = UserInfo::blank();
    info.userName = c.userName;
    info.badges = c.badges;
    Platform::Shared(SharedKeys::userInfo).set(info);
    ProfileCardView card;
    harness().show(card, cardSize);
    f.settle();
    EXPECT_EQ(card.showsBadge(), c.badge);
    EXPECT_EQ(card.nameText().toStdString(), c.userName.empty() ? "Vorna User" : c.userName);
    EXPECT_EQ(card.showsPlaceholderName(), c.userName.empty());
    card.hide();
    f.settle();
  }
  // A saved name replaces the placeholder.
  ProfileViewFixture f;
  // The rows above set the record before the card is built; this card starts without a name and
  // must follow a change while it is on screen.
  ProfileCardView card;
  harness().show(card, cardSize);
  f.settle();
  EXPECT_EQ(card.nameText(), "Vorna User");
  UserInfo named = UserInfo::blank();
  named.userName = "Grace";
  Platform::Shared(SharedKeys::userInfo).set(named);
  f.settle();
  EXPECT_EQ(card.nameText(), "Grace");
  card.hide();
  f.settle();
}

TEST(ProfileCardView, SnapshotsWithAndWithoutTheBadge) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    for (const bool badge : {false, true}) {
      ProfileViewFixture f;
      UserInfo info = UserInfo::blank();
      // The card without the badge also has no name, so these pictures cover the placeholder too,
      // as in "profile-card-plain-light".
      info.userName = badge ? "Ada Lovelace" : "";
      if (badge) info.badges = std::map<std::string, bool>{{"betaTester", true}};
      Platform::Shared(SharedKeys::userInfo).set(info);
      ProfileCardView card;
      Theme::setAppearance(card, appearance);
      harness().show(card, cardSize);
      f.settle();
      harness().snapshot(card, "profile-card-" + std::string(badge ? "badge-" : "plain-") + appearanceName(appearance));
      card.hide();
      f.settle();
    }
  }
}

// Uses the whole window, which builds its own page, so the fixture's props and dismissal counter
// play no part and closing is read from the window itself.
TEST(SettingsWindow, OpensOnTheProfileWithTheCardAtTheSidebarsFootAndSignOutClosesIt) {
  ProfileViewFixture f;
  // The window reports its screen; this test does not look at the reports.
  struct SilentTracker final : AppTracker {
    void trackEvent(Event, const Properties&) const override {}
  };
  Platform::DependencyScope withTracker{[] {
    // Starts from the current values so the fixture's account, cloud and clock stay in force and
    // only the tracker is added. This scope is declared after the fixture and before the window,
    // so it outlasts the window and ends before the fixture's own scope.
    auto values = Platform::DependencyValues::current();
    values.set<AppTrackerKey>(std::make_shared<SilentTracker>());
    return values;
  }()};
  Platform::Shared(SharedKeys::authState).set(signedInAs("ada@example.com"));
  SettingsWindow window;
  harness().show(window, {SettingsWindow::width, SettingsWindow::height});
  f.settle();
  ASSERT_NE(window.view(), nullptr);
  EXPECT_EQ(window.view()->selectedPage(), SettingsPage::profile);
  // The cast gives null for any other page, which the next check reports before the page is used.
  auto* page = dynamic_cast<ProfileView*>(window.view()->pageWidget());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());

  const ProfileCardView* card = window.view()->profileCard();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->isVisible());
  const QWidget* sidebar = window.view()->sidebar();
  // Puts the card's corner in the sidebar's coordinates, since its own position is relative to its
  // direct parent.
  const QRect at(card->mapTo(sidebar, QPoint(0, 0)), card->size());
  const int inset = static_cast<int>(ZelCore::SpacingManager::defaultSpacing);
  EXPECT_EQ(at.left(), inset);
  // Adds left and width because QRect's `right()` is one less than that sum. With a left of 10 and
  // a width of 180 in a sidebar 200 wide the gap is 10, while `right()` is 189 and would give 11.
  EXPECT_EQ(sidebar->width() - (at.left() + at.width()), inset);
  EXPECT_EQ(sidebar->height() - (at.top() + at.height()), inset);

  // No unsent changes are set, so the sign-out asks nothing and the window closes at once.
  Platform::UI::Testing::click(*page->signOutRow());
  f.settle();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(f.account->log->take(), Calls{"signOut"});
}

}  // namespace
}  // namespace Vorna::ProfileTesting
