#pragma once

// The event search. Events come with the calendar providers; until they do, nothing is loaded and
// the search finds nothing. Reached through the key `eventSearch`, so the search bar can be tested
// against given hits.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchOptions.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::EventUtils {

// The hits for the request, best first, at most `options.limit`.
std::vector<EventSearchHit> searchEvents(const std::vector<ZelCore::Event>& events,
                                         const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                         const EventSearchOptions& options);

// The ids of the calendars of "allCalendars" the user shows.
std::set<std::string> visibleCalendarIDs();

}  // namespace Vorna::EventUtils

namespace Vorna {

struct EventSearchKey {
  using Value = std::function<std::vector<EventSearchHit>(const std::vector<ZelCore::Event>&,
                                                          const Platform::IdentifiedArray<ZelCore::UserCalendar>&,
                                                          const EventSearchOptions&)>;
  static constexpr std::string_view name = "eventSearch";
  static Value liveValue() { return &EventUtils::searchEvents; }
  static Value testValue() { return &EventUtils::searchEvents; }
};

}  // namespace Vorna
