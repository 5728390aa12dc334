/*
 * Fills an all-day row's state from injected dependencies, asking for the current date only when
 * no day is given, and answers actions with an empty effect.
 */
#include "app/Sources/Planner/EventItems/AllDayEventsFeature.hpp"

#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

AllDayEventsFeature::State::State(std::optional<Platform::Date> day)
    : date(day ? *day : Platform::Dependency<Platform::DateKey>{}()()),
      id(Platform::Dependency<Platform::UUIDKey>{}()().uuidString()) {}

AllDayEventsFeature::Effect AllDayEventsFeature::reduce(State&, const Action&) const { return {}; }

}  // namespace Vorna
