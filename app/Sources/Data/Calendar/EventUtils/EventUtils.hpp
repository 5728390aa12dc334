#pragma once

// The event search. Events come with the calendar providers; until they do, nothing is loaded and
// the search finds nothing. Reached through the key `eventSearch`, so the search bar can be tested
// against given hits.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchOptions.hpp"
#include "app/Sources/Data/Models/GoogleCalendarColors.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/CivilDate.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Platform::GoogleApi {
class CalendarListEntry;
class Event;
}  // namespace Platform::GoogleApi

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

// A Google event as an event of the account's calendar, shown in `color`: its id, its iCalUID as
// eventID (the id without one), texts, bounds (a `date` through allDayAnchor), status, type,
// series and attendees. None when its id, start or end cannot be read.
std::optional<ZelCore::Event> makeEvent(const Platform::GoogleApi::Event& event, const std::string& calendarID,
                                        const std::string& color, const std::string& accountEmail);

// The colour an event shows: its own colour id's background in the palette's event colours, else
// its calendar's colour id's in the calendar colours, else the accent colour.
std::string eventColor(const Platform::GoogleApi::Event& event, const Platform::GoogleApi::CalendarListEntry& calendar,
                       const std::optional<GoogleCalendarColors>& palette);

// The accent colour as hex text: the colour of what has none of its own.
std::string accentColorHex();

// The event's meeting link: the first "video" entry point of its conference, else its hangout link.
std::optional<std::string> conferenceURL(const Platform::GoogleApi::Event& event);

// The notes without any line naming a known video-meeting service, trimmed; with a link, the line
// "Video call: <link>" after them.
std::string notesWithVideoCallLine(std::string_view notes, const std::optional<std::string>& link);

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
