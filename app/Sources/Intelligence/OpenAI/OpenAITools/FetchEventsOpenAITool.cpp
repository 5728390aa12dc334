/*
 * Searches the stored events for the AI and answers the hits as JSON lines. answer() copies the
 * events first, settles the date interval, asks refresh_ to update a window around it, and then
 * searches the copy, so events brought in by that refresh do not appear in this answer. All-day
 * hits get plain dates in place of instants before the rows are joined. The current time comes in
 * as a parameter, which call() reads from the clock dependency.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchEventsOpenAITool.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace Args = OpenAIToolArguments;
using Platform::JSONValue;

namespace {

// Pads with zeros so the text has the form of an ISO 8601 date: 7 March 2025 gives "2025-03-07".
std::string dateOnly(const Platform::CivilDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace

FetchEventsOpenAITool::Refresh FetchEventsOpenAITool::liveRefresh() {
  return [](CalendarFetchRange range) { CalendarManager::fetchEvents(range, GoogleCalendarRequestPriority::high); };
}

// Another Refresh can be passed to run the search without reaching CalendarManager. It must not be
// an empty function, since answer() calls it without a check and std::function would throw.
FetchEventsOpenAITool::FetchEventsOpenAITool(Refresh refresh)
    : OpenAITool("fetchEventsTool", Platform::localized("SEARCH_EVENTS_TOOL_DESCRIPTION"),
                 Platform::localized("Vornaing through your events…", "Label shown in AI chat while fetching events")),
      refresh_(std::move(refresh)) {}

JSONValue FetchEventsOpenAITool::parameters() const {
  return Args::objectSchema({{"searchTerm", Args::typed("string")},
                             {"startDate", Args::typed("string")},
                             {"endDate", Args::typed("string")},
                             {"includeAllDay", Args::typed("boolean")},
                             {"limit", JSONValue::object({{"type", JSONValue::string("integer")},
                                                          {"minimum", JSONValue::integer(1)},
                                                          {"maximum", JSONValue::integer(100)}})}});
}

std::string FetchEventsOpenAITool::answer(const Platform::Json& arguments, Platform::Date now) const {
  const auto snapshot = Platform::Shared(SharedKeys::allEvents).value();
  // A copy of its own, because start and end of some events are swapped further down.
  std::vector<ZelCore::Event> events(snapshot.begin(), snapshot.end());
  const std::string query = Args::string(arguments, "searchTerm").value_or("");
  std::optional<Platform::Date> start;
  std::optional<Platform::Date> end;
  if (const auto text = Args::string(arguments, "startDate")) start = Args::startDate(*text);
  if (const auto text = Args::string(arguments, "endDate")) end = Args::endDate(*text);
  const bool includeAllDay = Args::boolean(arguments, "includeAllDay").value_or(true);
  // The range repeats the minimum and maximum in parameters(), so the two have to change together.
  const std::int64_t limit = Args::limit(arguments, 1, 100, 50);
  // Reversed bounds are put in order here, as the window computed below needs a span that is not
  // negative.
  if (start && end && *end < *start) std::swap(start, end);
  const auto calendar = Platform::Calendar::current();
  // Today is the default only when neither bound is usable. With a single bound, the other side of
  // the search stays open.
  if (!start && !end) {
    start = calendar.startOfDay(now);
    const auto next = calendar.dateByAdding(Platform::Calendar::Component::day, 1, *start);
    // The next midnight comes from the calendar, so a day of 23 or 25 hours at a clock change
    // keeps its true length; 86,400 seconds is only the fallback. The second taken off makes 2 May
    // run from 00:00:00 to 23:59:59 and keeps 3 May out.
    end = (next ? *next : start->addingTimeInterval(86400)).addingTimeInterval(-1);
  }

  // The refresh window around the interval.
  const bool both = start && end;
  const Platform::Date center =
      both ? Platform::Date((start->timeIntervalSinceReferenceDate() + end->timeIntervalSinceReferenceDate()) / 2) : now;
  // Rounded up to whole days, at least one. The default day is 86,399 seconds and gives 1, so a
  // day is fetched; three full days less one second give 3, so a week around the midpoint is
  // fetched.
  const double spanDays =
      both ? std::max(1.0, std::ceil((end->timeIntervalSinceReferenceDate() - start->timeIntervalSinceReferenceDate()) / 86400))
           : 1.0;
  // A single bound also counts as one day: the start's day if there is a start, otherwise today.
  if (spanDays <= 1) {
    refresh_(CalendarFetchRange::day(start ? *start : now));
  } else if (spanDays <= 7) {
    refresh_(CalendarFetchRange::week(center));
  } else if (spanDays <= 31) {
    refresh_(CalendarFetchRange::month(center));
  } else {
    // A longer span still asks for just one year window around its midpoint, however many years it
    // covers.
    refresh_(CalendarFetchRange::year(center));
  }

  static const Platform::Logger logger("OpenAIToolExecutor");
  if (both) {
    const Platform::ISO8601DateFormatter iso;
    logger.debug("[fetchEventsTool] range span={}s events={}",
                 end->timeIntervalSinceReferenceDate() - start->timeIntervalSinceReferenceDate(), events.size());
    logger.debug("[fetchEventsTool] bounds start={} end={} firstStart={} firstEnd={}", Platform::priv(iso.string(*start)),
                 Platform::priv(iso.string(*end)),
                 Platform::priv(events.empty() ? std::string("none") : iso.string(events.front().startDate)),
                 Platform::priv(events.empty() ? std::string("none") : iso.string(events.front().endDate)));
  }

  // An event whose start lies after its end is searched over the span between the two.
  for (auto& event : events) {
    if (event.startDate > event.endDate) std::swap(event.startDate, event.endDate);
  }
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  const EventSearchOptions options(query, includeAllDay, limit, start, end, true);
  const auto hits = EventUtils::searchEvents(events, calendars, options, now, Platform::Locale::current());
  std::vector<Platform::Json> rows;
  rows.reserve(hits.size());
  const auto zone = Platform::TimeZone::current();
  for (const auto& hit : hits) {
    auto row = hit.toJson(Platform::JsonDateForm::iso8601);
    // The hit is matched back to its event by id, because the source and the dates in the grids'
    // sense are taken from the event. If no event matches, the row keeps the ISO 8601 instants
    // from toJson.
    const auto event = std::ranges::find_if(events, [&hit](const ZelCore::Event& e) { return e.id == hit.id; });
    if (hit.isAllDay && event != events.end()) {
      // Its days as the grids read them: a Google event's noon anchors by their own dates (east
      // of UTC+12 the instant is on the next local day), the end the day after the last day.
      const auto first = event->source.isGoogle() ? EventUtils::allDayDate(event->startDate, zone)
                                                  : EventUtils::localDate(event->startDate, zone);
      row["startDate"] = dateOnly(first);
      // An all-day event on 2 May 2025 alone therefore answers "2025-05-02" as start and
      // "2025-05-03" as end.
      row["endDate"] = dateOnly(EventUtils::localDate(EventUtils::dayInterval(*event, calendar, zone), zone));
    }
    rows.push_back(std::move(row));
  }
  return Args::jsonLines(rows);
}

// answer() uses refresh_, so the tool has to outlive the running coroutine.
Platform::Async<std::string> FetchEventsOpenAITool::call(Platform::Json arguments) const {
  co_return answer(arguments, Platform::Dependency<Platform::DateKey>{}()());
}

}  // namespace Vorna
