/*
 * Shows the onboarding pages in a real widget harness and works them by key and click, from the
 * welcome page through the notification preferences to the end. Input goes to the store or
 * straight to shared settings, and the pages are then checked for what they display. Because
 * updates arrive through the loop, tests settle the fixture between an input and a check that
 * depends on it. One test calls the list logic directly, and the last ones check fit at large text
 * and take snapshots.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <string>
#include <vector>

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Onboarding/NotificationPreferencesOnboardingView.hpp"
#include "app/Sources/Onboarding/OnboardingView.hpp"
#include "app/Sources/Onboarding/OnboardingWelcomeView.hpp"
#include "app/Tests/Navigation/ShellFakes.hpp"
#include "app/Tests/Onboarding/ViewHarness.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using Vorna::EventNotificationType;
using Vorna::NotificationPreferencesOnboardingView;
using Vorna::OnboardingFeature;
using Vorna::OnboardingStage;
using Vorna::OnboardingView;
using Vorna::OnboardingWelcomeView;
using Vorna::Testing::harness;
using Kind = EventNotificationType::Kind;
namespace SharedKeys = Vorna::SharedKeys;

namespace {

// Member order matters here: the fakes and the list of opened addresses are used by the scope's
// values, and the scope must be open before the store is made.
struct OnboardingViewFixture {
  // Runs after the members are built but before a test creates a view, so the labels find their
  // English texts.
  OnboardingViewFixture() { Vorna::loadEnglishStrings(); }
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  Vorna::Testing::ShellFakes fakes;
  std::vector<std::string> opened;
  // Built by a lambda called on the spot, so the values are complete when the scope opens. The
  // address opener records instead of opening anything and reports success.
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    fakes.install(values);
    values.set<Vorna::OpenURLKey>([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    return values;
  }()};
  // Made while the scope above is active, so its effects work with the fakes.
  Platform::Store<OnboardingFeature> store = Platform::makeStore<OnboardingFeature>(OnboardingFeature::State{});

  // Runs the loop, lets the widgets catch up, then runs the loop again for work that the widgets
  // queued in the meantime.
  void settle() {
    loop.runUntilIdle();
    harness().settle();
    loop.runUntilIdle();
  }
  // Reads the stored list anew at each call, so it reflects the latest click.
  std::vector<EventNotificationType> offsets() const { return Platform::Shared(SharedKeys::defaultEventNotifications).value(); }
};

}  // namespace

TEST(OnboardingWelcomeView, showsTheGreetingAndGetStartedHasTheFocus) {
  OnboardingViewFixture f;
  OnboardingView view({.maxFrameWidth = 400, .store = f.store});
  harness().show(view, {1000, 600});
  auto* welcome = dynamic_cast<OnboardingWelcomeView*>(view.page()->findChild<OnboardingWelcomeView*>());
  ASSERT_NE(welcome, nullptr);
  // The greeting's labels are found by their text, line breaks included, so a changed break fails
  // the test as well.
  QStringList texts;
  for (const QLabel* label : view.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Welcome to Vorna"));
  EXPECT_TRUE(texts.contains("Keep track of your\nprojects, tasks and\nevents, in one place"));
  EXPECT_EQ(welcome->getStartedButton()->props().text, "Get Started");
  EXPECT_EQ(welcome->getStartedButton()->props().trailingIcon, std::optional<std::string>("arrow.forward"));
  // Without a web domain the two labels are plain text.
  EXPECT_EQ(welcome->consentLabel()->text(), "By continuing, you agree with our<br>Terms and Privacy Policy.");
  EXPECT_TRUE(welcome->getStartedButton()->hasFocus());
  // Get Started is capped at the container's width; the texts use the whole page.
  EXPECT_LE(welcome->getStartedButton()->width(), 400);
  EXPECT_GT(welcome->consentLabel()->width(), 400);

  // Tab has to reach the consent text, or its links could not be used from the keyboard.
  QTest::keyClick(welcome->getStartedButton(), Qt::Key_Tab);
  EXPECT_TRUE(welcome->consentLabel()->hasFocus());  // the links come next
}

TEST(OnboardingWelcomeView, returnOnGetStartedShowsThePreferences) {
  OnboardingViewFixture f;
  OnboardingView view({.maxFrameWidth = 400, .store = f.store});
  harness().show(view, {1000, 600});
  auto* welcome = view.page()->findChild<OnboardingWelcomeView*>();
  ASSERT_NE(welcome, nullptr);
  QTest::keyClick(welcome->getStartedButton(), Qt::Key_Return);
  f.settle();
  EXPECT_EQ(f.store.state().stage, OnboardingStage::notificationPreferences);
  // The page is looked up again after settling, because the change of stage puts another page in
  // place of the welcome view.
  EXPECT_NE(view.page()->findChild<NotificationPreferencesOnboardingView*>(), nullptr);
}

TEST(OnboardingWelcomeView, consentLinksOpenTheirPagesOnTheWebDomain) {
  OnboardingViewFixture f;
  // Set before the view exists, so the first text it builds already has links.
  Platform::Shared(SharedKeys::webDomain).set(std::string("planner.example"));
  OnboardingWelcomeView welcome({.maxFrameWidth = 400, .store = f.store});
  harness().show(welcome, {1000, 600});
  EXPECT_TRUE(welcome.consentLabel()->text().contains("href=\"https://planner.example/terms\""));
  EXPECT_TRUE(welcome.consentLabel()->text().contains("href=\"https://planner.example/privacy\""));
  // Emits the label's signal directly, standing in for a click on the link. The address must reach
  // the opener unchanged.
  Q_EMIT welcome.consentLabel()->linkActivated("https://planner.example/privacy");
  EXPECT_EQ(f.opened, std::vector<std::string>{"https://planner.example/privacy"});
  // A later change of the setting takes effect at once.
  Platform::Shared(SharedKeys::webDomain).set(std::string());
  // The view follows the setting through the loop; with an empty domain it falls back to plain
  // labels without being rebuilt by the test.
  f.settle();
  EXPECT_FALSE(welcome.consentLabel()->text().contains("href"));
}

TEST(NotificationPreferencesOnboardingView, defaultsShowBothSwitchesOnAndOneActiveOffset) {
  OnboardingViewFixture f;
  NotificationPreferencesOnboardingView page({.store = f.store});
  harness().show(page, {400, 600});
  EXPECT_TRUE(page.morningOverviewSwitch()->isOn());
  EXPECT_TRUE(page.eventNotificationsSwitch()->isOn());
  EXPECT_TRUE(page.isSelectorShown());
  // The button's accessible name counts the stored offsets, and the default list holds one.
  EXPECT_EQ(page.selectorButton()->accessibleName(), "1 active");
  EXPECT_EQ(page.morningOverviewSwitch()->accessibleName(), "Morning overview");
  EXPECT_EQ(page.eventNotificationsSwitch()->accessibleName(), "Event Notifications");

  Platform::UI::Testing::click(*page.morningOverviewSwitch());
  f.settle();
  // The switch writes the shared setting directly; no Done is needed for it to take effect.
  EXPECT_FALSE(Platform::Shared(SharedKeys::morningOverview).value());

  Platform::UI::Testing::click(page.selectorButton()->button());
  f.settle();
  ASSERT_TRUE(page.selectorButton()->isSelected());
  // Fetched after the click has opened the selector, since the rows are searched for inside its
  // content.
  QWidget* panel = page.selectorButton()->panelContent();
  ASSERT_NE(panel, nullptr);
  const auto rows = panel->findChildren<Vorna::PickerButton*>();
  ASSERT_EQ(rows.size(), 4);
  std::vector<bool> selected;
  for (const auto* row : rows) selected.push_back(row->mark() == std::optional<std::string>("checkmark.circle.fill"));
  // The marks follow the order of the rows, so index 2 is the ten-minute offset and index 0 the
  // start of the event.
  EXPECT_EQ(selected, (std::vector<bool>{false, false, true, false}));  // only "10 minutes before"

  // A click selects by appending and closes the panel.
  Platform::UI::Testing::click(*rows[0]);
  f.settle();
  // The new offset goes to the end: the list keeps the order of selection, not that of the rows.
  EXPECT_EQ(f.offsets(), (std::vector<EventNotificationType>{Kind::tenMinutesBefore, Kind::startOfEvent}));
  EXPECT_FALSE(page.selectorButton()->isSelected());
  EXPECT_EQ(page.selectorButton()->accessibleName(), "2 active");
}

// The event switch has no stored value of its own in these checks: turning it off empties the
// list, and turning it on writes a fresh default.
TEST(NotificationPreferencesOnboardingView, theEventSwitchEmptiesOrResetsTheList) {
  OnboardingViewFixture f;
  Platform::Shared(SharedKeys::defaultEventNotifications)
      .set({Kind::fiveMinutesBefore, EventNotificationType::custom(1200)});
  NotificationPreferencesOnboardingView page({.store = f.store});
  harness().show(page, {400, 600});
  EXPECT_EQ(page.selectorButton()->accessibleName(), "2 active");  // the custom one counts
  Platform::UI::Testing::click(*page.eventNotificationsSwitch());
  f.settle();
  EXPECT_TRUE(f.offsets().empty());
  EXPECT_FALSE(page.isSelectorShown());
  Platform::UI::Testing::click(*page.eventNotificationsSwitch());
  f.settle();
  // The five-minute and custom offsets from before are not restored; the list restarts with ten
  // minutes alone.
  EXPECT_EQ(f.offsets(), std::vector<EventNotificationType>{Kind::tenMinutesBefore});
  EXPECT_TRUE(page.isSelectorShown());
}

TEST(NotificationPreferencesOnboardingView, aClickOnARowTogglesItsOffset) {
  using List = std::vector<EventNotificationType>;
  // Offsets are removed by value, so {5, 10, 5} with 5 clicked becomes {10}. Custom offsets have
  // no row to click, which is why they must pass through untouched.
  const struct {
    const char* name;
    List before;
    Kind clicked;
    List after;
  } rows[] = {
      {"selecting appends", {Kind::tenMinutesBefore}, Kind::startOfEvent, {Kind::tenMinutesBefore, Kind::startOfEvent}},
      {"deselecting the last empties", {Kind::tenMinutesBefore}, Kind::tenMinutesBefore, {}},
      {"a twice-stored offset loses both", {Kind::fiveMinutesBefore, Kind::tenMinutesBefore, Kind::fiveMinutesBefore},
       Kind::fiveMinutesBefore, {Kind::tenMinutesBefore}},
      {"a custom offset stays", {EventNotificationType::custom(60)}, Kind::startOfEvent,
       {EventNotificationType::custom(60), Kind::startOfEvent}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NotificationPreferencesOnboardingView::toggled(row.before, row.clicked), row.after);
  }
}

TEST(NotificationPreferencesOnboardingView, doneEndsOnboarding) {
  OnboardingViewFixture f;
  NotificationPreferencesOnboardingView page({.store = f.store});
  harness().show(page, {400, 600});
  EXPECT_EQ(page.doneButton()->props().text, "Done");
  Platform::UI::Testing::click(*page.doneButton());
  f.settle();
  // The flag is set through the store's action, so this also shows that the button is connected to
  // it.
  EXPECT_TRUE(Platform::Shared(SharedKeys::finishedOnboarding).value());
}

TEST(OnboardingView, bothPagesFitAtTextScale19In1000By600) {
  OnboardingViewFixture f;
  // Applied before the view is built, so the first layout already uses the enlarged text.
  Platform::Shared(ZelCore::fontFactor).set(1.9);
  OnboardingView view({.maxFrameWidth = 400, .store = f.store});
  harness().show(view, {1000, 600});
  // Takes the widget's frame in the view's coordinates, so it must be a descendant of the view.
  // The height is tested too, as a widget squeezed to nothing would not be usable even where its
  // position is inside.
  const auto inside = [&](const QWidget& w) {
    const QRect frame(w.mapTo(&view, QPoint(0, 0)), w.size());
    return view.rect().contains(frame) && w.height() > 0;
  };
  auto* welcome = view.page()->findChild<OnboardingWelcomeView*>();
  ASSERT_NE(welcome, nullptr);
  EXPECT_TRUE(inside(*welcome->getStartedButton()));
  EXPECT_TRUE(inside(*welcome->consentLabel()));
  // Moves on by action instead of by click, so the second page's fit is tested independently of
  // the button.
  f.store.send(OnboardingFeature::UpdateStage{OnboardingStage::notificationPreferences});
  f.settle();
  auto* page = view.page()->findChild<NotificationPreferencesOnboardingView*>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(inside(*page->doneButton()));
  EXPECT_TRUE(inside(*page->eventNotificationsSwitch()));
  Platform::Shared(ZelCore::fontFactor).set(1.0);
}

TEST(OnboardingView, snapshotsOfBothPagesInLightAndDark) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string suffix = appearance == ZelCore::Appearance::light ? "light" : "dark";
    // A new fixture for each appearance: the second round starts again at the welcome page with
    // default settings, not where the first one stopped.
    OnboardingViewFixture f;
    Platform::Shared(SharedKeys::webDomain).set(std::string("planner.example"));
    OnboardingView view({.maxFrameWidth = 400, .store = f.store});
    // Set before showing, so the first picture is already in the right colours.
    Vorna::Theme::setAppearance(view, appearance);
    harness().show(view, {1000, 600});
    harness().snapshot(view, "onboarding-welcome-" + suffix);
    f.store.send(OnboardingFeature::UpdateStage{OnboardingStage::notificationPreferences});
    f.settle();
    auto* page = view.page()->findChild<NotificationPreferencesOnboardingView*>();
    ASSERT_NE(page, nullptr);
    // Opens the selector so that the picture includes its panel.
    Platform::UI::Testing::click(page->selectorButton()->button());
    f.settle();
    // Captures the whole window, not just the view, so that anything shown over the view within
    // that window is in the picture.
    harness().snapshot(*view.window(), "onboarding-preferences-" + suffix);
  }
}
