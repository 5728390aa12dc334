/*
 * Exercises the onboarding reducer through a test store with faked services. Sending an action
 * runs the reducer at once, while the sync it starts waits until the loop runs, and the tests use
 * that gap to check what has happened before and after. Outcomes are read from shared keys, the
 * log and the fakes' call record, which is emptied each time it is taken.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Onboarding/OnboardingFeature.hpp"
#include "app/Tests/Navigation/ShellFakes.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using namespace std::chrono_literals;
using Vorna::OnboardingFeature;
using Vorna::OnboardingStage;
namespace SharedKeys = Vorna::SharedKeys;

namespace {

// The store comes last because its setup callback uses the fakes, which must already exist.
struct OnboardingFixture {
  Platform::SharedTesting::TemporaryHome home;
  Vorna::Testing::ShellFakes fakes;
  Platform::LogRecorder logs;
  Platform::TestStore<OnboardingFeature> store;

  // A constructor rather than a member initialiser: clang 16 rejects the store's default source
  // location inside an implicit constructor.
  OnboardingFixture() : store{OnboardingFeature::State{}, [this](auto& values) { fakes.install(values); }} {}
};

}  // namespace

TEST(OnboardingFeature, updateStageChangesOnlyTheStage) {
  OnboardingFixture f;
  // The callback describes the expected change to the state; the checks below cover effects
  // outside it.
  f.store.send(OnboardingFeature::UpdateStage{OnboardingStage::notificationPreferences},
               [](auto& s) { s.stage = OnboardingStage::notificationPreferences; });
  EXPECT_TRUE(f.fakes.log->take().empty());
  EXPECT_FALSE(Platform::Shared(SharedKeys::finishedOnboarding).value());
  // The stage is not kept: a new run starts at the welcome page.
  EXPECT_EQ(OnboardingFeature::State{}.stage, OnboardingStage::welcome);
}

TEST(OnboardingFeature, finishingSetsTheFlagBeforeTheSyncAndTracksOnce) {
  OnboardingFixture f;
  f.store.send(OnboardingFeature::FinishedOnboarding{});
  // Set inside the reducer: the window leaves onboarding before the sync has begun.
  EXPECT_TRUE(Platform::Shared(SharedKeys::finishedOnboarding).value());
  // Tracking is already recorded before the loop runs. Taking the record empties it, so the next
  // check sees the sync alone.
  EXPECT_EQ(f.fakes.log->take(), std::vector<std::string>{"track Onboarding Completed"});
  f.store.runUntilIdle();
  EXPECT_EQ(f.fakes.log->take(), std::vector<std::string>{"performSync cloudSync=false"});
  EXPECT_FALSE(Platform::Shared(SharedKeys::warning).value().has_value());
  EXPECT_FALSE(Platform::Shared(SharedKeys::finishedSwiftDataSync).value());  // the sync's own business
  EXPECT_TRUE(f.logs.entries("OnboardingFeature").empty());
}

TEST(OnboardingFeature, aFailedSyncWarnsLogsAndStillCountsTheLocalDataAsLoaded) {
  OnboardingFixture f;
  // Set before the action, so the sync it starts is the one that fails.
  f.fakes.sync->syncThrows = true;
  f.store.send(OnboardingFeature::FinishedOnboarding{});
  f.store.runUntilIdle();
  EXPECT_TRUE(Platform::Shared(SharedKeys::finishedOnboarding).value());
  const auto warning = Platform::Shared(SharedKeys::warning).value();
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->title, "Error completing onboarding");
  EXPECT_EQ(warning->type, Vorna::WarningType::error);
  // The banner carries a title alone; the error's detail goes to the log, where it is masked as
  // private.
  EXPECT_FALSE(warning->description);
  // Unlike after a successful sync, the feature sets this flag itself here, so a failure does not
  // leave the local data marked as still loading.
  EXPECT_TRUE(Platform::Shared(SharedKeys::finishedSwiftDataSync).value());
  const auto entries = f.logs.entries("OnboardingFeature");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, Platform::LogLevel::error);
  EXPECT_EQ(entries[0].message, "Error completing onboarding: <private>");
  f.store.advance(3s);  // the banner's clearing
  EXPECT_FALSE(Platform::Shared(SharedKeys::warning).value().has_value());
}

TEST(OnboardingFeature, eachDoneStartsItsOwnSync) {
  OnboardingFixture f;
  f.store.send(OnboardingFeature::FinishedOnboarding{});
  f.store.send(OnboardingFeature::FinishedOnboarding{});
  f.store.runUntilIdle();
  // Both tracking entries precede both syncs, because the two sends finish before the loop starts
  // any effect. The second action neither cancels the first sync nor merges with it.
  EXPECT_EQ(f.fakes.log->take(), (std::vector<std::string>{"track Onboarding Completed", "track Onboarding Completed",
                                                           "performSync cloudSync=false", "performSync cloudSync=false"}));
}
