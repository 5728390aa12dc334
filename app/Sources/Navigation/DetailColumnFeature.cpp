#include "app/Sources/Navigation/DetailColumnFeature.hpp"

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

namespace {

using Action = DetailColumnFeature::Action;
using Send = Platform::Send<Action>;
using ZelCore::Project;

// The project page's refresh comes with the quick spring of every change on screen.
constexpr auto quickSpring = Platform::Animation::spring(0.15, 0.85, 0.25);

Platform::Async<void> refreshPage(Send send) {
  co_await send(DetailColumnFeature::ProjectAction{ProjectFeature::UpdateProject{}}, quickSpring);
}

Platform::Async<void> showPage(Send send, ProjectFeature::State page) {
  co_await send(DetailColumnFeature::UpdateProjectState{std::move(page)});
  co_await refreshPage(send);
}

Platform::Async<void> loadProject(Send send, std::string projectID, Platform::Logger logger) {
  if (ProjectDatabase::isBaseProjectID(projectID)) {
    co_await showPage(send, ProjectFeature::State(projectID, Project::makeBaseProject(projectID)));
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
    co_await refreshPage(send);
    co_return;
  }
  if (!project->isCompleted) {
    co_await showPage(send, ProjectFeature::State(project->id, std::move(*project)));
    co_return;
  }
  // A completed project is shown among the completed ones.
  Platform::Shared(SharedKeys::selectedPage).set(Panel::project("completed"));
  co_await showPage(send, ProjectFeature::State("completed", Project::makeBaseProject("completed")));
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
