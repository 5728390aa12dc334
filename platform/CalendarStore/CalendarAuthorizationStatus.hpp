#pragma once

namespace Platform {

// Whether the program may read and write the local calendars.
enum class CalendarAuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3, writeOnly = 4 };

}  // namespace Platform
