#include "app/Sources/Projects/ProjectFeature/ProjectFeature.hpp"

#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

namespace {

Platform::Async<void> refresh(Platform::Send<ProjectFeature::Action> send, std::string id, Platform::Logger logger) {
  std::optional<ZelCore::Project> project;
  try {
    const DataManager data = Platform::Dependency<DataManagerKey>{}();
    auto fetching = data.projectDB->fetchProject(id);
    project = co_await std::move(fetching);
  } catch (const Platform::CancellationError&) {
    throw;  // a newer load took over: nothing to report
  } catch (const std::exception& error) {
    logger.error("Error updating project: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error updating project");
    co_return;
  }
  if (!project) co_return;
  ProjectFeature::Action update = ProjectFeature::UpdateProjectValue{std::move(*project)};
  auto sending = send(std::move(update), Platform::Animation::spring(0.5, 1.0, 0));
  co_await std::move(sending);
}

}  // namespace

ProjectFeature::Effect ProjectFeature::reduce(State& state, const Action& action) const {
  return std::visit(Platform::overloaded{
                        [&](const UpdateProject&) -> Effect {
                          if (ProjectDatabase::isBaseProjectID(state.id)) {
                            state.project = ZelCore::Project::makeBaseProject(state.id);
                            return {};
                          }
                          return Effect::run(refresh, state.id, logger);
                        },
                        [&](const UpdateProjectValue& update) -> Effect {
                          state.project = update.project;
                          return {};
                        },
                    },
                    action);
}

}  // namespace Vorna
