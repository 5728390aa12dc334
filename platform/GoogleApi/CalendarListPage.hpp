#pragma once

#include "platform/GoogleApi/CalendarListEntry.hpp"
#include "platform/GoogleApi/ResourcePage.hpp"

namespace Platform::GoogleApi {

// One page of calendarList.list ("calendar#calendarList").
using CalendarListPage = ResourcePage<CalendarListEntry>;

}  // namespace Platform::GoogleApi
