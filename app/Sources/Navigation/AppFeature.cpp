#include "app/Sources/Navigation/AppFeature.hpp"

#include <exception>
#include <string>
#include <utility>

#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

const Platform::Logger& linkLog() {
  static const Platform::Logger logger{"DeepLink"};
  return logger;
}

template <class T>
void write(Platform::Shared<T>& shared, T value) {
  shared.withLock([&](T& current) { current = std::move(value); });
}

Platform::Async<void> setMode(Platform::Send<AppFeature::Action> /*send*/, std::shared_ptr<SyncManager> sync,
                              SyncMaintenanceActivityMode mode, std::uint64_t sequence) {
  co_await sync->setMaintenanceActivityMode(mode, sequence);
}

Platform::Async<void> activate(Platform::Send<AppFeature::Action> /*send*/, std::shared_ptr<SyncManager> sync,
                               SyncMaintenanceActivityMode mode, std::uint64_t sequence) {
  co_await sync->refreshForegroundTaskGraph();
  co_await sync->refreshForegroundEvents();
  co_await sync->setMaintenanceActivityMode(mode, sequence);
}

Platform::Async<void> runAppOpenMaintenance(Platform::Send<AppFeature::Action> /*send*/,
                                            std::shared_ptr<AppOpenMaintenanceCoordinator> coordinator,
                                            DataManager data, Platform::Date now) {
  static_cast<void>(co_await coordinator->runOnAppOpen(std::move(data), now));
}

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

Platform::Async<void> addTask(Platform::Send<AppFeature::Action> /*send*/, DataManager data,
                              std::shared_ptr<const AppTracker> tracker, ZelCore::TaskDo task,
                              AppTracker::Event event) {
  std::exception_ptr failure;
  try {
    const std::string id = task.id;
    const std::string projectID = task.projectID;
    co_await data.taskDB->addTaskUndoable(id, std::move(task), projectID, std::nullopt, true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    tracker->trackEvent(event, {});
    co_return;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    linkLog().error("Error creating task: {}", Platform::priv(std::string(error.what())));
  } catch (...) {
    linkLog().error("Error creating task");
  }
  WarningHelper::showError(failure, "Error creating task");
}

}  // namespace

SyncMaintenanceActivityMode AppFeature::maintenanceMode(bool isMainWindowVisible, ScenePhase phase) {
  return isMainWindowVisible && phase == ScenePhase::active ? SyncMaintenanceActivityMode::visibleActive
                                                            : SyncMaintenanceActivityMode::hiddenOrClosed;
}

AppFeature::Effect AppFeature::modeEffect(State& state, bool isVisible, ScenePhase phase) const {
  const std::uint64_t sequence = ++state.modeSequence;
  return Effect::run(&setMode, syncManager(), maintenanceMode(isVisible, phase), sequence);
}

AppFeature::Effect AppFeature::activationEffect(State& state) const {
  const std::uint64_t sequence = ++state.modeSequence;
  return Effect::run(&activate, syncManager(), maintenanceMode(state.isMainWindowVisible, ScenePhase::active),
                     sequence);
}

AppFeature::Effect AppFeature::quickAdd(std::string projectID, std::optional<Platform::Date> startDate,
                                        AppTracker::Event event) const {
  ZelCore::TaskDo::Fields fields;
  fields.id = uuid()().uuidString();
  fields.projectID = projectID;
  fields.sectionID = projectID;
  fields.creationDate = date()();
  fields.startDate = startDate;
  return Effect::run(&addTask, dataManager(), appTracker(), ZelCore::TaskDo(std::move(fields)), event);
}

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
                          write(state.selectedPage, Panel(Panel::Kind::today));
                          return quickAdd("inbox", date()(), AppTracker::Event::taskCreatedFromWidget);
                        },
                        [&](const Route::QuickAddInbox&) {
                          return quickAdd("inbox", std::nullopt, AppTracker::Event::taskCreatedFromControl);
                        },
                        [&](const Route::QuickAddProject& project) {
                          write(state.selectedPage, Panel::project(project.id));
                          return quickAdd(project.id, std::nullopt, AppTracker::Event::taskCreatedFromWidget);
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
                return modeEffect(state, state.isMainWindowVisible, changed.newPhase);
            }
            return Effect::none();
          },
          [&](const MainWindowVisibilityChanged& changed) {
            state.isMainWindowVisible = changed.isVisible;
            return modeEffect(state, changed.isVisible, state.currentScenePhase);
          },
          [&](const OnAppear&) {
            return Effect::run(&runAppOpenMaintenance, appOpenMaintenance(), dataManager(), date()());
          },
          [&](const OpenDeepLink& open) {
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
            if (state.linksReady) {
              return Effect::none();
            }
            state.linksReady = true;
            std::vector<Effect> effects;
            for (const DeepLinkRoute& route : std::exchange(state.pendingLinks, {})) {
              effects.push_back(handle(state, route));
            }
            return Effect::concatenate(std::move(effects));
          },
      },
      action);
}

}  // namespace Vorna
