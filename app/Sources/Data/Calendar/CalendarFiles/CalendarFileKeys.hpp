#pragma once

// The shared key of the local calendar files that could not be read, kept beside its model.

#include <vector>

#include "app/Sources/Data/Calendar/CalendarFiles/CalendarFileProblem.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::CalendarFileKeys {

// Written by the local calendar control at every listing of the calendars, read by the calendars
// panel.
inline constexpr auto unreadableFiles = Platform::SharedKey<std::vector<CalendarFileProblem>>::inMemory("unreadableCalendarFiles");

}  // namespace Vorna::CalendarFileKeys
