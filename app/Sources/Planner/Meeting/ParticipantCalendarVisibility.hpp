#pragma once

namespace Vorna {

// Whether a person's busy times are drawn over the planner.
enum class ParticipantCalendarVisibility { hidden, shown };

}  // namespace Vorna
