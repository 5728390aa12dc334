/*
 * Handles the two onboarding actions. UpdateStage only changes the state, while FinishedOnboarding
 * sets a shared flag, tracks an event and returns an effect that runs finishingSync(). The flag is
 * set before the sync starts, so onboarding ends without waiting for it and stays ended if it
 * fails.
 */
#include "app/Sources/Onboarding/OnboardingFeature.hpp"

#include <exception>
#include <string>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Feature/Describe.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// Rethrowing is the way to get at the type behind an exception_ptr. The pointer must not be null,
// which finishingSync() ensures by returning early when nothing failed.
std::string describeError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    return thrown.what();
  } catch (...) {
    return "unknown error";
  }
}

// The shared_ptr is taken by value, so the coroutine frame keeps the sync manager alive while it
// is suspended. No action is sent back to the store.
Platform::Async<void> finishingSync(Platform::Send<OnboardingFeature::Action> /*send*/,
                                    std::shared_ptr<SyncManager> sync) {
  std::exception_ptr failure;
  try {
    co_await sync->performSync();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    co_return;
  }
  WarningHelper::showError(failure, "Error completing onboarding");
  Platform::Logger{"OnboardingFeature"}.error("Error completing onboarding: {}",
                                              Platform::priv(describeError(failure)));
  // Reached only after a failed sync, which thereby also counts as finished under this key. On
  // success the coroutine has already returned and does not touch the flag.
  Platform::Shared finished{SharedKeys::finishedSwiftDataSync};
  finished.withLock([](bool& value) { value = true; });
}

}  // namespace

OnboardingFeature::Effect OnboardingFeature::reduce(State& state, const Action& action) const {
  return std::visit(Platform::overloaded{
                        [&](const UpdateStage& update) {
                          state.stage = update.stage;
                          return Effect::none();
                        },
                        [&](const FinishedOnboarding&) {
                          Platform::Shared finished{SharedKeys::finishedOnboarding};
                          finished.withLock([](bool& value) { value = true; });
                          appTracker()->trackEvent(AppTracker::Event::onboardingCompleted, {});
                          // The sync manager is fetched here and handed over as an argument, so
                          // the effect does not refer to the reducer.
                          return Effect::run(&finishingSync, syncManager());
                        },
                    },
                    action);
}

}  // namespace Vorna
