/*
 * Keeps the area picker's state in step with taps, hovering and the area store. A request to
 * update the areas starts an effect that fetches them and sends them back as a second action,
 * which replaces the list; the other actions change state directly and start no effect. The effect
 * never touches the state itself.
 */
#include "app/Sources/Projects/ProjectEditor/AreaSelection.hpp"

#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

// Every awaited call is made into a named local first: g++ 12 mishandles temporaries inside a
// co_await expression.
Platform::Async<void> refreshAreas(Platform::Send<AreaSelectionFeature::Action> send, Platform::Logger logger) {
  Platform::IdentifiedArray<ZelCore::Area> areas;
  try {
    const auto store = Platform::Dependency<DataManagerKey>{}().areaDB;
    auto fetching = store->fetchAllAreas();
    areas = co_await std::move(fetching);
  } catch (const std::exception& error) {
    logger.error("Failed to refresh area selection options: {}", Platform::priv(std::string(error.what())));
    // A failed fetch sends nothing, so the areas already offered stay as they were; the failure
    // shows only in the log.
    co_return;
  }
  // The animation travels with the action, so the change of list it causes is what gets animated.
  auto sending = send(AreaSelectionFeature::UpdateAllAreasValue{std::move(areas)}, Platform::Animation::spring(0.5, 1.0, 0));
  co_await std::move(sending);
}

}  // namespace

AreaSelectionFeature::Effect AreaSelectionFeature::reduce(State& state, const Action& action) const {
  return std::visit(Platform::overloaded{
                        [&](const AreaButtonTapped& tap) -> Effect {
                          // Both ids move together, so the marked area and the project's area
                          // agree after a tap. The tap's projectID isn't consulted here.
                          state.selectedAreaID = tap.newAreaID;
                          state.projectAreaID = state.selectedAreaID;
                          return {};
                        },
                        [&](const UpdateAllAreasValue& update) -> Effect {
                          state.allAreas = update.areas;
                          return {};
                        },
                        [&](const UpdateIsHovering& hover) -> Effect {
                          state.highlightedAreaID = hover.hovering ? hover.areaID : std::string();
                          return {};
                        },
                        [&](const UpdateAllAreas&) -> Effect { return Effect::run(refreshAreas, logger); },
                    },
                    action);
}

}  // namespace Vorna
