/*
 * Checks how the app's main feature answers window, appearance, onboarding, link and sign-in
 * actions. Each test puts the fixture's fakes into a TestStore, sends actions and describes in a
 * lambda the state changes it expects; a send without a lambda expects none. Work started by an
 * action runs when the test calls runUntilIdle or advance, and the fakes write their calls to one
 * shared log, which is then compared in order. Some state, such as the selected page or the
 * onboarding flag, is shared and can also be set from outside the store.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Navigation/AppFeature.hpp"
#include "app/Tests/Navigation/ShellFakes.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using namespace std::chrono_literals;
using Vorna::AppFeature;
using Vorna::DeepLinkRoute;
using Vorna::Panel;
using Vorna::ScenePhase;
namespace SharedKeys = Vorna::SharedKeys;
using Calls = std::vector<std::string>;

namespace {

// Declared before the store in each test, so it outlives the store, whose dependencies come from
// these fakes.
struct AppFixture {
  Platform::SharedTesting::TemporaryHome home;
  Vorna::Testing::ShellFakes fakes;
  Platform::LogRecorder logs;

  // The defaults, active and visible, are the plain case; tests about phase or visibility pass
  // their own.
  AppFeature::State state(ScenePhase phase = ScenePhase::active, bool visible = true) const {
    AppFeature::State s;
    s.currentScenePhase = phase;
    s.isMainWindowVisible = visible;
    return s;
  }
  // The returned function keeps a pointer to this fixture, so the fixture must stay in place until
  // the store has used it.
  Platform::TestStore<AppFeature>::Prepare prepare() {
    return [this](auto& values) { fakes.install(values); };
  }
};

}  // namespace

TEST(AppFeature, maintenanceModeFollowsPhaseAndVisibility) {
  // The mode is visibleActive only when the app is both active and visible; every other pairing
  // gives hiddenOrClosed. Refreshes depend on the phase alone: becoming active starts them even
  // while hidden, and they come before the mode is set, whereas showing the window starts none.
  // The "#1" is the modeSequence that the decision was given.
  const struct {
    const char* name;
    ScenePhase phase;
    bool visible;
    AppFeature::Action action;
    Calls calls;
  } rows[] = {
      {"becoming active while hidden still refreshes, then hides", ScenePhase::inactive, false,
       AppFeature::ScenePhaseChanged{ScenePhase::active},
       {"refreshForegroundTaskGraph", "refreshForegroundEvents", "setMaintenanceActivityMode hiddenOrClosed #1"}},
      {"becoming active while visible", ScenePhase::background, true, AppFeature::ScenePhaseChanged{ScenePhase::active},
       {"refreshForegroundTaskGraph", "refreshForegroundEvents", "setMaintenanceActivityMode visibleActive #1"}},
      {"shown while inactive", ScenePhase::inactive, false, AppFeature::MainWindowVisibilityChanged{true},
       {"setMaintenanceActivityMode hiddenOrClosed #1"}},
      {"shown while in the background", ScenePhase::background, false, AppFeature::MainWindowVisibilityChanged{true},
       {"setMaintenanceActivityMode hiddenOrClosed #1"}},
      {"shown while active: no refresh", ScenePhase::active, false, AppFeature::MainWindowVisibilityChanged{true},
       {"setMaintenanceActivityMode visibleActive #1"}},
      {"hidden while active", ScenePhase::active, true, AppFeature::MainWindowVisibilityChanged{false},
       {"setMaintenanceActivityMode hiddenOrClosed #1"}},
      {"to the background while visible", ScenePhase::active, true, AppFeature::ScenePhaseChanged{ScenePhase::background},
       {"setMaintenanceActivityMode hiddenOrClosed #1"}},
      {"inactive while visible", ScenePhase::active, true, AppFeature::ScenePhaseChanged{ScenePhase::inactive},
       {"setMaintenanceActivityMode hiddenOrClosed #1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new fixture for each row keeps one row's calls and shared values out of the next.
    AppFixture f;
    Platform::TestStore<AppFeature> store(f.state(row.phase, row.visible), f.prepare());
    // Only the field that the row's action carries should change, and get_if picks it by the
    // action's type. Any of these actions also counts as a decision, so modeSequence goes from 0
    // to 1.
    store.send(row.action, [&](auto& s) {
      if (const auto* phase = std::get_if<AppFeature::ScenePhaseChanged>(&row.action)) s.currentScenePhase = phase->newPhase;
      if (const auto* seen = std::get_if<AppFeature::MainWindowVisibilityChanged>(&row.action)) s.isMainWindowVisible = seen->isVisible;
      s.modeSequence = 1;
    });
    store.runUntilIdle();
    EXPECT_EQ(f.fakes.log->take(), row.calls);
  }
}

TEST(AppFeature, aSlowActivationNeverOverridesALaterDecision) {
  AppFixture f;
  // Holds the activation inside its refreshes, which leaves time for the window to be hidden
  // before its mode is set.
  f.fakes.sync->refreshDelay = 5s;
  Platform::TestStore<AppFeature> store(f.state(ScenePhase::inactive, true), f.prepare());
  store.send(AppFeature::ScenePhaseChanged{ScenePhase::active}, [](auto& s) {
    s.currentScenePhase = ScenePhase::active;
    s.modeSequence = 1;
  });
  // Hiding has no refresh to wait for, so decision 2 reaches the sync before decision 1 does.
  store.send(AppFeature::MainWindowVisibilityChanged{false}, [](auto& s) {
    s.isMainWindowVisible = false;
    s.modeSequence = 2;
  });
  store.runUntilIdle();
  EXPECT_EQ(f.fakes.sync->maintenanceActivityMode(), Vorna::SyncMaintenanceActivityMode::hiddenOrClosed);
  store.advance(5s);  // the activation's refreshes end and its older decision arrives
  EXPECT_EQ(f.fakes.log->take(), (Calls{"refreshForegroundTaskGraph", "setMaintenanceActivityMode hiddenOrClosed #2",
                                        "refreshForegroundEvents", "setMaintenanceActivityMode visibleActive #1"}));
  // The late call did arrive, as the log shows, but its number 1 is lower than the 2 already
  // applied, so the mode stays as it was. Without the numbers, a hidden window would end up as
  // visibleActive.
  EXPECT_EQ(f.fakes.sync->maintenanceActivityMode(), Vorna::SyncMaintenanceActivityMode::hiddenOrClosed);
}

TEST(AppFeature, fullScreenOnlySetsItsFlag) {
  AppFixture f;
  Platform::TestStore<AppFeature> store(f.state(), f.prepare());
  store.send(AppFeature::FullScreenToggled{true}, [](auto& s) { s.isAppInFullScreen = true; });
  store.send(AppFeature::FullScreenToggled{false}, [](auto& s) { s.isAppInFullScreen = false; });
  store.runUntilIdle();
  // Going through the store's waiting work first makes the empty log mean something: no call was
  // started at all.
  EXPECT_TRUE(f.fakes.log->take().empty());
}

TEST(AppFeature, everyAppearanceRunsTheAppOpenMaintenanceWithTheDate) {
  AppFixture f;
  Platform::TestStore<AppFeature> store(f.state(), f.prepare());
  // No lambda: appearing changes no state. Sending it twice shows that nothing limits the
  // maintenance to the first appearance.
  store.send(AppFeature::OnAppear{});
  store.send(AppFeature::OnAppear{});
  store.runUntilIdle();
  EXPECT_EQ(f.fakes.log->take(), (Calls{"runOnAppOpen at 780000000", "runOnAppOpen at 780000000"}));
}

TEST(AppFeature, onboardingActionsReachOnlyTheOnboardingState) {
  AppFixture f;
  Platform::TestStore<AppFeature> store(f.state(), f.prepare());
  store.send(AppFeature::OnboardingAction{
                 Vorna::OnboardingFeature::UpdateStage{Vorna::OnboardingStage::notificationPreferences}},
             [](auto& s) { s.onboardingState.stage = Vorna::OnboardingStage::notificationPreferences; });
  // Finishing sets the shared flag at once; the tracking and the sync follow as work. The stage
  // change before it adds nothing to the log.
  store.send(AppFeature::OnboardingAction{Vorna::OnboardingFeature::FinishedOnboarding{}},
             [](auto& s) { s.finishedOnboarding.set(true); });
  store.runUntilIdle();
  EXPECT_TRUE(store.state().finishedOnboarding.value());
  EXPECT_EQ(f.fakes.log->take(), (Calls{"track Onboarding Completed", "performSync cloudSync=false"}));
}

TEST(AppFeature, linksWaitForTheLayoutAndAreDroppedDuringOnboarding) {
  AppFixture f;
  Platform::TestStore<AppFeature> store(f.state(), f.prepare());
  // The missing lambda matters here: the link must not be left in pendingLinks, or it would open
  // after onboarding.
  store.send(AppFeature::OpenDeepLink{{DeepLinkRoute::Planner{}}});  // onboarding shows: dropped
  EXPECT_EQ(store.state().selectedPage.value(), Panel(Panel::Kind::today));
  ASSERT_EQ(f.logs.entries("DeepLink").size(), 1u);
  EXPECT_EQ(f.logs.entries("DeepLink")[0].message, "Link dropped: onboarding is not finished");

  // Set from outside the store, so the next send is where the change shows up in its state. That
  // is why the lambda below lists finishedOnboarding along with the queued link.
  Platform::Shared(SharedKeys::finishedOnboarding).set(true);
  const DeepLinkRoute planner{DeepLinkRoute::Planner{}};
  const DeepLinkRoute project{DeepLinkRoute::Project{"P1"}};
  store.send(AppFeature::OpenDeepLink{planner}, [&](auto& s) {
    s.finishedOnboarding.set(true);
    s.pendingLinks = {planner};
  });
  store.send(AppFeature::OpenDeepLink{project}, [&](auto& s) { s.pendingLinks = {planner, project}; });
  EXPECT_EQ(store.state().selectedPage.value(), Panel(Panel::Kind::today));
  // Empties the queue in order of arrival: the planner is opened first and then P1, so P1 is the
  // page that remains. The reverse order would end on the planner.
  store.send(AppFeature::LinksReady{}, [](auto& s) {
    s.linksReady = true;
    s.pendingLinks.clear();
    s.selectedPage.set(Panel::project("P1"));
  });
  EXPECT_EQ(store.state().selectedPage.value(), Panel::project("P1"));  // in the order they came
  // A second signal finds the queue empty and the flag already set, so nothing changes.
  store.send(AppFeature::LinksReady{});
}

TEST(AppFeature, pageLinksSelectTheirPage) {
  const struct {
    const char* name;
    DeepLinkRoute route;
    Panel page;
  } rows[] = {
      {"planner", {DeepLinkRoute::Planner{}}, Panel(Panel::Kind::planner)},
      {"today", {DeepLinkRoute::Today{}}, Panel(Panel::Kind::today)},
      {"a project, stored or not", {DeepLinkRoute::Project{"nowhere"}}, Panel::project("nowhere")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AppFixture f;
    Platform::Shared(SharedKeys::finishedOnboarding).set(true);
    // Starts on a page that no row leads to. From the default page, today, the row for today would
    // change nothing and so prove nothing.
    Platform::Shared(SharedKeys::selectedPage).set(Panel(Panel::Kind::inbox));
    auto initial = f.state();
    // With the layout marked as ready, the link is followed at once and not queued.
    initial.linksReady = true;
    Platform::TestStore<AppFeature> store(std::move(initial), f.prepare());
    store.send(AppFeature::OpenDeepLink{row.route}, [&](auto& s) { s.selectedPage.set(row.page); });
    EXPECT_EQ(store.state().selectedPage.value(), row.page);
  }
}

TEST(AppFeature, quickAddsFromLinksAreHeldToOneASecondAndCheckTheirProject) {
  AppFixture f;
  Platform::Shared(SharedKeys::finishedOnboarding).set(true);
  auto initial = f.state();
  initial.linksReady = true;
  Platform::TestStore<AppFeature> store(std::move(initial), f.prepare());
  const DeepLinkRoute add{DeepLinkRoute::QuickAddProject{"nowhere"}};
  // The page is selected and the time noted before the project is looked up, so even a quick add
  // that fails counts towards the one-second limit.
  store.send(AppFeature::OpenDeepLink{add}, [](auto& s) {
    s.selectedPage.set(Panel::project("nowhere"));
    s.lastQuickAdd = Platform::Date(Vorna::Testing::ShellFakes::now);
  });
  store.runUntilIdle();
  // The lookup runs as work after the send, so the warning is there only once the store is idle.
  const auto warning = Platform::Shared(SharedKeys::warning).value();
  ASSERT_TRUE(warning);  // no such project: nothing is added
  EXPECT_EQ(warning->title, "Error creating task");
  EXPECT_EQ(warning->description, std::optional<std::string>("Project not found."));
  // The clock has not moved, so this add comes 0 seconds after the last one. The lambda lists only
  // the warning, which the first add's work set in shared state between the two sends.
  store.send(AppFeature::OpenDeepLink{add}, [&](auto& s) { s.warning.set(warning); });  // the same second: dropped
  bool dropped = false;
  // Looks through all the entries, so other messages in the same category do no harm.
  for (const auto& entry : f.logs.entries("DeepLink")) {
    dropped = dropped || entry.message == "Quick add dropped: another one came less than a second ago";
  }
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(f.fakes.log->take().empty());  // nothing tracked
  store.advance(std::chrono::seconds(3));
  // The flag is already false, so this action changes nothing itself; it is sent to let the
  // store's state catch up with the warning, which has gone within the three seconds.
  store.send(AppFeature::FullScreenToggled{false}, [](auto& s) { s.warning.set(std::nullopt); });
}

TEST(AppFeature, aSignInAttachesTheAccountListenersAndCorrectsALaterMemberSince) {
  const Platform::Date created(700'000'000);
  // The earlier of the two dates wins: a stored 750,000,000 is later than the account's
  // 700,000,000 and is replaced, while 600,000,000 is earlier and is kept.
  const struct {
    const char* name;
    Platform::Date stored;
    Platform::Date expected;
  } rows[] = {
      {"a record made after the account is corrected", Platform::Date(750'000'000), created},
      {"the same date stays", created, created},
      {"an earlier date stays", Platform::Date(600'000'000), Platform::Date(600'000'000)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AppFixture f;
    // Stored before the store is made, so the sign-in finds it as an existing record.
    Platform::Shared(SharedKeys::userInfo).withLock([&](Vorna::UserInfo& info) { info.memberSince = row.stored; });
    Platform::TestStore<AppFeature> store(f.state(), f.prepare());
    store.send(AppFeature::SignedInUserChanged{"ada", created}, [](auto& s) { s.signedInUserID = "ada"; });
    store.runUntilIdle();
    EXPECT_EQ(f.fakes.log->take(), (Calls{"startAccountListeners"}));
    EXPECT_EQ(Platform::Shared(SharedKeys::userInfo).value().memberSince, row.expected);
  }

  // Only a user id that appears counts: the same one again, or a sign-out, attaches nothing.
  AppFixture f;
  Platform::TestStore<AppFeature> store(f.state(), f.prepare());
  // Of the four sends only "ada" and "grace" bring a new user id, which gives the two calls
  // expected at the end. The repeated "ada" changes no state either, while the sign-out is
  // recorded in the state without a call.
  store.send(AppFeature::SignedInUserChanged{"ada", created}, [](auto& s) { s.signedInUserID = "ada"; });
  store.send(AppFeature::SignedInUserChanged{"ada", created});
  store.send(AppFeature::SignedInUserChanged{"", created}, [](auto& s) { s.signedInUserID = ""; });
  store.send(AppFeature::SignedInUserChanged{"grace", created}, [](auto& s) { s.signedInUserID = "grace"; });
  store.runUntilIdle();
  EXPECT_EQ(f.fakes.log->take(), (Calls{"startAccountListeners", "startAccountListeners"}));
}
