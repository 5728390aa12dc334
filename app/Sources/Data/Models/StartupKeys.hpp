#pragma once

// Milestones of a start that the start-up probe reads: each is set once, by the first time it is
// reached in the process.

#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// The first publish of the local calendars' events has ended.
inline constexpr auto finishedLocalEventsLoad = Platform::SharedKey<bool>::inMemory("finishedLocalEventsLoad");
// The week grid has painted its first event.
inline constexpr auto plannerEventsDrawn = Platform::SharedKey<bool>::inMemory("plannerEventsDrawn");

}  // namespace Vorna::SharedKeys
