#pragma once

#include "platform/GoogleApi/Event.hpp"
#include "platform/GoogleApi/ResourcePage.hpp"

namespace Platform::GoogleApi {

// One page of events.list ("calendar#events").
using EventsPage = ResourcePage<Event>;

}  // namespace Platform::GoogleApi
