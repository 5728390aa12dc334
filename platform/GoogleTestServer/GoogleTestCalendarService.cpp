/*
 * Answers Calendar v3 requests from calendars, events, shares and tokens held in memory. The
 * public methods take one mutex and then work on State, whose own methods expect it to be held and
 * must not call back into the public ones, because the mutex is not recursive. A request passes a
 * scope check, path matching and a look at the caller's role on the calendar before it reaches the
 * handler for its method. Event changes go through State::write(), which numbers them per
 * calendar; etags, sync tokens and incremental listings all rest on those numbers. A calendar has
 * to be added before addEvent() can put events on it.
 */
#include "platform/GoogleTestServer/GoogleTestCalendarService.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <set>

#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleTestServer/GoogleTestReply.hpp"
#include "platform/GoogleTestServer/GoogleTestScopes.hpp"
#include "platform/GoogleTestServer/GoogleTestSeries.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"

namespace Platform {
namespace {

using GoogleApi::DateTimeText;

// Four years with one leap day: 4 * 365 + 1 = 1461 days of 86400 seconds. It bounds the expansion
// of a series that has no end when the request gives no timeMax.
constexpr double fourYears = 1461.0 * 86400.0;
constexpr int defaultEventsPage = 250;
constexpr int largestEventsPage = 2500;
constexpr int defaultCalendarsPage = 100;
constexpr int largestCalendarsPage = 250;

// Turns a role into a rank so that rights can be compared with "<": changing events needs 3,
// reading a single event needs 2. An unknown or empty role ranks 0, below all the named ones.
int levelOf(std::string_view role) {
  if (role == "owner")
    return 4;
  if (role == "writer")
    return 3;
  if (role == "reader")
    return 2;
  if (role == "freeBusyReader")
    return 1;
  return 0;
}

// Also the answer for a calendar the caller has no role on, so a caller cannot tell such a
// calendar from one that does not exist.
TestResponse notFound() {
  return GoogleTestServer::errorReply(404, "Not Found", "notFound", "NOT_FOUND");
}
TestResponse badRequest(const std::string& message, const std::string& reason = "invalid") {
  return GoogleTestServer::errorReply(400, message, reason, "INVALID_ARGUMENT");
}
TestResponse writerNeeded() {
  return GoogleTestServer::errorReply(403, "You need to have writer access to this calendar.",
                                      "requiredAccessLevel", "PERMISSION_DENIED");
}

TestResponse jsonReply(const Json& json, int status = 200) {
  return GoogleTestReply::json(json.dump(), status);
}

// The whole text must be one number that fits an int: "12x", an empty text and an overflowing
// number all give nothing. A minus sign is accepted, so callers check the range themselves.
std::optional<int> integerOf(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// maxResults: `fallback` when absent, at most `largest`; nothing when it is no positive number.
std::optional<int> pageSizeOf(const RecordedRequest& request, int fallback, int largest) {
  const auto given = request.queryItem("maxResults");
  if (!given)
    return fallback;
  const auto value = integerOf(*given);
  if (!value || *value < 1)
    return std::nullopt;
  // Too large a value is lowered and not refused: for events "9999" gives 2500, while "0" has
  // already been turned into nothing above, which the callers answer with a 400.
  return std::min(*value, largest);
}

// RFC 7396: objects merge member by member, null removes, anything else replaces.
void mergePatch(Json& target, const Json& patch) {
  // For example {"a":{"x":1,"y":2}} patched with {"a":{"x":null}} becomes {"a":{"y":2}}. An array
  // is replaced whole, so a patch of a list has to carry all its elements. The patch must be an
  // object, which bodyOf() ensures.
  for (const auto& [key, value] : patch.items()) {
    if (value.is_null()) {
      target.erase(key);
    } else if (value.is_object() && target.contains(key) && target[key].is_object()) {
      mergePatch(target[key], value);
    } else {
      target[key] = value;
    }
  }
}

// An event without a type counts as "default", so a filter on "default" also finds events that
// never named one.
std::string eventTypeOf(const Json& event) {
  const auto found = event.find("eventType");
  return found != event.end() && found->is_string() ? found->get<std::string>() : "default";
}

bool isCancelled(const Json& event) {
  const auto found = event.find("status");
  return found != event.end() && found->is_string() && *found == "cancelled";
}

// An empty recurrence array makes no series; such an event is listed as a single one.
bool isSeries(const Json& event) {
  const auto found = event.find("recurrence");
  return found != event.end() && found->is_array() && !found->empty();
}

// Both members are needed: the first names the series, the second the place in it that this event
// takes over.
bool isException(const Json& event) {
  return event.contains("recurringEventId") && event.contains("originalStartTime");
}

// What a deleted or cancelled event is listed as.
Json cancelledForm(const Json& event) {
  Json result = Json::object();
  result["kind"] = "calendar#event";
  if (event.contains("etag"))
    result["etag"] = event["etag"];
  result["id"] = event.value("id", "");
  result["status"] = "cancelled";
  for (const char* key : {"recurringEventId", "originalStartTime"}) {
    // An exception keeps its link to the series and its original start, so a client can tell which
    // instance went away and sortingStart() can still place it. The event's own start and end are
    // dropped, which is why overlaps() is false for this form.
    if (event.contains(key))
      result[key] = event[key];
  }
  return result;
}

// Keeps just the time, id and status, so a caller with the freeBusyReader role sees when something
// happens but not what it is.
Json freeBusyForm(const Json& event) {
  Json result = Json::object();
  for (const char* key : {"id", "status", "start", "end"}) {
    if (event.contains(key))
      result[key] = event[key];
  }
  return result;
}

// The instant of an event's start or end, read in place.
std::optional<Date> boundOf(const Json& event, const char* key) {
  const auto found = event.find(key);
  if (found == event.end())
    return std::nullopt;
  return GoogleTestSeries::instantOf(*found);
}

// Tries the start first and falls back to the original start, which is all a cancelled instance
// has left. An event with neither sorts before all dated ones.
Date sortingStart(const Json& event) {
  for (const char* key : {"start", "originalStartTime"}) {
    if (const auto found = event.find(key); found != event.end()) {
      if (const auto instant = GoogleTestSeries::instantOf(*found)) return *instant;
    }
  }
  return Date::distantPast();
}

const Json& colorsJson() {
  // Parsed on the first call and kept for the life of the program, so returning a reference is
  // fine. The "calendar" part also supplies the colours of the calendar list's entries.
  static const Json colors = parseJson(R"({
    "kind": "calendar#colors", "updated": "2012-02-14T00:28:59.000Z",
    "calendar": {
      "1": {"background": "#ac725e", "foreground": "#1d1d1d"}, "2": {"background": "#d06b64", "foreground": "#1d1d1d"},
      "3": {"background": "#f83a22", "foreground": "#1d1d1d"}, "4": {"background": "#fa573c", "foreground": "#1d1d1d"},
      "5": {"background": "#ff7537", "foreground": "#1d1d1d"}, "6": {"background": "#ffad46", "foreground": "#1d1d1d"},
      "7": {"background": "#42d692", "foreground": "#1d1d1d"}, "8": {"background": "#16a765", "foreground": "#1d1d1d"},
      "9": {"background": "#7bd148", "foreground": "#1d1d1d"}, "10": {"background": "#b3dc6c", "foreground": "#1d1d1d"}
    },
    "event": {
      "1": {"background": "#a4bdfc", "foreground": "#1d1d1d"}, "2": {"background": "#7ae7bf", "foreground": "#1d1d1d"},
      "3": {"background": "#dbadff", "foreground": "#1d1d1d"}, "4": {"background": "#ff887c", "foreground": "#1d1d1d"},
      "5": {"background": "#fbd75b", "foreground": "#1d1d1d"}, "6": {"background": "#ffb878", "foreground": "#1d1d1d"},
      "7": {"background": "#46d6db", "foreground": "#1d1d1d"}, "8": {"background": "#e1e1e1", "foreground": "#1d1d1d"},
      "9": {"background": "#5484ed", "foreground": "#1d1d1d"}, "10": {"background": "#51b749", "foreground": "#1d1d1d"},
      "11": {"background": "#dc2127", "foreground": "#1d1d1d"}
    }})");
  return colors;
}

}  // namespace

struct GoogleTestCalendarService::State {
  // One event with its history. After a deletion the last contents stay in `json` with `deleted`
  // set, because the cancelled form, storedEvent() and the 410 answer to a second deletion still
  // need the entry.
  struct Stored {
    Json json;
    long long changed = 0;
    bool deleted = false;
    // Every version with the change that made it; null for a deletion. A sync token's listing
    // compares a series with its version at the token, to cancel the instances a cut removed.
    std::vector<std::pair<long long, Json>> versions;
  };
  // `change` counts the writes to this calendar and only grows. `order` holds each id once, in the
  // order of first writing; deleted events stay in it and in `events`, so a later sync can report
  // them.
  struct CalendarData {
    Calendar info;
    std::string owner;
    long long change = 0;
    std::vector<std::string> order;
    std::map<std::string, Stored> events;
    std::map<std::string, std::string> shares;  // e-mail to role
  };
  // One line of an account's calendar list. Its role comes before a share of the same calendar
  // when roleOf() looks for the caller's rights.
  struct ListEntry {
    std::string calendarID;
    std::string role;
    bool primary = false;
  };
  // What a sync token stands for: its holder has seen the calendar up to and including this
  // change.
  struct SyncPoint {
    std::string calendarID;
    long long change = 0;
  };
  // Where a listing goes on. `parameters` ties the token to the query that began the listing, and
  // `change` is the calendar's change number at the first page, handed on from page to page.
  struct PageState {
    std::string calendarID;
    std::string parameters;
    std::size_t offset = 0;
    long long change = 0;
  };
  // What one listing request asks for.
  struct Listing {
    std::optional<Date> timeMin;
    std::optional<Date> timeMax;
    bool singleEvents = false;
    bool showDeleted = false;
    std::set<std::string> eventTypes;
    // The change number of the sync token; absent for a full listing. When set, listed() reports
    // what changed after it and leaves the result unsorted.
    std::optional<long long> since;
    bool freeBusy = false;
  };

  // The clock, called while the mutex is held, so it must not call back into the service.
  std::function<Date()> now;
  mutable std::mutex mutex;
  std::map<std::string, CalendarData> calendars;
  std::map<std::string, std::vector<ListEntry>> lists;
  std::map<std::string, SyncPoint> syncTokens;
  std::map<std::string, PageState> pageTokens;
  // Shared by page tokens, sync tokens, made event ids and conference codes. It only counts up, so
  // a token is not handed out twice.
  long long counter = 0;

  std::string nextToken(std::string_view prefix) {
    return std::string(prefix) + std::to_string(++counter);
  }
  std::string nowText() const { return DateTimeText::write(now()); }

  // Looks in the account's own calendar list first and then in the calendar's shares. An empty
  // result means no access at all, and target() treats it like a missing calendar.
  std::string roleOf(const std::string& email, const std::string& calendarID) const {
    if (const auto list = lists.find(email); list != lists.end()) {
      for (const ListEntry& entry : list->second) {
        if (entry.calendarID == calendarID)
          return entry.role;
      }
    }
    if (const auto calendar = calendars.find(calendarID); calendar != calendars.end()) {
      if (const auto share = calendar->second.shares.find(email);
          share != calendar->second.shares.end()) {
        return share->second;
      }
    }
    return {};
  }

  // The end up to which a series is expanded. Without timeMax it moves with the clock, so a series
  // without an end gives a finite list.
  Date horizon(const Listing& listing) const {
    return listing.timeMax.value_or(now().addingTimeInterval(fourYears));
  }

  // Stores a version of an event, counting the calendar's change sequence up.
  void write(CalendarData& calendar, const std::string& id, Json json, bool deleted = false) {
    // The number is taken before anything is stored, because the etag, `changed` and the new
    // version must all carry the same one.
    const long long change = ++calendar.change;
    // An id seen before keeps its place in `order`, even when it comes back after a deletion.
    // Writing to an existing id therefore adds nothing to the map or to `order`, which remove()
    // relies on while it walks the events.
    auto [found, inserted] = calendar.events.try_emplace(id);
    if (inserted)
      calendar.order.push_back(id);
    Stored& stored = found->second;
    json["etag"] = "\"" + std::to_string(change) + "\"";
    if (!deleted)
      json["updated"] = nowText();
    stored.json = std::move(json);
    stored.changed = change;
    stored.deleted = deleted;
    // A deletion is recorded as null, so changesOf() can see that there were no instances left to
    // cancel at that point.
    stored.versions.emplace_back(change, deleted ? Json() : stored.json);
  }

  // A new event as an insert fills it in, members in Google's order.
  Json completed(const CalendarData& calendar, const std::string& id, const Json& body) const {
    Json event = Json::object();
    event["kind"] = "calendar#event";
    // Only a placeholder: write() sets the etag once the change number is known.
    event["etag"] = "";
    event["id"] = id;
    event["status"] = body.value("status", "confirmed");
    event["htmlLink"] = "http://127.0.0.1/calendar/event?eid=" + id;
    event["created"] = nowText();
    event["updated"] = nowText();
    for (const auto& [key, value] : body.items()) {
      // The members set above belong to the service, so the body cannot override them. The status
      // was already taken from the body, and the id comes from the caller of this method.
      if (key != "kind" && key != "etag" && key != "id" && key != "status" && key != "htmlLink" &&
          key != "created" && key != "updated") {
        event[key] = value;
      }
    }
    if (!event.contains("creator"))
      event["creator"] = Json{{"email", calendar.owner}};
    if (!event.contains("organizer")) {
      event["organizer"] =
          Json{{"email", calendar.info.id}, {"displayName", calendar.info.summary}, {"self", true}};
    }
    if (!event.contains("iCalUID"))
      event["iCalUID"] = id + "@google.com";
    if (!event.contains("sequence"))
      event["sequence"] = 0;
    if (!event.contains("reminders"))
      event["reminders"] = Json{{"useDefault", true}};
    if (!event.contains("eventType"))
      event["eventType"] = "default";
    return event;
  }

  // A generated instance of a stored series, or nothing.
  std::optional<Json> instance(const CalendarData& calendar, const std::string& id,
                               const Listing& listing) const {
    // The part before the last "_" is the series' id, so a series id may hold "_" itself:
    // "team_sync_x" is looked up as an instance of "team_sync".
    const auto cut = id.rfind('_');
    if (cut == std::string::npos)
      return std::nullopt;
    const auto series = calendar.events.find(id.substr(0, cut));
    if (series == calendar.events.end() || series->second.deleted || !isSeries(series->second.json))
      return std::nullopt;
    // The suffix is not parsed. The series is expanded and the ids are compared, so an id that
    // fits no occurrence, or one beyond the horizon, finds nothing.
    for (auto& generated : GoogleTestSeries::expand(series->second.json, horizon(listing))) {
      if (generated.id == id)
        return std::move(generated.json);
    }
    return std::nullopt;
  }

  // The instances of a series, its exceptions in their place; cancelled ones in their cancelled
  // form (listed only when asked for).
  std::vector<Json> instancesOf(const CalendarData& calendar, const Json& series,
                                const Listing& listing) const {
    std::vector<Json> result;
    for (auto& generated : GoogleTestSeries::expand(series, horizon(listing))) {
      // An exception is stored under the id that the series generates for that occurrence, so a
      // plain lookup tells whether the occurrence was changed or removed.
      const auto exception = calendar.events.find(generated.id);
      if (exception == calendar.events.end()) {
        result.push_back(std::move(generated.json));
      } else if (exception->second.deleted || isCancelled(exception->second.json)) {
        result.push_back(cancelledForm(exception->second.json));
      } else {
        result.push_back(exception->second.json);
      }
    }
    return result;
  }

  // The window is half open at both ends: an event from 9:00 to 10:00 is outside a window that
  // starts at 10:00 and outside one that ends at 9:00. An event without a readable start or end
  // overlaps nothing, even when no bounds are given.
  bool overlaps(const Json& event, const Listing& listing) const {
    const auto start = boundOf(event, "start");
    const auto end = boundOf(event, "end");
    if (!start || !end)
      return false;
    if (listing.timeMax && *start >= *listing.timeMax)
      return false;
    if (listing.timeMin && *end <= *listing.timeMin)
      return false;
    return true;
  }

  bool wanted(const Json& event, const Listing& listing) const {
    return listing.eventTypes.empty() || listing.eventTypes.contains(eventTypeOf(event));
  }

  // An item of a listing: a stored event as it stands (copied only onto its page), or one made
  // for the listing (an instance, a cancelled form).
  struct Listed {
    // Points into the calendar's events, so it holds only while the lock is kept and that event is
    // not written. When null, the item owns its JSON in `madeJson`.
    const Json* stored = nullptr;
    Json madeJson;
    const Json& json() const { return stored != nullptr ? *stored : madeJson; }
  };
  static Listed made(Json json) { return {nullptr, std::move(json)}; }
  static Listed kept(const Json& json) { return {&json, Json()}; }

  // Every item of a listing, before paging.
  std::vector<Listed> listed(const CalendarData& calendar, const Listing& listing) const {
    std::vector<Listed> items;
    std::map<std::string, std::size_t> positions;
    // Keeps one item per id, the later one taking the earlier one's place. In a sync listing a
    // changed exception can arrive twice, once through its changed series and once through its own
    // entry.
    const auto put = [&](Listed item) {
      const std::string id = item.json().value("id", "");
      if (const auto found = positions.find(id); found != positions.end()) {
        items[found->second] = std::move(item);
      } else {
        positions.emplace(id, items.size());
        items.push_back(std::move(item));
      }
    };
    for (const std::string& id : calendar.order) {
      const Stored& stored = calendar.events.at(id);
      if (listing.since) {
        if (stored.changed <= *listing.since)
          continue;
        changesOf(calendar, stored, listing, put);
        continue;
      }
      if (stored.deleted || isCancelled(stored.json)) {
        // With singleEvents a removed exception is skipped here, because the expansion of its
        // series already brings its cancelled form.
        if (listing.showDeleted && !(listing.singleEvents && isException(stored.json)))
          put(made(cancelledForm(stored.json)));
        continue;
      }
      if (listing.singleEvents && isException(stored.json))
        continue;  // listed in its series' place
      if (listing.singleEvents && isSeries(stored.json)) {
        for (Json& item : instancesOf(calendar, stored.json, listing)) {
          // A cancelled instance is judged by showDeleted alone. Its reduced form has no start,
          // end or type, so the window test would drop it every time.
          if (isCancelled(item) ? listing.showDeleted
                                : overlaps(item, listing) && wanted(item, listing))
            put(made(std::move(item)));
        }
        continue;
      }
      if (!wanted(stored.json, listing))
        continue;
      if (isSeries(stored.json)) {
        // An unexpanded series is listed when at least one of its instances falls into the window,
        // even if its own first start lies long before it. Cancelled instances do not count, since
        // they have no times.
        const auto instances = instancesOf(calendar, stored.json, listing);
        if (std::ranges::none_of(instances,
                                 [&](const Json& item) { return overlaps(item, listing); }))
          continue;
      } else if (!overlaps(stored.json, listing)) {
        continue;
      }
      put(kept(stored.json));
    }
    if (!listing.since) {
      // By start (a cancelled instance by its original start), each start read once.
      std::vector<std::pair<Date, std::size_t>> order;
      order.reserve(items.size());
      // Sorts pairs of start and index instead of the items, so each date is parsed once and each
      // item moved once. The sort is stable: events with the same start stay in the order they
      // were first written.
      for (std::size_t i = 0; i < items.size(); ++i) order.emplace_back(sortingStart(items[i].json()), i);
      std::ranges::stable_sort(order, {}, &std::pair<Date, std::size_t>::first);
      std::vector<Listed> sorted;
      sorted.reserve(items.size());
      for (const auto& [start, index] : order) sorted.push_back(std::move(items[index]));
      items = std::move(sorted);
    }
    return items;
  }

  // What a changed event contributes to a sync token's listing.
  template <class Put>
  void changesOf(const CalendarData& calendar, const Stored& stored, const Listing& listing,
                 const Put& put) const {
    // Looks at the old versions too. An event that was a series once and has since lost its
    // recurrence still has instances on the client's side that must be cancelled.
    const bool series =
        isSeries(stored.json) || std::ranges::any_of(stored.versions, [](const auto& version) {
          return version.second.is_object() && isSeries(version.second);
        });
    if (listing.singleEvents && series) {
      std::set<std::string> current;
      if (!stored.deleted) {
        for (Json& item : instancesOf(calendar, stored.json, listing)) {
          // Recorded before the type filter, so an instance that is merely filtered out is not
          // mistaken for one that has vanished.
          current.insert(item.value("id", ""));
          if (isCancelled(item) || wanted(item, listing))
            put(made(std::move(item)));
        }
      }
      const Json* before = nullptr;
      // Versions are in rising order, so the last match is the state the token's holder knows.
      // With versions 3, 7 and 9 and a token at 7, version 7 is compared with the present one, and
      // instances that only version 7 generates are listed as cancelled.
      for (const auto& [change, version] : stored.versions) {
        if (change <= *listing.since)
          before = &version;
      }
      // There is nothing to cancel when the event was first written after the token (no version
      // found) or was already deleted at the token (a null version).
      if (before != nullptr && before->is_object()) {
        for (const auto& generated : GoogleTestSeries::expand(*before, horizon(listing))) {
          if (!current.contains(generated.id))
            put(made(cancelledForm(generated.json)));
        }
      }
      return;
    }
    // A removal is reported whatever eventTypes asks for, because the client may hold the event
    // and has to drop it.
    if (stored.deleted || isCancelled(stored.json)) {
      put(made(cancelledForm(stored.json)));
    } else if (wanted(stored.json, listing)) {
      put(kept(stored.json));
    }
  }

  // The calendar a path names for the caller, with the caller's role on it.
  struct Target {
    CalendarData* calendar = nullptr;
    std::string role;
  };
  Target target(const std::string& calendarID, const GoogleTestCaller& caller) {
    // "primary" works as an alias because addCalendar() gives a primary calendar its owner's
    // e-mail as its id.
    const std::string id = calendarID == "primary" ? caller.email : calendarID;
    const auto found = calendars.find(id);
    if (found == calendars.end())
      return {};
    const std::string role = roleOf(caller.email, id);
    if (role.empty())
      return {};
    return {&found->second, role};
  }

  TestResponse calendarList(const RecordedRequest& request, const GoogleTestCaller& caller) {
    const auto& entries = lists[caller.email];
    const auto pageSize = pageSizeOf(request, defaultCalendarsPage, largestCalendarsPage);
    if (!pageSize)
      return badRequest("Invalid value for maxResults");
    std::size_t offset = 0;
    if (const auto token = request.queryItem("pageToken")) {
      // This token carries its offset itself and needs no stored state: "calendars-100" has a
      // prefix of 10 characters and goes on at entry 100. An offset past the end gives an empty
      // last page.
      const auto value =
          token->starts_with("calendars-") ? integerOf(token->substr(10)) : std::nullopt;
      if (!value || *value < 0)
        return badRequest("Invalid page token");
      offset = static_cast<std::size_t>(*value);
    }
    Json page = Json::object();
    page["kind"] = "calendar#calendarList";
    page["etag"] = "\"" + std::to_string(entries.size()) + "\"";
    const std::size_t end = std::min(entries.size(), offset + static_cast<std::size_t>(*pageSize));
    if (end < entries.size()) {
      page["nextPageToken"] = "calendars-" + std::to_string(end);
    } else {
      page["nextSyncToken"] = "calendars-sync";
    }
    Json items = Json::array();
    for (std::size_t i = offset; i < end; ++i) {
      const ListEntry& entry = entries[i];
      // Throws std::out_of_range for an entry whose calendar was never added, so listCalendar()
      // must name a calendar that exists by the time the list is read.
      const CalendarData& calendar = calendars.at(entry.calendarID);
      const Json& palette = colorsJson()["calendar"];
      // An unknown colour id gives an empty object, and the two colours below then take their
      // fixed defaults.
      const Json color = palette.value(calendar.info.colorId, Json::object());
      Json item = Json::object();
      item["kind"] = "calendar#calendarListEntry";
      item["etag"] = "\"" + std::to_string(calendar.change) + "\"";
      item["id"] = calendar.info.id;
      item["summary"] = calendar.info.summary;
      if (!calendar.info.description.empty())
        item["description"] = calendar.info.description;
      item["timeZone"] = calendar.info.timeZone;
      item["colorId"] = calendar.info.colorId;
      item["backgroundColor"] = color.value("background", "#9fe1e7");
      item["foregroundColor"] = color.value("foreground", "#000000");
      item["selected"] = true;
      item["accessRole"] = entry.role;
      item["defaultReminders"] = Json::array();
      if (entry.primary)
        item["primary"] = true;
      items.push_back(std::move(item));
    }
    page["items"] = std::move(items);
    return jsonReply(page);
  }

  TestResponse list(const RecordedRequest& request, Target target) {
    Listing listing;
    listing.freeBusy = target.role == "freeBusyReader";
    // Everything but the page token itself, so the next page is accepted only with the same
    // filters, page size and sync token as the page before it.
    std::string parameters;
    for (const auto& [name, value] : request.query) {
      if (name != "pageToken")
        parameters += name + "=" + value + "&";
    }
    for (const char* bound : {"timeMin", "timeMax"}) {
      if (const auto text = request.queryItem(bound)) {
        const auto instant = DateTimeText::readDateTime(*text);
        if (!instant)
          return badRequest("Bad Request", "badRequest");
        (std::string_view(bound) == "timeMin" ? listing.timeMin : listing.timeMax) = instant;
      }
    }
    listing.singleEvents = request.queryItem("singleEvents") == "true";
    listing.showDeleted = request.queryItem("showDeleted") == "true";
    const auto [typesBegin, typesEnd] = request.query.equal_range("eventTypes");
    for (auto it = typesBegin; it != typesEnd; ++it)
      listing.eventTypes.insert(it->second);
    const auto pageSize = pageSizeOf(request, defaultEventsPage, largestEventsPage);
    if (!pageSize)
      return badRequest("Invalid value for maxResults");
    CalendarData& calendar = *target.calendar;
    if (const auto token = request.queryItem("syncToken")) {
      if (listing.timeMin || listing.timeMax) {
        return badRequest("Sync token cannot be used together with timeMin or timeMax.");
      }
      const auto point = syncTokens.find(*token);
      // A token is bound to its calendar. One from another calendar gets the same 410 as an
      // unknown one, which tells the client to start over with a full listing.
      if (point == syncTokens.end() || point->second.calendarID != calendar.info.id) {
        return GoogleTestServer::errorReply(
            410, "Sync token is no longer valid, a full sync is required.", "fullSyncRequired",
            "NOT_FOUND");
      }
      listing.since = point->second.change;
    }
    std::size_t offset = 0;
    // The later pages take over the first page's number, and the sync token at the end carries it.
    // An event changed between two pages is then reported by the next sync, even if its page had
    // already been sent; taking the current number instead would lose it.
    long long change = calendar.change;
    if (const auto token = request.queryItem("pageToken")) {
      const auto page = pageTokens.find(*token);
      if (page == pageTokens.end() || page->second.calendarID != calendar.info.id ||
          page->second.parameters != parameters) {
        return badRequest("Invalid page token");
      }
      offset = page->second.offset;
      change = page->second.change;
    }
    // The list is built anew for each page, and the stored offset counts into the new list.
    std::vector<Listed> items = listed(calendar, listing);
    const std::size_t end = std::min(items.size(), offset + static_cast<std::size_t>(*pageSize));

    Json page = Json::object();
    page["kind"] = "calendar#events";
    page["etag"] = "\"" + std::to_string(change) + "\"";
    page["summary"] = calendar.info.summary;
    page["description"] = calendar.info.description;
    page["updated"] = nowText();
    page["timeZone"] = calendar.info.timeZone;
    page["accessRole"] = target.role;
    page["defaultReminders"] = Json::array();
    // Only the last page carries a sync token. With 600 items and a page size of 250 the pages end
    // at 250 and 500 with a page token, and the third one ends with the sync token.
    if (end < items.size()) {
      const std::string token = nextToken("page-");
      pageTokens[token] = {calendar.info.id, parameters, end, change};
      page["nextPageToken"] = token;
    } else {
      const std::string token = nextToken("sync-");
      syncTokens[token] = {calendar.info.id, change};
      page["nextSyncToken"] = token;
    }
    Json pageItems = Json::array();
    for (std::size_t i = std::min(offset, items.size()); i < end; ++i)
      pageItems.push_back(listing.freeBusy ? freeBusyForm(items[i].json()) : items[i].json());
    page["items"] = std::move(pageItems);
    return jsonReply(page);
  }

  // Applies a conference create request when conferenceDataVersion=1 asks for it; otherwise the
  // stored conference data stays as it was, as Google ignores it.
  void conference(Json& event, const Json* before, const RecordedRequest& request) {
    const bool version1 = request.queryItem("conferenceDataVersion") == "1";
    if (!version1) {
      // The body has already been merged or copied into the event at this point, so its conference
      // data has to be undone: the earlier data is put back, or the member is removed when there
      // was none.
      if (before != nullptr && before->contains("conferenceData")) {
        event["conferenceData"] = (*before)["conferenceData"];
      } else {
        event.erase("conferenceData");
      }
      return;
    }
    const auto data = event.find("conferenceData");
    if (data == event.end() || !data->is_object() || !data->contains("createRequest"))
      return;
    // The remainder is taken before the addition, so the number always has four digits, 1000 to
    // 9999: a counter of 5 gives "vrn-1005-fke".
    const std::string code = "vrn-" + std::to_string(1000 + counter++ % 9000) + "-fke";
    const std::string uri = "https://meet.google.com/" + code;
    Json created = Json::object();
    // Copied out of the event before its conference data is replaced below, as `data` points into
    // the member being overwritten.
    created["createRequest"] = (*data)["createRequest"];
    created["createRequest"]["status"] = Json{{"statusCode", "success"}};
    created["entryPoints"] = Json::array(
        {Json{{"entryPointType", "video"}, {"uri", uri}, {"label", "meet.google.com/" + code}}});
    created["conferenceSolution"] =
        Json{{"key", Json{{"type", "hangoutsMeet"}}}, {"name", "Google Meet"}};
    created["conferenceId"] = code;
    event["conferenceData"] = std::move(created);
    event["hangoutLink"] = uri;
  }

  // Run on the finished event before write(), so a refused request leaves the calendar as it was.
  // An end equal to the start is accepted; only an earlier end is refused.
  static std::optional<TestResponse> timesRefused(const Json& event) {
    const auto start = boundOf(event, "start");
    const auto end = boundOf(event, "end");
    if (!start)
      return badRequest("Missing start time.", "required");
    if (!end)
      return badRequest("Missing end time.", "required");
    if (*end < *start)
      return badRequest("The specified time range is empty.", "timeRangeEmpty");
    return std::nullopt;
  }

  // Gives nothing for text that does not parse and for JSON that is no object, such as an array,
  // so the handlers can read members without checking again.
  static std::optional<Json> bodyOf(const RecordedRequest& request) {
    try {
      Json body = parseJson(request.body);
      if (body.is_object())
        return body;
    } catch (const JsonError&) {
    }
    return std::nullopt;
  }

  TestResponse insert(const RecordedRequest& request, Target target) {
    auto body = bodyOf(request);
    if (!body)
      return badRequest("Parse Error", "parseError");
    CalendarData& calendar = *target.calendar;
    std::string id = body->value("id", "");
    if (id.empty())
      id = "e" + std::to_string(1000000 + ++counter);
    // Deleted events are still in the map, so their ids stay taken and cannot be inserted again.
    if (calendar.events.contains(id))
      return GoogleTestServer::errorReply(409, "The requested identifier already exists.",
                                          "duplicate", "ALREADY_EXISTS");
    Json event = completed(calendar, id, *body);
    conference(event, nullptr, request);
    if (auto refused = timesRefused(event))
      return *refused;
    write(calendar, id, std::move(event));
    return jsonReply(calendar.events.at(id).json);
  }

  // A stored, live event or an instance of a series, for reading or changing.
  std::optional<Json> current(const CalendarData& calendar, const std::string& id) const {
    if (const auto found = calendar.events.find(id); found != calendar.events.end()) {
      // Has to end the search here: going on to instance() would generate a deleted occurrence
      // afresh from its series. A stored event that merely has the status "cancelled" is still
      // returned.
      if (found->second.deleted)
        return std::nullopt;
      return found->second.json;
    }
    return instance(calendar, id, Listing{});
  }

  TestResponse change(const RecordedRequest& request, Target target, const std::string& id) {
    CalendarData& calendar = *target.calendar;
    // This may be a generated instance that is not stored yet. Writing it below under its own id
    // turns it into an exception, which instancesOf() then puts in place of the occurrence.
    auto before = current(calendar, id);
    if (!before)
      return notFound();
    auto body = bodyOf(request);
    if (!body)
      return badRequest("Parse Error", "parseError");
    Json event = *before;
    if (request.method == "PATCH") {
      mergePatch(event, *body);
    } else {
      event = completed(calendar, id, *body);
      // A PUT replaces the event, but members that a client may leave out keep their stored values
      // instead of the fresh defaults from completed(). The last two keep an exception tied to its
      // series.
      for (const char* kept : {"created", "iCalUID", "creator", "organizer", "recurringEventId",
                               "originalStartTime"}) {
        if (before->contains(kept) && !body->contains(kept))
          event[kept] = (*before)[kept];
      }
      // completed() ignores the body's "created" and writes the present time, and the loop above
      // skips the member when the body names it, so the original time is put back here in any
      // case.
      event["created"] = (*before)["created"];
    }
    // A patch can have overwritten these. They are reset so that the stored JSON agrees with the
    // id it is filed under.
    for (const char* fixed : {"kind", "id", "htmlLink"})
      event[fixed] = (*before)[fixed];
    conference(event, &*before, request);
    if (auto refused = timesRefused(event))
      return *refused;
    write(calendar, id, std::move(event));
    return jsonReply(calendar.events.at(id).json);
  }

  TestResponse remove(Target target, const std::string& id) {
    CalendarData& calendar = *target.calendar;
    const auto found = calendar.events.find(id);
    // Checked before current(), which also finds nothing for a deleted event and would turn this
    // 410 into a 404.
    if (found != calendar.events.end() && found->second.deleted) {
      return GoogleTestServer::errorReply(410, "Resource has been deleted", "deleted", "NOT_FOUND");
    }
    auto event = current(calendar, id);
    if (!event)
      return notFound();
    // Read before the event is moved away in the next line.
    const bool series = isSeries(*event);
    // For a generated instance this stores a deleted entry under the instance's id, and from then
    // on its series shows that occurrence as cancelled.
    write(calendar, id, std::move(*event), true);
    if (series) {
      // The stored exceptions go with their series; otherwise they would stay readable and be
      // listed on their own. Writing inside the loop is possible because these ids exist, so the
      // map gets no new entries.
      for (auto& [otherID, stored] : calendar.events) {
        if (!stored.deleted && stored.json.value("recurringEventId", "") == id)
          write(calendar, otherID, stored.json, true);
      }
    }
    return TestResponse::withStatus(204);
  }

  TestResponse move(const RecordedRequest& request, Target source, const std::string& id,
                    const GoogleTestCaller& caller) {
    const auto destinationID = request.queryItem("destination");
    if (!destinationID)
      return badRequest("Missing destination", "required");
    // answer() has checked the right to write only for the source, so the destination's access and
    // role are checked here, before anything is changed.
    const Target destination = this->target(*destinationID, caller);
    if (destination.calendar == nullptr)
      return notFound();
    if (levelOf(destination.role) < 3)
      return writerNeeded();
    auto event = current(*source.calendar, id);
    if (!event)
      return notFound();
    // A move to the same calendar changes nothing and makes no new version. Without this check the
    // event would be deleted and written again in one calendar.
    if (destination.calendar == source.calendar)
      return jsonReply(*event);
    // Passes a copy, as the event is still needed for the destination. The deletion lets a sync of
    // the source calendar report the event as gone, while the destination counts it as a change of
    // its own.
    write(*source.calendar, id, *event, true);
    if (auto organizer = event->find("organizer");
        organizer != event->end() && organizer->is_object()) {
      (*organizer)["email"] = destination.calendar->info.id;
      (*organizer)["displayName"] = destination.calendar->info.summary;
    }
    write(*destination.calendar, id, std::move(*event));
    return jsonReply(destination.calendar->events.at(id).json);
  }

  TestResponse answer(const RecordedRequest& request, const GoogleTestCaller& caller) {
    const auto& path = request.segments;
    const std::string& method = request.method;
    const bool reading = method == "GET";
    // Checked before the path, so a caller without a fitting scope gets the scope error even for a
    // path that does not exist.
    if (reading
            ? !GoogleTestScopes::grantsAny(caller, {"calendar", "calendar.readonly",
                                                    "calendar.events", "calendar.events.readonly"})
            : !GoogleTestScopes::grantsAny(caller, {"calendar", "calendar.events"})) {
      return GoogleTestReply::insufficientScopes();
    }
    if (path == std::vector<std::string>{"colors"} && reading)
      return jsonReply(colorsJson());
    if (path == std::vector<std::string>{"users", "me", "calendarList"} && reading)
      return calendarList(request, caller);
    // What is left is calendars/{id}/events, optionally followed by an event id and then by
    // "move", so three to five segments.
    if (path.size() < 3 || path.size() > 5 || path[0] != "calendars" || path[2] != "events")
      return notFound();
    const Target found = target(path[1], caller);
    if (found.calendar == nullptr)
      return notFound();
    const int level = levelOf(found.role);
    if (!reading && level < 3)
      return writerNeeded();
    if (path.size() == 3) {
      if (method == "GET")
        return list(request, found);
      if (method == "POST")
        return insert(request, found);
      return notFound();
    }
    const std::string& id = path[3];
    if (path.size() == 5)
      return path[4] == "move" && method == "POST" ? move(request, found, id, caller) : notFound();
    if (method == "GET") {
      // A free/busy reader may list, where the items are reduced to their times, but gets a 404
      // for a single event, which would be answered in full.
      if (level < 2)
        return notFound();
      const auto event = current(*found.calendar, id);
      return event ? jsonReply(*event) : notFound();
    }
    if (method == "PATCH" || method == "PUT")
      return change(request, found, id);
    if (method == "DELETE")
      return remove(found, id);
    return notFound();
  }
};

GoogleTestCalendarService::GoogleTestCalendarService(std::function<Date()> now)
    : state_(std::make_unique<State>()) {
  state_->now = std::move(now);
}

// Defined here because the unique_ptr must see the complete State to destroy it.
GoogleTestCalendarService::~GoogleTestCalendarService() = default;

std::string GoogleTestCalendarService::addCalendar(const std::string& ownerEmail, Calendar calendar,
                                                   bool primary) {
  const std::lock_guard lock(state_->mutex);
  if (primary)
    calendar.id = ownerEmail;
  if (calendar.summary.empty())
    calendar.summary = calendar.id;
  // Copied before the calendar is moved into the map, as the id is still needed for the list entry
  // and the result.
  const std::string id = calendar.id;
  // Creates the entry or takes the one that an earlier shareCalendar() made. Only the info and the
  // owner are set, so shares given beforehand remain.
  State::CalendarData& data = state_->calendars[id];
  data.info = std::move(calendar);
  data.owner = ownerEmail;
  auto& list = state_->lists[ownerEmail];
  const auto entry = State::ListEntry{id, "owner", primary};
  if (primary) {
    // The primary calendar goes to the front of its owner's list; others follow in the order they
    // were added.
    list.insert(list.begin(), entry);
  } else {
    list.push_back(entry);
  }
  return id;
}

void GoogleTestCalendarService::listCalendar(const std::string& email,
                                             const std::string& calendarID,
                                             const std::string& accessRole) {
  const std::lock_guard lock(state_->mutex);
  // Puts the calendar into the account's list with a role, which also grants that role; a share
  // alone gives access without a list entry.
  state_->lists[email].push_back({calendarID, accessRole, false});
}

void GoogleTestCalendarService::shareCalendar(const std::string& calendarID,
                                              const std::string& email,
                                              const std::string& accessRole) {
  const std::lock_guard lock(state_->mutex);
  state_->calendars[calendarID].shares[email] = accessRole;
}

std::string GoogleTestCalendarService::addEvent(const std::string& calendarID, Json event) {
  const std::lock_guard lock(state_->mutex);
  // Throws std::out_of_range for a calendar that was not added.
  State::CalendarData& calendar = state_->calendars.at(calendarID);
  std::string id = event.value("id", "");
  if (id.empty())
    id = "e" + std::to_string(1000000 + ++state_->counter);
  // Skips the checks an insert request goes through: times are not examined, a conference request
  // is left as given, and an id that is already there gets a new version instead of a 409.
  state_->write(calendar, id, state_->completed(calendar, id, event));
  return id;
}

void GoogleTestCalendarService::invalidateSyncTokens() {
  const std::lock_guard lock(state_->mutex);
  // From here on a listing with an earlier token is answered with a 410. Page tokens are kept, but
  // a later page of a sync listing fails as well, since it has to repeat its sync token.
  state_->syncTokens.clear();
}

std::optional<Json> GoogleTestCalendarService::storedEvent(const std::string& calendarID,
                                                           const std::string& eventID) const {
  const std::lock_guard lock(state_->mutex);
  const auto calendar = state_->calendars.find(calendarID);
  if (calendar == state_->calendars.end())
    return std::nullopt;
  const auto found = calendar->second.events.find(eventID);
  if (found == calendar->second.events.end())
    return std::nullopt;
  // Gives the last contents even when the event is deleted. Generated instances are not found
  // unless they have been changed or removed on their own, as only then are they stored.
  return found->second.json;
}

TestResponse GoogleTestCalendarService::answer(const RecordedRequest& request,
                                               const GoogleTestCaller& caller) {
  // Held for the whole request, so the pointers into the stored events that a listing collects
  // stay valid until its reply is built.
  const std::lock_guard lock(state_->mutex);
  return state_->answer(request, caller);
}

}  // namespace Platform
