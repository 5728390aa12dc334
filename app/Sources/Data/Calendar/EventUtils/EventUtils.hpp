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
#include "platform/Base/CivilDate.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::EventUtils {

// The hits for the request, best first, at most `options.limit`.
std::vector<EventSearchHit> searchEvents(const std::vector<ZelCore::Event>& events,
                                         const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                         const EventSearchOptions& options);

// An all-day date from Google stands for 12:00 UTC of its day: the instant lies on that day in
// every zone from UTC-11 to UTC+11, so each view finds it on the right day.
Platform::Date allDayAnchor(Platform::CivilDate day);

// The all-day date an instant is written as: the UTC date of an anchor (an instant at exactly
// 12:00:00 UTC, as read from Google or moved by whole days), else the date the instant has in
// `zone` (a local midnight, or a timed event made all-day). Anchors keep their day in any zone,
// and a local day is never shifted by the zone's offset.
Platform::CivilDate allDayDate(Platform::Date instant, const Platform::TimeZone& zone);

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
