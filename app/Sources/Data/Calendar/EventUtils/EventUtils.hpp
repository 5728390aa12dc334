#pragma once

// The stateless event helpers: the local event search (reached through the key `eventSearch`, so
// the search bar can be tested against given hits), the Google mapping and its meeting links, and
// the date helpers the views share.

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
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Platform::GoogleApi {
class CalendarListEntry;
class Event;
}  // namespace Platform::GoogleApi

namespace Platform {
class Calendar;
}

namespace Vorna::EventUtils {

// The hits for the request, best first, at most `options.limit` (none for a limit below 1): the
// events that pass the all-day, date-window and calendar filters and whose title, notes or location
// holds a term of the query (every such event without terms), ordered by score, then by nearness of
// the start to now, then by title in the locale's case-insensitive order, ties in input order.
// Without `now` and `locale`, now is read once from `date` and the locale is the current one.
std::vector<EventSearchHit> searchEvents(const std::vector<ZelCore::Event>& events,
                                         const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                         const EventSearchOptions& options);
std::vector<EventSearchHit> searchEvents(const std::vector<ZelCore::Event>& events,
                                         const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                         const EventSearchOptions& options, Platform::Date now,
                                         const Platform::Locale& locale);

// The form in which the search compares texts: composed (NFC), then lower-cased without a locale,
// so that a decomposed accent finds a precomposed one.
std::string foldedForSearch(std::string_view text);
// The query's terms: the trimmed query in the searched form, split at every character that is
// neither a letter, a number nor a combining mark; empty pieces dropped, repeats kept in order.
std::vector<std::string> searchTerms(std::string_view query);
// The score of one event against the terms: the text part (8 for a title equal to a term, else 6
// for one beginning with a term, else 4 for one holding a term; 1 more each for notes and a
// location holding a term), the time part by how long ago the event started, -0.5 all-day or +0.5
// timed, -4 when cancelled. Without `now`, now is read from `date`.
double scoreEvent(const ZelCore::Event& event, const std::vector<std::string>& terms, Platform::Date now);
double scoreEvent(const ZelCore::Event& event, const std::vector<std::string>& terms);
// Whether the event covers the options' date window (both ends included; a single bound is an
// instant); every event passes without a window. An all-day event covers its days in the current
// zone (dayInterval: a Google event's anchors by their dates), its end day excluded.
bool matchesDateInterval(const ZelCore::Event& event, const EventSearchOptions& options);

// An all-day date from Google stands for 12:00 UTC of its day: the instant lies on that day in
// every zone from UTC-11 to UTC+11, so each view finds it on the right day.
Platform::Date allDayAnchor(Platform::CivilDate day);

// The all-day date an instant is written as: the UTC date of an anchor (an instant at exactly
// 12:00:00 UTC, as read from Google or moved by whole days), else the date the instant has in
// `zone` (a local midnight, or a timed event made all-day). Anchors keep their day in any zone.
// At UTC+12 a local midnight is such an instant too, so a caller that knows what it holds says
// so: anchorDate for a Google event's all-day bound, localDate for a local day bound.
Platform::CivilDate allDayDate(Platform::Date instant, const Platform::TimeZone& zone);
// The UTC date of a Google all-day bound (an anchor).
Platform::CivilDate anchorDate(Platform::Date anchor);
// The date the instant has in `zone`.
Platform::CivilDate localDate(Platform::Date instant, const Platform::TimeZone& zone);
// A local day bound (any instant of the day) as the anchor of its date in `zone`: what a Google
// event made all-day holds, so that every later reading of it is the same date.
Platform::Date anchorOfLocalDay(Platform::Date instant, const Platform::TimeZone& zone);
// The start of the day in `calendar`'s zone that has the anchor's date.
Platform::Date localStartOfAnchorDay(Platform::Date anchor, const Platform::Calendar& calendar);

// A Google event as an event of the account's calendar, shown in `color`: its bounds (both
// `dateTime`s as instants, out-of-office and focus-time blocks over whole days of their zone as
// all-day; else both `date`s through allDayAnchor), texts, status, type, series, attendees (the user
// found by `self` or by the account's address), organizer ("Unknown" without a name), decline mode
// and meeting link. Without `id` or `iCalUID` (or with an empty one) the missing one is "google-"
// and the SHA-256 of the calendar, the other identifier (or the title) and the start, the same on
// every sync. None when its bounds cannot be read.
std::optional<ZelCore::Event> makeEvent(const Platform::GoogleApi::Event& event, const std::string& calendarID,
                                        const std::string& color, const std::string& accountEmail);
// makeEvent in the listed calendar, coloured by eventColor with the palette of
// "googleCalendarColors.json".
std::optional<ZelCore::Event> makeEventForCalendar(const Platform::GoogleApi::Event& event,
                                                   const Platform::GoogleApi::CalendarListEntry& calendar,
                                                   const std::string& accountEmail);
// The insert body of a new Google event: only the fields the event has (an absent location,
// attendee comment, organizer, series or link is left out). An all-day event other than focus
// time and out of office is written as dates (allDayDate in the current zone), every other one as
// instants; both bounds carry the current zone's identifier.
Platform::GoogleApi::Event makeGoogleEvent(const ZelCore::Event& event);
// Whether the event's start or end is a `date`.
bool hasAllDayDates(const Platform::GoogleApi::Event& event);

// The colour an event shows: its own colour id's background in the palette's event colours, else
// its calendar's colour id's in the calendar colours, else the accent colour.
std::string eventColor(const Platform::GoogleApi::Event& event, const Platform::GoogleApi::CalendarListEntry& calendar,
                       const std::optional<GoogleCalendarColors>& palette);

// The accent colour as hex text: the colour of what has none of its own.
std::string accentColorHex();

// The event's meeting link: its conference's first "video" entry point, else its first entry
// point, else its hangout link, else the video-call link of its location, else of its description.
std::optional<std::string> conferenceURL(const Platform::GoogleApi::Event& event);
// The first link in the text that Join may open as a video call: http or https, on a meeting
// service's host or below it (Webex meetings under "/meet", FaceTime under "/join").
std::optional<std::string> videoCallURL(std::optional<std::string_view> text);
// The notes without any line naming a video-meeting service, trimmed; with a link, the line
// "Video call: <link>" after them.
std::string notesWithVideoCallLine(std::string_view notes, const std::optional<std::string>& link);

// The ids of the calendars of "allCalendars" the user shows.
std::set<std::string> visibleCalendarIDs();

}  // namespace Vorna::EventUtils

namespace Vorna {

// The event search the search bar and the assistant call. Its live and test value is the
// program's own search; a test may put given hits in its place.
struct EventSearchKey {
  using Function = std::vector<EventSearchHit> (*)(const std::vector<ZelCore::Event>&,
                                                   const Platform::IdentifiedArray<ZelCore::UserCalendar>&,
                                                   const EventSearchOptions&);
  using Value = std::function<std::vector<EventSearchHit>(const std::vector<ZelCore::Event>&,
                                                          const Platform::IdentifiedArray<ZelCore::UserCalendar>&,
                                                          const EventSearchOptions&)>;
  static constexpr std::string_view name = "eventSearch";
  static Function ownSearch() { return static_cast<Function>(&EventUtils::searchEvents); }
  static Value liveValue() { return ownSearch(); }
  static Value testValue() { return ownSearch(); }
  // Whether the value is the program's own search (which the search bar's index gives exactly).
  static bool isOwnSearch(const Value& value) {
    const auto* function = value.target<Function>();
    return function != nullptr && *function == ownSearch();
  }
};

}  // namespace Vorna
