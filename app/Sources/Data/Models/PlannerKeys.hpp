#pragma once

// The planner's layout and what it lays over the calendar: the availability of the people
// picked for a meeting.

#include <string_view>

#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/Data/Models/PlannerLayout.hpp"
#include "app/Sources/Data/Models/PlannerMeetingContextState.hpp"
#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "platform/Shared/SharedCoding.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// The codec of the planner layout: its raw text ("Week").
inline constexpr const Platform::SharedCodec<PlannerLayout>* plannerLayoutCodec =
    &Platform::SharedRawValueCoding<PlannerLayout, static_cast<std::string_view (*)(PlannerLayout)>(&rawValue),
                                    &plannerLayoutFromRawValue>::codec;

inline constexpr auto plannerLayout = Platform::SharedKey<PlannerLayout>::appStorage(
    "plannerLayout", [] { return PlannerLayout::week; }, plannerLayoutCodec);
inline constexpr auto plannerAvailabilityOverlay = Platform::SharedKey<PlannerAvailabilityOverlayState>::inMemory(
    "plannerAvailabilityOverlay", [] { return PlannerAvailabilityOverlayState::empty(); });
// The people picked in the planner toolbar for a meeting.
inline constexpr auto plannerMeetingContext =
    Platform::SharedKey<PlannerMeetingContextState>::inMemory("plannerMeetingContext");

}  // namespace Vorna::SharedKeys

#define VORNA_PLANNER_KEY_VALUE_TYPES(X) \
  X(Vorna::PlannerAvailabilityOverlayState) \
  X(Vorna::PlannerLayout)

VORNA_PLANNER_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
