#include "app/Sources/Navigation/DetailColumnFeature.hpp"

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using Action = DetailColumnFeature::Action;
using Send = Platform::Send<Action>;
using ZelCore::Project;

// The project page's refresh comes with the quick spring of every change on screen.
constexpr auto quickSpring = Platform::Animation::spring(0.15, 0.85, 0.25);

// Every awaited call is made into a named local first: g++ 12 mishandles temporaries inside a
// co_await expression.
Platform::Async<void> refreshPage(Send send) {
  Action refresh = DetailColumnFeature::ProjectAction{ProjectFeature::UpdateProject{}};
  auto sending = send(std::move(refresh), quickSpring);
  co_await std::move(sending);
}

Platform::Async<void> showPage(Send send, ProjectFeature::State page) {
  Action update = DetailColumnFeature::UpdateProjectState{std::move(page)};
  auto sending = send(std::move(update));
  co_await std::move(sending);
  auto refreshing = refreshPage(send);
  co_await std::move(refreshing);
}

Platform::Async<void> loadProject(Send send, std::string projectID, Platform::Logger logger) {
  if (ProjectDatabase::isBaseProjectID(projectID)) {
    auto showing = showPage(send, ProjectFeature::State(projectID, Project::makeBaseProject(projectID)));
    co_await std::move(showing);
    co_return;
  }
  std::optional<Project> project;
  try {
    const DataManager data = Platform::Dependency<DataManagerKey>{}();
    auto fetching = data.projectDB->fetchProject(projectID);
    project = co_await std::move(fetching);
  } catch (const Platform::CancellationError&) {
    throw;  // a newer load took over: nothing to report
  } catch (const std::exception& error) {
    logger.error("Failed to update detail column project: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error updating project");
    co_return;
  }
  if (send.isCancelled()) co_return;
  if (!project) {
    // No stored project has the id: the page keeps what it holds and is only asked to refresh.
    auto refreshing = refreshPage(send);
    co_await std::move(refreshing);
    co_return;
  }
  if (!project->isCompleted) {
    std::string id = project->id;  // before the project is moved into the page
    auto showing = showPage(send, ProjectFeature::State(std::move(id), std::move(*project)));
    co_await std::move(showing);
    co_return;
  }
  // A completed project is shown among the completed ones.
  Platform::Shared(SharedKeys::selectedPage).set(Panel::project("completed"));
  auto showing = showPage(send, ProjectFeature::State("completed", Project::makeBaseProject("completed")));
  co_await std::move(showing);
}

Platform::Async<void> updateBadges(Send) {
  // Not tied to this effect: the update runs on, and reports its own failures.
  Platform::Dependency<DataManagerKey>{}().userDB->updateBadgesInBackground();
  co_return;
}

}  // namespace

DetailColumnFeature::Effect DetailColumnFeature::reduce(State& state, const Action& action) const {
  return std::visit(Platform::overloaded{
                        [](const Platform::BindingAction<State>&) -> Effect { return {}; },
                        [](const ProjectAction&) -> Effect { return {}; },
                        [](const TodayAction&) -> Effect { return {}; },
                        [&](const UpdateProject& update) -> Effect {
                          return Effect::run(loadProject, update.projectID, logger)
                              .cancellable(CancelID::projectLoad, true);
                        },
                        [&](const UpdateProjectState& update) -> Effect {
                          state.projectState = update.state;
                          return {};
                        },
                        [](const OnAppear&) -> Effect {
                          return Effect::send(UpdateUserBadges{}, Platform::Animation::spring(0.5, 1.0, 0));
                        },
                        [](const UpdateUserBadges&) -> Effect { return Effect::run(updateBadges); },
                    },
                    action);
}

}  // namespace Vorna
