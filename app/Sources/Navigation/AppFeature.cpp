/*
 * Reduces the root actions: reduce changes the state at once and returns an effect for work that
 * waits on the database, the sync manager or the cloud. Phase and visibility changes both end in a
 * numbered maintenance mode, while links go through handle, either directly or from the queue that
 * LinksReady empties. The effect coroutines get what they need as arguments and send no action
 * back, so their results show in shared values, in storage and in the log.
 */
#include "app/Sources/Navigation/AppFeature.hpp"

#include <exception>
#include <string>
#include <utility>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "app/Sources/Data/Sync/AppOpenMaintenanceCoordinator.hpp"
#include "app/Sources/Data/Sync/SyncCloud.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "app/Sources/Navigation/QuickAdd.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

const Platform::Logger& linkLog() {
  static const Platform::Logger logger{"DeepLink"};
  return logger;
}

// T is deduced from both arguments, so the value must already have the shared value's exact type;
// callers therefore pass a built Panel.
template <class T>
void write(Platform::Shared<T>& shared, T value) {
  shared.withLock([&](T& current) { current = std::move(value); });
}

Platform::Async<void> setMode(Platform::Send<AppFeature::Action> /*send*/, std::shared_ptr<SyncManager> sync,
                              SyncMaintenanceActivityMode mode, std::uint64_t sequence) {
  co_await sync->setMaintenanceActivityMode(mode, sequence);
}

Platform::Async<void> activate(Platform::Send<AppFeature::Action> /*send*/, std::shared_ptr<SyncManager> sync,
                               std::shared_ptr<const CloudPlatform> cloud, SyncMaintenanceActivityMode mode,
                               std::uint64_t sequence) {
  // A cloud store the disk refused before (no space, say) is tried again first.
  if (cloud) cloud->retryUnavailableStore();
  // Both refreshes finish before the mode is applied. The mode and its number were fixed before
  // they began, so a change made meanwhile carries a higher number.
  co_await sync->refreshForegroundTaskGraph();
  co_await sync->refreshForegroundEvents();
  co_await sync->setMaintenanceActivityMode(mode, sequence);
}

Platform::Async<void> runAppOpenMaintenance(Platform::Send<AppFeature::Action> /*send*/,
                                            std::shared_ptr<AppOpenMaintenanceCoordinator> coordinator,
                                            DataManager data, Platform::Date now) {
  static_cast<void>(co_await coordinator->runOnAppOpen(std::move(data), now));
}

// The selection changes only once the task is known to be stored; a failed read or a missing task
// is logged and leaves the current selection alone.
Platform::Async<void> openTask(Platform::Send<AppFeature::Action> /*send*/, std::shared_ptr<ModelActorDatabase> db,
                               std::string id) {
  std::optional<ZelCore::TaskDo> task;
  try {
    task = co_await db->fetchTask(id);
  } catch (const std::exception& error) {
    linkLog().error("Task of a link could not be read: {}", Platform::priv(std::string(error.what())));
    co_return;
  }
  if (!task) {
    linkLog().debug("Link to a task that is not stored: {}", Platform::priv(id));
    co_return;
  }
  Platform::Shared selected{SharedKeys::selectedTask};
  selected.withLock([&](std::optional<std::string>& value) { value = id; });
}

Platform::Async<void> addTask(Platform::Send<AppFeature::Action> /*send*/, std::shared_ptr<const TaskDatabase> tasks,
                              std::shared_ptr<const AppTracker> tracker, ZelCore::TaskDo task,
                              AppTracker::Event event) {
  static_cast<void>(co_await QuickAdd::perform(std::move(tasks), std::move(tracker), std::move(task), event));
}

const Platform::Logger& accountLog() {
  static const Platform::Logger logger{"AppFeature"};
  return logger;
}

// The two steps are independent: a failure to attach the listeners is logged and the memberSince
// correction still runs.
Platform::Async<void> afterSignIn(Platform::Send<AppFeature::Action> /*send*/, std::shared_ptr<const SyncCloud> cloud,
                                  Platform::Date accountCreated) {
  try {
    auto attaching = cloud->startAccountListeners();
    co_await std::move(attaching);
  } catch (const std::exception& error) {
    accountLog().error("Error adding Firestore listeners after sign-in: {}", Platform::priv(std::string(error.what())));
  }
  // Only a record later than the account is corrected: with an account created on day 3, a
  // memberSince of day 10 is rewritten, while day 3 or day 1 ends here.
  if (Platform::Shared(SharedKeys::userInfo).value().memberSince <= accountCreated) co_return;
  try {
    auto correcting = UserDatabase{}.updateMemberSince(accountCreated);
    co_await std::move(correcting);
  } catch (const std::exception& error) {
    accountLog().error("Correcting memberSince failed: {}", Platform::priv(std::string(error.what())));
  }
}

}  // namespace

SyncMaintenanceActivityMode AppFeature::maintenanceMode(bool isMainWindowVisible, ScenePhase phase) {
  return isMainWindowVisible && phase == ScenePhase::active ? SyncMaintenanceActivityMode::visibleActive
                                                            : SyncMaintenanceActivityMode::hiddenOrClosed;
}

// The number is taken here, in the reducer, and not in the coroutine, so it follows the order of
// the actions even when the effects finish in another order.
AppFeature::Effect AppFeature::modeEffect(State& state, bool isVisible, ScenePhase phase) const {
  const std::uint64_t sequence = ++state.modeSequence;
  return Effect::run(&setMode, syncManager(), maintenanceMode(isVisible, phase), sequence);
}

// Shares the counter with modeEffect. If an activation takes 5 and hiding the window during its
// refreshes takes 6, the late 5 is older than the applied 6 and is ignored. With the window hidden
// the refreshes still run, but the mode is hiddenOrClosed.
AppFeature::Effect AppFeature::activationEffect(State& state) const {
  const std::uint64_t sequence = ++state.modeSequence;
  return Effect::run(&activate, syncManager(), cloudPlatform(),
                     maintenanceMode(state.isMainWindowVisible, ScenePhase::active), sequence);
}

AppFeature::Effect AppFeature::quickAdd(State& state, std::string projectID, std::optional<Platform::Date> startDate,
                                        AppTracker::Event event) const {
  const Platform::Date now = date()();
  if (!QuickAdd::admits(state.lastQuickAdd, now)) {
    linkLog().info("Quick add dropped: another one came less than a second ago");
    return Effect::none();
  }
  // Recorded only for an accepted add, so dropped ones do not extend the wait: after one accepted
  // at 0.0 s and one dropped at 0.6 s, one at 1.1 s is measured from 0.0.
  state.lastQuickAdd = now;
  ZelCore::TaskDo::Fields fields;
  fields.id = uuid()().uuidString();
  fields.projectID = projectID;
  // The section gets the project's id as well, so an inbox add carries "inbox" in both fields.
  fields.sectionID = projectID;
  fields.creationDate = now;
  fields.startDate = startDate;
  return Effect::run(&addTask, std::shared_ptr<const TaskDatabase>(dataManager().taskDB), appTracker(),
                     ZelCore::TaskDo(std::move(fields)), event);
}

// Page changes are written to the shared selection right here, before any returned effect runs.
// The task editor and inbox routes leave the page as it is.
AppFeature::Effect AppFeature::handle(State& state, const DeepLinkRoute& route) const {
  using Route = DeepLinkRoute;
  return std::visit(Platform::overloaded{
                        [&](const Route::Planner&) {
                          write(state.selectedPage, Panel(Panel::Kind::planner));
                          return Effect::none();
                        },
                        [&](const Route::Today&) {
                          write(state.selectedPage, Panel(Panel::Kind::today));
                          return Effect::none();
                        },
                        [&](const Route::Project& project) {
                          write(state.selectedPage, Panel::project(project.id));
                          return Effect::none();
                        },
                        [&](const Route::TaskEditor& task) { return Effect::run(&openTask, swiftData(), task.id); },
                        [&](const Route::QuickAddToday&) {
                          // The page switches even when quickAdd then drops the task for coming
                          // too soon. The task itself goes to the inbox, with the current time as
                          // its start date.
                          write(state.selectedPage, Panel(Panel::Kind::today));
                          return quickAdd(state, "inbox", date()(), AppTracker::Event::taskCreatedFromWidget);
                        },
                        [&](const Route::QuickAddInbox&) {
                          return quickAdd(state, "inbox", std::nullopt, AppTracker::Event::taskCreatedFromControl);
                        },
                        [&](const Route::QuickAddProject& project) {
                          write(state.selectedPage, Panel::project(project.id));
                          return quickAdd(state, project.id, std::nullopt, AppTracker::Event::taskCreatedFromWidget);
                        },
                    },
                    route.value);
}

AppFeature::Effect AppFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const FullScreenToggled& toggled) {
            state.isAppInFullScreen = toggled.newValue;
            return Effect::none();
          },
          [&](const OnboardingAction&) { return Effect::none(); },
          [&](const ScenePhaseChanged& changed) {
            state.currentScenePhase = changed.newPhase;
            switch (changed.newPhase) {
              case ScenePhase::active:
                return activationEffect(state);
              case ScenePhase::inactive:
              case ScenePhase::background:
                // Leaving the active phase needs no refresh, so only the mode is sent, and for
                // these two phases it is hiddenOrClosed whatever the visibility.
                return modeEffect(state, state.isMainWindowVisible, changed.newPhase);
            }
            return Effect::none();
          },
          [&](const MainWindowVisibilityChanged& changed) {
            state.isMainWindowVisible = changed.isVisible;
            // Uses the phase stored by the last ScenePhaseChanged. A window that becomes visible
            // again only changes the mode; the refreshes belong to the change to the active phase.
            return modeEffect(state, changed.isVisible, state.currentScenePhase);
          },
          [&](const OnAppear&) {
            return Effect::run(&runAppOpenMaintenance, appOpenMaintenance(), dataManager(), date()());
          },
          [&](const OpenDeepLink& open) {
            // Checked before the queue, so a link that comes during onboarding is not kept for
            // later.
            if (!state.finishedOnboarding.value()) {
              linkLog().info("Link dropped: onboarding is not finished");
              return Effect::none();
            }
            if (!state.linksReady) {
              state.pendingLinks.push_back(open.route);
              return Effect::none();
            }
            return handle(state, open.route);
          },
          [&](const LinksReady&) {
            // A repeated LinksReady changes nothing; the queue was emptied the first time and
            // later links go straight to handle.
            if (state.linksReady) {
              return Effect::none();
            }
            state.linksReady = true;
            std::vector<Effect> effects;
            // The queue is moved out and left empty before its links are handled in order of
            // arrival. Their page changes happen within this loop, so after Today and then Planner
            // the planner stays selected.
            for (const DeepLinkRoute& route : std::exchange(state.pendingLinks, {})) {
              effects.push_back(handle(state, route));
            }
            // Concatenated, not merged, so the effects run one after another in the order of the
            // links.
            return Effect::concatenate(std::move(effects));
          },
          [&](const SignedInUserChanged& changed) {
            // Compared with the last id seen, so a repeated report of the same user starts
            // nothing. Going from "a" to "b" counts as a sign-in, and so does "a" again after a
            // sign-out.
            const bool appeared = !changed.userID.empty() && changed.userID != state.signedInUserID;
            // Stored before the early return, so that a sign-out is remembered too.
            state.signedInUserID = changed.userID;
            if (!appeared) return Effect::none();
            return Effect::run(&afterSignIn, syncCloud(), changed.accountCreated);
          },
      },
      action);
}

}  // namespace Vorna
