#pragma once

namespace Platform {

// How far a change to one occurrence of a series reaches.
enum class CalendarSpan { thisEvent = 0, futureEvents = 1 };

}  // namespace Platform
