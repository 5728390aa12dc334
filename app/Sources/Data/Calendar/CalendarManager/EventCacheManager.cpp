/*
 * Keeps calendar events in one JSON file with a snapshot of it in memory, read on first need, and
 * serves loads, merges, removals and delayed saves. The operations run their work through
 * `onActor`, where the snapshot, the waiting save and the warm-up flag are touched. A merge drops
 * repeats, sorts, prunes to the bound, writes the file and then replaces the snapshot.
 * `fileHoldsSnapshot_` says whether the file has the snapshot's events, which decides if a write
 * can be skipped or the snapshot moved out. A snapshot taken for a merge whose write fails stays
 * unset, and the next use reads the file again.
 */
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"

#include <algorithm>
#include <numeric>
#include <chrono>
#include <cmath>
#include <malloc.h>
#include <system_error>
#include <unordered_set>

#include "app/Sources/Data/Calendar/CalendarManager/ArchiveGathering.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/UpNextWidgetEventSnapshot.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/MoveIntoOrder.hpp"
#include "platform/Base/Utf8Repair.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

// The form that cached events and the warm-up metadata are read in; CacheJson's own date formatter
// has to give the same text.
constexpr Platform::JsonDateForm cacheDates = Platform::JsonDateForm::iso8601;
// The fortnight that the widget's snapshot writer is given together with the current date.
constexpr int widgetDays = 14;
// Seconds a save waits anew after a removal has cancelled it.
constexpr double removalResaveDelay = 1.0;

// Asks the date dependency at each call, so overriding it moves the cache window, the pruning and
// the widget's days together.
Platform::Date currentDate() { return Platform::Dependency<Platform::DateKey>{}()(); }

// The cache file's JSON written straight from the events, without a tree per event: the bytes of
// `toJson(cacheDates).dump()`, keys in its order and under its conditions. A text of printable
// ASCII without quote or backslash is copied as it stands, as the JSON writer copies it; any other
// goes through the JSON writer itself, so its escapes (and its refusal of bytes that are not
// UTF-8) stay the writer's.
class CacheJson {
 public:
  // Appends to a string it holds by reference; the string has to outlive the writer.
  explicit CacheJson(std::string& out) : out_(out) {}

  // An unset optional field leaves its key out, while attendees and tags are written even when
  // empty, as `[]`. An event without an autoDeclineMode therefore begins with `{"attendees":[`.
  void event(const ZelCore::Event& event) {
    open();
    if (event.autoDeclineMode) text("autoDeclineMode", rawValue(*event.autoDeclineMode));
    key("attendees");
    out_ += '[';
    for (std::size_t i = 0; i < event.attendees.size(); ++i) {
      if (i > 0) out_ += ',';
      participant(event.attendees[i]);
    }
    out_ += ']';
    text("calendarID", event.calendarID);
    text("color", event.color);
    if (event.creator) {
      key("creator");
      participant(*event.creator);
    }
    date("endDate", event.endDate);
    text("id", event.id);
    text("eventID", event.eventID);
    boolean("isAllDay", event.isAllDay);
    if (event.location) text("location", *event.location);
    text("notes", event.notes);
    if (event.organizer) {
      key("organizer");
      participant(*event.organizer);
    }
    key("position");
    out_ += std::to_string(event.position);
    texts("tags", event.tags);
    if (event.guestsCanModify) boolean("guestsCanModify", *event.guestsCanModify);
    if (event.isLocked) boolean("isLocked", *event.isLocked);
    if (event.recurrence) texts("recurrence", *event.recurrence);
    if (event.recurringEventId) text("recurringEventId", *event.recurringEventId);
    if (event.originalStartTime) date("originalStartTime", *event.originalStartTime);
    // The source is an object whose single key names its kind. The Apple kind has no fields, so
    // its inner object is written as a fixed `{}`.
    key("source");
    open();
    if (event.source.isGoogle()) {
      key("googleCalendar");
      open();
      text("email", event.source.email().value_or(""));
      close();
    } else {
      key("appleCalendar");
      out_ += "{}";
    }
    close();
    date("startDate", event.startDate);
    text("status", rawValue(event.status));
    text("title", event.title);
    text("type", rawValue(event.type));
    if (event.url) text("url", *event.url);
    close();
  }

 private:
  void participant(const ZelCore::Participant& person) {
    open();
    if (person.avatarURL()) text("avatarURL", *person.avatarURL());
    if (person.comment) text("comment", *person.comment);
    text("displayName", person.displayName());
    text("email", person.email());
    boolean("isSelf", person.isSelf());
    text("status", rawValue(person.status));
    close();
  }
  // One flag serves nested objects too. A new object's first key takes no comma, and closing an
  // object means that its parent already holds a member. After the creator's closing brace, for
  // example, the next key is written as `,"endDate":`.
  void open() {
    out_ += '{';
    first_ = true;
  }
  void close() {
    out_ += '}';
    first_ = false;
  }
  // The keys are this writer's own plain names.
  void key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
  }
  void value(std::string_view text) {
    // `Lunch 12:30` passes and is copied. `Café` has bytes above 0x7E and a note with a line break
    // has one below 0x20, so both go to the JSON writer.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte >= 0x20 && byte <= 0x7E && c != '"' && c != '\\';
    });
    if (plain) {
      out_ += '"';
      out_ += text;
      out_ += '"';
    } else {
      // This can throw on bytes that are not UTF-8. The text is encoded in full before the file is
      // written, so the file on disk stays as it was.
      out_ += Platform::Json(std::string(text)).dump();
    }
  }
  void text(std::string_view name, std::string_view text) {
    key(name);
    value(text);
  }
  void texts(std::string_view name, const std::vector<std::string>& list) {
    key(name);
    out_ += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) out_ += ',';
      value(list[i]);
    }
    out_ += ']';
  }
  void boolean(std::string_view name, bool set) {
    key(name);
    out_ += set ? "true" : "false";
  }
  void date(std::string_view name, Platform::Date date) { text(name, formatter_.string(date)); }

  std::string& out_;
  bool first_ = true;
  // Kept for the writer's lifetime, so one formatter serves the dates of a whole list instead of
  // one being built per date.
  Platform::ISO8601DateFormatter formatter_;
};

// Both comparisons are strict, so touching is not overlapping. For a window from 09:00 to 10:00,
// an event from 08:00 to 09:00 is out and one from 08:30 to 09:15 is in. An event without length
// exactly at the window's start is out.
bool overlaps(const ZelCore::Event& event, Platform::Date start, Platform::Date end) {
  return event.endDate > start && event.startDate < end;
}

// A stable sort that moves each event once: the positions are sorted, then the events follow them
// cycle by cycle. Sorting the events themselves moved each of these large records many times.
void sortInCacheOrder(std::vector<ZelCore::Event>& events) {
  // A list already in order costs one pass and no allocation, which is the usual end for lists
  // taken from the snapshot and merely thinned out.
  if (std::is_sorted(events.begin(), events.end(), &EventCacheManager::cacheOrder)) return;
  std::vector<std::size_t> order(events.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The comparison reads the events in place through their positions, so none may move until the
  // positions are settled. Starts of 11, 9 and 10 o'clock give the order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&events](std::size_t a, std::size_t b) {
    return EventCacheManager::cacheOrder(events[a], events[b]);
  });
  Platform::moveIntoOrder(events, std::move(order));
}

// From the start of this month to the start of the month three months later.
std::optional<std::pair<Platform::Date, Platform::Date>> cacheWindow() {
  // On 20 November the window runs from 1 November to 1 February. The calendar adds the months, so
  // the turn of the year and the differing month lengths need no care here.
  const auto calendar = Platform::Calendar::current();
  using Unit = Platform::Calendar::Component;
  // Asking for year and month alone drops the day and the time of day, so the date built from them
  // lies at the start of the month.
  auto components = calendar.dateComponents({Unit::year, Unit::month}, currentDate());
  components.day = 1;
  const auto start = calendar.dateFrom(components);
  const auto end = start ? calendar.dateByAdding(Unit::month, 3, *start) : std::nullopt;
  // A date the calendar cannot form gives no window, and hydration then leaves "allEvents" alone.
  if (!start || !end) return std::nullopt;
  return std::pair(*start, *end);
}

}  // namespace

// -- The metadata's form.

Platform::Json EventCacheManager::AppleArchiveWarmupMetadata::toJson() const {
  // Without a completed warm-up the key is left out and the object is `{}`.
  Platform::Json json = Platform::Json::object();
  if (lastCompletedAt) json["lastCompletedAt"] = Platform::toJson(*lastCompletedAt, cacheDates);
  return json;
}

EventCacheManager::AppleArchiveWarmupMetadata EventCacheManager::AppleArchiveWarmupMetadata::decode(
    const Platform::Json& json) {
  return {Platform::optionalDate(json, "lastCompletedAt", cacheDates)};
}

// -- Construction.

EventCacheManager::Options EventCacheManager::Options::standard() {
  Options options;
  options.eventCacheURL = SharedKeys::appGroupFileURL("allEvents.json");
  options.archiveWarmupMetadataURL = SharedKeys::appGroupFileURL("appleArchiveWarmupMetadata.json");
  // The clock is read when the handler runs, so the widget's days count from that write and not
  // from the moment the options were made.
  options.widgetSaveHandler = [](const std::vector<ZelCore::Event>& events) {
    UpNextWidgetEventSnapshot::writeSnapshots(events, currentDate(), widgetDays);
  };
  // Kept apart from the save handler because deleteCache reloads the widgets without writing
  // events for them.
  options.widgetReloadHandler = [] {
    Platform::Dependency<Platform::WidgetCenterKey>{}()->reloadTimelines(UpNextWidgetEventSnapshot::widgetKind);
  };
  return options;
}

EventCacheManager::EventCacheManager(Options options) : options_(std::move(options)) {}

// The one instance is made on the first call. It needs a shared owner, since the operations call
// `shared_from_this` to stay alive until their work has run.
std::shared_ptr<EventCacheManager> EventCacheManager::shared() {
  static const auto cache = std::make_shared<EventCacheManager>();
  return cache;
}

// -- Pure parts.

bool EventCacheManager::cacheOrder(const ZelCore::Event& a, const ZelCore::Event& b) {
  // The id settles events with the same start and end, so their order does not depend on which
  // arrived first. Snapshot and file are kept in this order, and pruneEvents relies on it.
  if (a.startDate != b.startDate) return a.startDate < b.startDate;
  if (a.endDate != b.endDate) return a.endDate < b.endDate;
  return a.eventID < b.eventID;
}

// The given events win over the cache: a cached event joins only when its identity is not among
// them.
std::vector<ZelCore::Event> EventCacheManager::join(std::vector<ZelCore::Event> events,
                                                    const std::vector<ZelCore::Event>& cached) {
  std::vector<ZelCore::Event> joined = ZelCore::uniqueByIdentity(events);
  // The cached list is in cache order already, so it can go back without another sort.
  if (joined.empty()) return cached;
  std::unordered_set<ZelCore::EventIdentity> held;
  for (const auto& event : joined) held.insert(ZelCore::identity(event));
  for (const auto& event : cached) {
    if (!held.contains(ZelCore::identity(event))) joined.push_back(event);
  }
  sortInCacheOrder(joined);
  return joined;
}

// The window is half open and runs from the start of last year to the start of the year five years
// after this one. With `now` in 2025 it covers 1 January 2024 up to, but not including, 1 January
// 2030.
std::optional<std::pair<Platform::Date, Platform::Date>> EventCacheManager::pruneWindow(
    Platform::Date now, const Platform::Calendar& calendar) {
  using Unit = Platform::Calendar::Component;
  Platform::DateComponents yearOnly;
  yearOnly.year = calendar.component(Unit::year, now);
  const auto yearStart = calendar.dateFrom(yearOnly);
  const auto windowStart = yearStart ? calendar.dateByAdding(Unit::year, -1, *yearStart) : std::nullopt;
  const auto windowEnd = yearStart ? calendar.dateByAdding(Unit::year, 5, *yearStart) : std::nullopt;
  if (!windowStart || !windowEnd) return std::nullopt;
  return std::pair(*windowStart, *windowEnd);
}

// A list within maxCount comes back as it is; a larger one is cut to at most targetCount. Events
// inside the prune window go first, and the room they leave is shared between older and later
// ones. The list has to arrive in cache order, as the steps below lean on it.
std::vector<ZelCore::Event> EventCacheManager::pruneEvents(std::vector<ZelCore::Event> events, Platform::Date now,
                                                           const Platform::Calendar& calendar, std::size_t maxCount,
                                                           std::size_t targetCount, std::size_t letGo) {
  // Events that an archive gathering dropped earlier still count here, so the choice to prune is
  // the one the full list would have led to. With a maxCount of 100, 95 events held and 10 let go
  // make 105, and the list is pruned although 95 would fit.
  if (events.size() + letGo <= maxCount) return events;
  const auto window = pruneWindow(now, calendar);
  // Without a window there is no telling which events matter less, so the list stays whole.
  if (!window) return events;
  const auto& [windowStart, windowEnd] = *window;

  // Noted now for the log line, since the list is emptied further down.
  const std::size_t inputCount = events.size();
  // Each part sized once, and the given list let go once parted: the archive's merge brings the
  // largest lists here, and growing copies of them would hold each event's room twice over.
  std::size_t beforeCount = 0;
  std::size_t afterCount = 0;
  // Uses the same tests as the loop that parts the events; if the two drifted apart, the reserved
  // sizes would no longer fit.
  for (const auto& event : events) {
    if (event.startDate < windowStart) {
      ++beforeCount;
    } else if (event.startDate >= windowEnd) {
      ++afterCount;
    }
  }
  std::vector<ZelCore::Event> before, inside, after;
  before.reserve(beforeCount);
  after.reserve(afterCount);
  inside.reserve(inputCount - beforeCount - afterCount);
  for (auto& event : events) {
    if (event.startDate < windowStart) {
      before.push_back(std::move(event));
    } else if (event.startDate >= windowEnd) {
      after.push_back(std::move(event));
    } else {
      inside.push_back(std::move(event));
    }
  }
  // Swapping with an empty vector frees the buffer, where `clear()` would keep its capacity.
  std::vector<ZelCore::Event>().swap(events);
  std::vector<ZelCore::Event> kept;
  if (inside.size() >= targetCount) {
    // The window alone fills the target, so nothing outside it is kept and the events nearest to
    // `now` stay, whether past or future.
    std::stable_sort(inside.begin(), inside.end(), [now](const ZelCore::Event& a, const ZelCore::Event& b) {
      return std::abs(a.startDate.timeIntervalSince(now)) < std::abs(b.startDate.timeIntervalSince(now));
    });
    inside.resize(targetCount);
    kept = std::move(inside);
    // The resize keeps the old capacity, so the spare room is given back here.
    kept.shrink_to_fit();
  } else {
    const std::size_t room = targetCount - inside.size();
    // Older events get 70 percent of the room, rounded down, and later ones the rest. A target of
    // 1000 with 899 events inside leaves 101: 70 before and 31 after. Room that one side cannot
    // fill is not passed to the other, so the result may stay below the target.
    const auto beforeRoom = static_cast<std::size_t>(0.7 * static_cast<double>(room));
    const std::size_t afterRoom = room - beforeRoom;
    // Latest start first, so the resize below keeps the older events that lie closest to the
    // window.
    std::stable_sort(before.begin(), before.end(),
                     [](const ZelCore::Event& a, const ZelCore::Event& b) { return a.startDate > b.startDate; });
    if (before.size() > beforeRoom) before.resize(beforeRoom);
    // No sort is needed on this side: the list came in start order, so its first events are the
    // ones closest to the window.
    if (after.size() > afterRoom) after.resize(afterRoom);
    kept.reserve(before.size() + inside.size() + after.size());
    kept.insert(kept.end(), std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
    // Frees the emptied part before the next one is moved over.
    std::vector<ZelCore::Event>().swap(before);
    kept.insert(kept.end(), std::make_move_iterator(inside.begin()), std::make_move_iterator(inside.end()));
    kept.insert(kept.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
  }
  // Comparing starts is enough to bring back the full cache order. Events with the same start tie
  // in the sorts above as well, and since those are stable, such events still stand by end and id.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const ZelCore::Event& a, const ZelCore::Event& b) { return a.startDate < b.startDate; });
  Platform::Logger("EventCacheManager")
      .debug("Pruned cached events from {} to {} with limit {}", Platform::pub(inputCount), Platform::pub(kept.size()),
             Platform::pub(maxCount));
  return kept;
}

std::vector<ZelCore::Event> EventCacheManager::decodeCacheFile(std::string_view bytes) {
  // A text with bytes that are not UTF-8 (a file another program wrote) reads with U+FFFD in their
  // place, rather than costing the whole cache.
  std::string repaired;
  const Platform::Json json = Platform::parseJson(Platform::repairedUtf8(bytes, repaired));
  // Valid JSON of another shape counts as unreadable too; snapshot() catches the error, logs it
  // and starts with an empty list.
  if (!json.is_array()) throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "", "expected an array of events");
  std::vector<ZelCore::Event> events;
  events.reserve(json.size());
  // One event that does not decode ends the whole read. The index is added to the error, so a
  // failure in the fourth event is reported under `[3]`.
  for (std::size_t index = 0; index < json.size(); ++index) {
    try {
      events.push_back(ZelCore::Event::decode(json[index], cacheDates));
      // A file written before Google keys were scoped by account reads with the scoped keys.
      ZelCore::scopeGoogleEventKey(events.back());
    } catch (const Platform::JsonError& error) {
      throw error.nestedIn("[" + std::to_string(index) + "]");
    }
  }
  return events;
}

std::string EventCacheManager::encodeCacheFile(const std::vector<ZelCore::Event>& events) {
  // Written straight from the events, not through a tree of the whole list or of each event: the
  // same bytes as one array written at once.
  std::string bytes = "[";
  CacheJson writer(bytes);
  for (std::size_t index = 0; index < events.size(); ++index) {
    // The writer knows single events only, so the commas between them are set here. An empty list
    // gives `[]`.
    if (index > 0) bytes += ',';
    writer.event(events[index]);
  }
  bytes += ']';
  return bytes;
}

// -- On the actor.

std::vector<ZelCore::Event>& EventCacheManager::snapshot() {
  // The reference points into the manager's own state and holds until the snapshot is taken or
  // replaced, so it should not leave the actor's work.
  if (cachedEventsSnapshot_) return *cachedEventsSnapshot_;
  try {
    const auto bytes = Platform::readFileIfExists(options_.eventCacheURL);
    // Cleared before decoding, which can throw: the empty snapshot that follows unreadable bytes
    // must not pass for the file's content.
    fileHoldsSnapshot_ = false;
    cachedEventsSnapshot_ = bytes ? sortedUnique(decodeCacheFile(*bytes)) : std::vector<ZelCore::Event>{};
    // A missing file leaves this false, so the next merge writes a file even when it changes no
    // event.
    fileHoldsSnapshot_ = bytes.has_value();
  } catch (const std::exception& error) {
    // The unreadable file stays until the next write replaces it.
    logger_.error("Failed to load cached events: {}", Platform::priv(error.what()));
    cachedEventsSnapshot_.emplace();
  }
  return *cachedEventsSnapshot_;
}

std::vector<ZelCore::Event> EventCacheManager::takeSnapshot() {
  // The list is moved out, not copied, and the optional is reset so that no emptied vector passes
  // for the cache. The caller either puts a list back or leaves the next snapshot() to read the
  // file.
  std::vector<ZelCore::Event> taken = std::move(snapshot());
  cachedEventsSnapshot_.reset();
  return taken;
}

std::vector<ZelCore::Event> EventCacheManager::sortedUnique(std::vector<ZelCore::Event> events) const {
  // Repeats go before the sort, so "first" means first in the order the caller gave.
  ZelCore::keepFirstOfEachOccurrence(events);
  sortInCacheOrder(events);
  return events;
}

void EventCacheManager::merge(std::vector<ZelCore::Event> incoming, bool skipWhenEmpty, bool rethrows) {
  incoming = ZelCore::uniqueByIdentity(incoming);
  // saveEvents stops here when it is given nothing. Saves of "allEvents" go on even when it is
  // empty, which still brings the widgets up to date.
  if (skipWhenEmpty && incoming.empty()) return;
  std::vector<ZelCore::Event> merged = takeSnapshot();
  // Read after takeSnapshot, which may have loaded the file and set the flag just now.
  const bool fileHeldSnapshot = fileHoldsSnapshot_;
  // The merge stands first in the condition because it has to run in each case; the later tests
  // only decide whether its result needs writing. A list above the bound goes on to be pruned even
  // if nothing changed.
  if (!ZelCore::mergeByIdentity(merged, incoming) && fileHeldSnapshot && merged.size() <= options_.maxEventCount) {
    // Sorted, without repeats and within the bound already: the file holds these very events, and
    // a start's save of every shown event would rewrite megabytes of them. The widgets' fortnight
    // moves with the clock, so they are written all the same.
    cachedEventsSnapshot_ = std::move(merged);
    fileHoldsSnapshot_ = true;
    refreshWidgets();
    return;
  }
  try {
    writeCache(pruneEvents(sortedUnique(std::move(merged)), currentDate(), Platform::Calendar::current(), options_.maxEventCount,
                           options_.targetEventCount),
               true);
  } catch (const std::exception& error) {
    logger_.error("Failed to save cached events: {}", Platform::priv(error.what()));
    // The snapshot is unset at this point if the write failed, so the next use starts from what
    // the file holds.
    if (rethrows) throw;
  }
}

void EventCacheManager::writeCache(std::vector<ZelCore::Event> events, bool refreshWidgets) {
  // Encoding and writing can throw, so they come before the state changes: snapshot and flag never
  // claim events that did not reach the file.
  Platform::writeFileAtomically(options_.eventCacheURL, encodeCacheFile(events));
  cachedEventsSnapshot_ = std::move(events);
  fileHoldsSnapshot_ = true;
  // The parameter hides the method of the same name, hence `this->`.
  if (refreshWidgets) this->refreshWidgets();
}

void EventCacheManager::refreshWidgets() const {
  // The file holds the change: a widget that cannot be written keeps its older data, and the
  // write does not count as failed.
  try {
    // Relies on the snapshot being set; both callers put the list back before they call.
    if (options_.widgetSaveHandler) options_.widgetSaveHandler(*cachedEventsSnapshot_);
  } catch (const std::exception& error) {
    logger_.error("Failed to write the widget's events: {}", Platform::priv(error.what()));
  }
  reloadWidgets();
}

void EventCacheManager::reloadWidgets() const {
  auto interval = signposter_.beginInterval("eventCache.widget.reload");
  if (options_.widgetReloadHandler) options_.widgetReloadHandler();
}

void EventCacheManager::armDelayedSave(double delay) {
  // Each call replaces the save that was waiting, so a burst of changes ends in one write. Calls
  // at 0 s and 0.5 s with a delay of 1 s save once, at 1.5 s.
  pendingSaveTask_.cancel();
  // The delay comes in seconds: 1.0 becomes 1,000,000,000 nanoseconds.
  const auto nanoseconds = std::chrono::nanoseconds(static_cast<std::int64_t>(delay * 1e9));
  // The task holds the manager weakly, so a waiting save does not keep it alive, and one that
  // wakes after the manager has gone does nothing.
  pendingSaveTask_ = Platform::spawn(
      [weak = std::weak_ptr<EventCacheManager>(shared_from_this()), nanoseconds]() -> Platform::Async<void> {
        auto sleeping = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(nanoseconds);
        co_await std::move(sleeping);  // a cancelled save ends here
        if (const auto cache = weak.lock()) {
          // "allEvents" is read when this runs, so the save carries its state after the delay and
          // not that of the arming. saveNow would not do here, as it cancels the pending task,
          // which is this very one.
          auto saving = cache->upsertEvents();
          co_await std::move(saving);
        }
      });
}

EventCacheManager::AppleArchiveWarmupMetadata& EventCacheManager::metadata() {
  // Read from the file once and then kept. Metadata that cannot be read counts as empty, as if no
  // warm-up had completed.
  if (appleArchiveWarmupMetadata_) return *appleArchiveWarmupMetadata_;
  try {
    const auto bytes = Platform::readFileIfExists(options_.archiveWarmupMetadataURL);
    appleArchiveWarmupMetadata_ = bytes ? AppleArchiveWarmupMetadata::decode(Platform::parseJson(*bytes))
                                        : AppleArchiveWarmupMetadata{};
  } catch (const std::exception& error) {
    logger_.error("Failed to load Apple archive warmup metadata: {}", Platform::priv(error.what()));
    appleArchiveWarmupMetadata_.emplace();
  }
  return *appleArchiveWarmupMetadata_;
}

// -- The operations.

Platform::Async<std::vector<ZelCore::Event>> EventCacheManager::loadCachedEvents() {
  // The lambda returns by value, so the caller gets its own copy and later merges cannot change
  // it.
  return onActor([self = shared_from_this()] { return self->snapshot(); });
}

Platform::Async<std::vector<ZelCore::Event>> EventCacheManager::cachedEvents(std::vector<ZelCore::Event> events) {
  return onActor([self = shared_from_this(), events = std::move(events)]() mutable {
    return join(std::move(events), self->snapshot());
  });
}

// Looks through the whole snapshot, so the result keeps the cache order. Events that only partly
// lie in the range are included.
Platform::Async<std::vector<ZelCore::Event>> EventCacheManager::cachedEventsInRange(Platform::Date start,
                                                                                    Platform::Date end) {
  return onActor([self = shared_from_this(), start, end] {
    std::vector<ZelCore::Event> inRange;
    for (const auto& event : self->snapshot()) {
      if (overlaps(event, start, end)) inRange.push_back(event);
    }
    return inRange;
  });
}

Platform::Async<std::optional<std::pair<Platform::Date, Platform::Date>>> EventCacheManager::currentCacheWindow() const {
  // Works from the clock and the calendar alone, so it captures nothing of the manager.
  return onActor([] { return cacheWindow(); });
}

Platform::Async<void> EventCacheManager::hydrateSharedEvents() {
  return onActor([self = shared_from_this()] {
    const auto& cached = self->snapshot();
    try {
      // The widget gets the whole snapshot before the window narrows it, even when none of the
      // events falls into the window.
      if (self->options_.widgetSaveHandler) self->options_.widgetSaveHandler(cached);
    } catch (const std::exception&) {
      // The widget keeps its older data; the next write of the cache tries again.
    }
    const auto bounds = cacheWindow();
    if (!bounds) return;
    std::vector<ZelCore::Event> kept;
    for (const auto& event : cached) {
      if (overlaps(event, bounds->first, bounds->second)) kept.push_back(event);
    }
    // With nothing to show, "allEvents" is left alone and its lock is not taken.
    if (kept.empty()) return;
    // The test for emptiness and the change happen under one lock, so events that arrive in
    // between are not overwritten by the wholesale replacement.
    Platform::Shared{SharedKeys::allEvents}.withLock([&kept](Platform::IdentifiedArray<ZelCore::Event>& events) {
      if (events.empty()) {
        // Of two cached events with one id (a file from elsewhere), the first stays.
        events = Platform::IdentifiedArray<ZelCore::Event>(std::move(kept));
        return;
      }
      ZelCore::mergeByIdentity(events, kept);
    });
  });
}

Platform::Async<void> EventCacheManager::scheduleSave(double delay) {
  // Arming runs on the actor like the other uses of the pending task, so cancelling and replacing
  // it cannot interleave with them.
  return onActor([self = shared_from_this(), delay] { self->armDelayedSave(delay); });
}

Platform::Async<void> EventCacheManager::saveNow() {
  return onActor([self = shared_from_this()] {
    // The waiting save would write the same shared events a second time, so it is dropped in
    // favour of this one.
    self->pendingSaveTask_.cancel();
    self->pendingSaveTask_ = {};
    self->merge(Platform::Shared{SharedKeys::allEvents}.value().elements(), false);
  });
}

Platform::Async<void> EventCacheManager::saveEvents(std::vector<ZelCore::Event> events) {
  // The cached events stay beside the given ones, and an empty list changes nothing.
  return onActor([self = shared_from_this(), events = std::move(events)]() mutable { self->merge(std::move(events), true); });
}

Platform::Async<void> EventCacheManager::upsertEvents() {
  return onActor([self = shared_from_this()] { self->merge(Platform::Shared{SharedKeys::allEvents}.value().elements(), false); });
}

Platform::Async<void> EventCacheManager::removeEvents(std::unordered_set<std::string> ids, std::unordered_set<std::string> eventIDs,
                                                      std::unordered_set<std::string> recurringEventIDs,
                                                      RemovalScope scope) {
  return onActor([self = shared_from_this(), ids = std::move(ids), eventIDs = std::move(eventIDs),
                  recurringEventIDs = std::move(recurringEventIDs), scope = std::move(scope)] {
    // With no incoming events this is a pure removal, which writes the file only if an event
    // matched.
    self->removeAndMerge(ids, eventIDs, recurringEventIDs, {}, scope);
  });
}

Platform::Async<void> EventCacheManager::removeAndSaveEvents(std::unordered_set<std::string> ids,
                                                             std::unordered_set<std::string> eventIDs,
                                                             std::unordered_set<std::string> recurringEventIDs,
                                                             std::vector<ZelCore::Event> events, RemovalScope scope) {
  return onActor([self = shared_from_this(), ids = std::move(ids), eventIDs = std::move(eventIDs),
                  recurringEventIDs = std::move(recurringEventIDs), events = std::move(events),
                  scope = std::move(scope)]() mutable {
    // The last argument makes a failed write go on to the caller after it is logged.
    self->removeAndMerge(ids, eventIDs, recurringEventIDs, std::move(events), scope, true);
  });
}

void EventCacheManager::removeAndMerge(const std::unordered_set<std::string>& ids,
                                       const std::unordered_set<std::string>& eventIDs,
                                       const std::unordered_set<std::string>& recurringEventIDs,
                                       std::vector<ZelCore::Event> incoming, const RemovalScope& scope, bool rethrows) {
  incoming = ZelCore::uniqueByIdentity(incoming);
  // With no keys to remove by, this is a plain merge; a waiting save stays armed and nothing
  // happens if there are no events either.
  if (ids.empty() && eventIDs.empty() && recurringEventIDs.empty()) {
    merge(std::move(incoming), true, rethrows);
    return;
  }
  // A save that was still waiting is taken up again after this write: it carries changes of
  // "allEvents" that the removal alone would lose.
  const bool saveWasWaiting = pendingSaveTask_ && !pendingSaveTask_.isFinished();
  pendingSaveTask_.cancel();
  pendingSaveTask_ = {};
  std::vector<ZelCore::Event> rest = takeSnapshot();
  const std::size_t cachedCount = rest.size();
  // One matching key is enough, and a scope, if given, has to accept the event as well. A Google
  // event is matched by the result of googleEventID besides its own id. Naming a recurring event's
  // id takes the cached occurrences that carry it, while events without such an id cannot match
  // that way.
  std::erase_if(rest, [&](const ZelCore::Event& event) {
    const bool matches = ids.contains(event.id) ||
                         (!ids.empty() && event.source.isGoogle() && ids.contains(ZelCore::googleEventID(event))) ||
                         eventIDs.contains(event.eventID) ||
                         (event.recurringEventId && recurringEventIDs.contains(*event.recurringEventId));
    return matches && (!scope || scope(event));
  });
  if (!incoming.empty()) {
    // Merged after the removal, so an event that is both named for removal and given anew ends up
    // in the cache in its new form.
    ZelCore::mergeByIdentity(rest, incoming);
    try {
      writeCache(pruneEvents(sortedUnique(std::move(rest)), currentDate(), Platform::Calendar::current(), options_.maxEventCount,
                             options_.targetEventCount),
                 true);
    } catch (const std::exception& error) {
      logger_.error("Failed to save cached events: {}", Platform::priv(error.what()));
      // A rethrow would skip the last line of this function, so the waiting save is armed again
      // here. Without a rethrow the last line arms it once more, which merely restarts the delay.
      if (saveWasWaiting) armDelayedSave(removalResaveDelay);
      if (rethrows) throw;
    }
  } else if (rest.size() != cachedCount) {
    // Removing events keeps the order of the others, so this normally ends at the check for a
    // sorted list. Pruning is not needed either, as the list has only shrunk.
    sortInCacheOrder(rest);
    try {
      writeCache(std::move(rest), true);
    } catch (const std::exception& error) {
      logger_.error("Failed to remove deleted events from cache: {}", Platform::priv(error.what()));
      if (saveWasWaiting) armDelayedSave(removalResaveDelay);
      if (rethrows) throw;
    }
  } else {
    cachedEventsSnapshot_ = std::move(rest);  // nothing left the list: it stays as it was
  }
  if (saveWasWaiting) armDelayedSave(removalResaveDelay);
}

Platform::Async<void> EventCacheManager::deleteCache() {
  return onActor([self = shared_from_this()] {
    // Set to an empty list, not unset: an unset snapshot would send the next read back to the
    // file.
    self->cachedEventsSnapshot_.emplace();
    // Makes the next merge write a file even if it adds nothing to the empty snapshot.
    self->fileHoldsSnapshot_ = false;
    // The up-next file goes even without a cache file: hydration writes it from the snapshot alone.
    std::error_code error;
    std::filesystem::remove(self->options_.eventCacheURL, error);  // a missing file is no error
    if (error) {
      self->logger_.error("Failed to delete cached events: {}", Platform::priv(error.message()));
      return;
    }
    try {
      UpNextWidgetEventSnapshot::removeSnapshots();
    } catch (const std::exception&) {
      // A widget file left behind shows stale events until the next cache write replaces it.
    }
    // Reloads without writing, since a refresh would create the widget's files again.
    self->reloadWidgets();
  });
}

// Checks and claims the warm-up in one piece of actor work, so two callers cannot both get true.
// Whoever gets true has to call endAppleArchiveWarmup, or later requests are refused.
Platform::Async<bool> EventCacheManager::beginAppleArchiveWarmup(Platform::Date now, double minimumInterval) {
  return onActor([self = shared_from_this(), now, minimumInterval] {
    if (self->isAppleArchiveWarmupInProgress_) return false;
    // The interval counts from the last saved completion. With a minimum of 3600 s, a completion
    // 3000 s ago refuses and one exactly 3600 s ago allows.
    const auto& last = self->metadata().lastCompletedAt;
    // A clock set back makes the difference negative, which refuses too.
    if (last && now.timeIntervalSince(*last) < minimumInterval) return false;
    self->isAppleArchiveWarmupInProgress_ = true;
    return true;
  });
}

Platform::Async<void> EventCacheManager::endAppleArchiveWarmup() {
  // Only frees the claim; the completion time is recorded separately by saveWarmupMetadata.
  return onActor([self = shared_from_this()] { self->isAppleArchiveWarmupInProgress_ = false; });
}

Platform::Async<EventCacheManager::AppleArchiveWarmupMetadata> EventCacheManager::loadWarmupMetadata() {
  return onActor([self = shared_from_this()] { return self->metadata(); });
}

Platform::Async<void> EventCacheManager::saveWarmupMetadata(AppleArchiveWarmupMetadata metadata) {
  return onActor([self = shared_from_this(), metadata] {
    try {
      // The file comes first, so after a failed write the metadata in memory still matches what is
      // on disk.
      Platform::writeFileAtomically(self->options_.archiveWarmupMetadataURL, metadata.toJson().dump());
      self->appleArchiveWarmupMetadata_ = metadata;
    } catch (const std::exception& error) {
      self->logger_.error("Failed to persist Apple archive warmup metadata: {}", Platform::priv(error.what()));
    }
  });
}

Platform::Async<void> EventCacheManager::mergeArchive(std::vector<ZelCore::Event> events) {
  return onActor([self = shared_from_this(), incoming = std::move(events)]() mutable {
    // These events were not thinned out beforehand, so none count as let go.
    self->mergeArchiveEvents(std::move(incoming), 0, currentDate(), Platform::Calendar::current());
  });
}

Platform::Async<bool> EventCacheManager::mergeArchive(ArchiveGathering gathering) {
  return onActor([self = shared_from_this(), gathering = std::move(gathering)]() mutable {
    // One moment and one calendar serve both the check and the merge, so the year window cannot
    // shift between them.
    const Platform::Date now = currentDate();
    const Platform::Calendar calendar = Platform::Calendar::current();
    // The gathering may have dropped events before the cache was known. If one of them could
    // matter beside the current snapshot, nothing is merged, and false tells the caller to read
    // the archive again.
    if (!gathering.agreesWith(self->snapshot(), now, calendar)) {
      self->logger_.debug("Archive gathering let {} events go that could matter; read again",
                          Platform::pub(gathering.letGo()));
      return false;
    }
    // Read first, because takeHeld hands the events over and the arguments of one call have no
    // fixed order of evaluation.
    const std::size_t letGo = gathering.letGo();
    self->mergeArchiveEvents(gathering.takeHeld(), letGo, now, calendar);
    return true;
  });
}

ArchiveGathering EventCacheManager::archiveGathering(bool letsGo) const {
  // Gets the same two limits that pruneEvents works with, so what it lets go is judged by the
  // bounds of the later merge.
  return ArchiveGathering({options_.maxEventCount, options_.targetEventCount}, currentDate(),
                          Platform::Calendar::current(), letsGo);
}

void EventCacheManager::mergeArchiveEvents(std::vector<ZelCore::Event> incoming, std::size_t letGo, Platform::Date now,
                                           const Platform::Calendar& calendar) {
  // Five years of occurrences are the largest list the cache meets: they are deduplicated in place
  // and moved into the merged list, so the warm-up's peak holds them once rather than three times.
  ZelCore::keepFirstOfEachOccurrence(incoming);
  // An archive without events leaves file and snapshot untouched.
  if (incoming.empty()) return;
  const std::size_t incomingCount = incoming.size();
  std::vector<ZelCore::Event> merged;
  {
    auto reading = signposter_.beginInterval("eventCache.archive.read");
    // Loading comes first because it also settles the flag tested next. Once takeSnapshot has run,
    // this reference must not be used.
    const auto& cached = snapshot();
    if (fileHoldsSnapshot_) {
      // The file holds the cached events: they move into the merge rather than being copied beside
      // it, and a failed merge or save reads them from the file again.
      merged = takeSnapshot();
      // Room for every incoming event from the start, so the merge's appends never grow a copy.
      merged.reserve(merged.size() + incoming.size());
    } else {
      // Here the file does not have these events, so they are copied: if the save fails, the
      // snapshot still has them.
      merged.reserve(cached.size() + incoming.size());
      merged.assign(cached.begin(), cached.end());
    }
  }
  {
    auto merging = signposter_.beginInterval("eventCache.archive.merge");
    ZelCore::mergeMovingByIdentity(merged, std::move(incoming));
    // The count of events let go is passed on so that pruning sets in as it would for the full
    // archive.
    merged = pruneEvents(sortedUnique(std::move(merged)), now, calendar, options_.maxEventCount,
                         options_.targetEventCount, letGo);
  }
  try {
    auto encoding = signposter_.beginInterval("eventCache.archive.encode");
    // The steps of writeCache, done here with separate timings for encoding and writing and with
    // the byte count for the log. The widgets are not refreshed on this path.
    const std::string bytes = encodeCacheFile(merged);
    {
      auto writing = signposter_.beginInterval("eventCache.archive.write");
      Platform::writeFileAtomically(options_.eventCacheURL, bytes);
    }
    logger_.debug("Archive cache merged incoming={} merged={} bytes={} letGo={}", Platform::pub(incomingCount),
                  Platform::pub(merged.size()), Platform::pub(bytes.size()), Platform::pub(letGo));
    // Reached only after the write has succeeded, so the snapshot and the flag match the file.
    cachedEventsSnapshot_ = std::move(merged);
    fileHoldsSnapshot_ = true;
  } catch (const std::exception& error) {
    logger_.error("Failed to merge archive events into cache: {}", Platform::priv(error.what()));
  }
  // The chunks' reads freed their parse trees into the pool threads' arenas, and the merge its
  // lists into this one's; nothing later reuses that much, so the pages go back to the system.
  ::malloc_trim(0);
}

// Users of the live value share one instance, and with it one snapshot and one waiting save.
EventCacheManagerKey::Value EventCacheManagerKey::liveValue() { return EventCacheManager::shared(); }
// A new instance per call, so the snapshot and warm-up flag of one test do not carry over to the
// next through a shared manager.
EventCacheManagerKey::Value EventCacheManagerKey::testValue() { return std::make_shared<EventCacheManager>(); }

}  // namespace Vorna
