#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManagerKey.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Platform {
class Calendar;
}

namespace Vorna {

class ArchiveGathering;

// The event cache: every calendar event the program has seen, from the local calendars and every
// Google account, in "allEvents.json" (a JSON array of events, ISO 8601 dates), so the planner,
// the search and the widgets have events before any provider answers. The file is read once per
// process, kept in memory, de-duplicated by occurrence and sorted by start, end and provider id;
// every write goes through an atomic rename (a crash leaves the old file or the new one), keeps
// the file bounded by pruning and rewrites the up-next widget's data. A failure is logged in one
// error line; only removeAndSaveEvents also reports it, since the Google sync must not move its
// token past changes the file did not take.
//
// It also keeps the gate and the metadata file of the local archive warm-up, and merges the
// warm-up's events into the file.
//
// An actor: every operation runs on its strand. Reached through `eventCacheManager`.
class EventCacheManager : public Platform::Actor, public std::enable_shared_from_this<EventCacheManager> {
 public:
  // When the last warm-up that was not cancelled finished; "appleArchiveWarmupMetadata.json".
  struct AppleArchiveWarmupMetadata {
    std::optional<Platform::Date> lastCompletedAt;

    bool operator==(const AppleArchiveWarmupMetadata&) const = default;
    // {"lastCompletedAt": "2026-12-14T09:30:00Z"}, or {} without a date.
    Platform::Json toJson() const;
    static AppleArchiveWarmupMetadata decode(const Platform::Json& json);
  };

  struct Options {
    std::filesystem::path eventCacheURL;
    std::filesystem::path archiveWarmupMetadataURL;
    // Writes the widget data from the cache's events; may throw.
    std::function<void(const std::vector<ZelCore::Event>&)> widgetSaveHandler;
    // Asks the widget host to reload the up-next widget.
    std::function<void()> widgetReloadHandler;
    std::size_t maxEventCount = 54'750;    // pruning starts above this count
    std::size_t targetEventCount = 36'500;  // the count pruning aims at

    // The group container's files and the up-next widget.
    static Options standard();
  };

  explicit EventCacheManager(Options options = Options::standard());
  // Virtual for the tests of screens, which record the writes a save asks for.
  virtual ~EventCacheManager() = default;

  // The one cache of the process.
  static std::shared_ptr<EventCacheManager> shared();

  // The cache's order: start, then end, then provider event id.
  static bool cacheOrder(const ZelCore::Event& a, const ZelCore::Event& b);
  // The given events without repeated occurrences (the first of each stays), followed by every
  // cached event of another occurrence, all in cache order. With no given events, the cached ones
  // as they are.
  static std::vector<ZelCore::Event> join(std::vector<ZelCore::Event> events, const std::vector<ZelCore::Event>& cached);
  // Bounds a sorted list without repeated occurrences. Up to `maxCount` events stay as they are;
  // beyond, the events starting from a year before the current year to five years after it are
  // kept, the `targetCount` nearest `now` when there are more; room left is given to the latest
  // events before that window (70 %) and the earliest after it. The result is sorted by start.
  // `letGo` counts events already left out of the list that count towards `maxCount`.
  static std::vector<ZelCore::Event> pruneEvents(std::vector<ZelCore::Event> events, Platform::Date now,
                                                 const Platform::Calendar& calendar, std::size_t maxCount = 54'750,
                                                 std::size_t targetCount = 36'500, std::size_t letGo = 0);
  // The pruning's years at `now`: from a year before the current year to five years after it.
  static std::optional<std::pair<Platform::Date, Platform::Date>> pruneWindow(Platform::Date now,
                                                                            const Platform::Calendar& calendar);

  // The cache's events (the file is read at the first use).
  [[nodiscard]] Platform::Async<std::vector<ZelCore::Event>> loadCachedEvents();
  // The live events joined with the cached ones (see join).
  [[nodiscard]] Platform::Async<std::vector<ZelCore::Event>> cachedEvents(std::vector<ZelCore::Event> events);
  // The cached events overlapping [start, end), in cache order.
  [[nodiscard]] Platform::Async<std::vector<ZelCore::Event>> cachedEventsInRange(Platform::Date start, Platform::Date end);
  // From the start of this month to the start of the month three months later.
  [[nodiscard]] Platform::Async<std::optional<std::pair<Platform::Date, Platform::Date>>> currentCacheWindow() const;
  // Fills "allEvents" with the cached events of the current window (merging into what it holds),
  // and rewrites the widget data from the whole cache.
  [[nodiscard]] Platform::Async<void> hydrateSharedEvents();
  // Writes "allEvents" into the file after `delay` seconds (on the `continuousClock`), replacing a
  // save that is still waiting.
  [[nodiscard]] Platform::Async<void> scheduleSave(double delay);
  // Writes "allEvents" into the file now; a waiting delayed save is dropped.
  [[nodiscard]] virtual Platform::Async<void> saveNow();
  // Merges the events into the file; nothing is written when none is given.
  [[nodiscard]] Platform::Async<void> saveEvents(std::vector<ZelCore::Event> events);
  // Whether a matching event may go; an empty one lets every matching event go.
  using RemovalScope = std::function<bool(const ZelCore::Event&)>;
  // Drops every event within `scope` whose id (for a Google event also its id without the
  // account's scope), provider event id or series id is in the sets. A waiting delayed save runs
  // again a second after the removal, so changes of "allEvents" still reach the file.
  [[nodiscard]] Platform::Async<void> removeEvents(std::unordered_set<std::string> ids, std::unordered_set<std::string> eventIDs,
                                                   std::unordered_set<std::string> recurringEventIDs,
                                                   RemovalScope scope = {});
  // removeEvents, then saveEvents, in one turn of the actor: one write of the file and one
  // refresh of the widgets for both, and the file as the two calls would leave it. Only matching
  // events within `scope` go. A write that fails is logged and rethrown, the file and the cache
  // left as they were.
  [[nodiscard]] Platform::Async<void> removeAndSaveEvents(std::unordered_set<std::string> ids,
                                                          std::unordered_set<std::string> eventIDs,
                                                          std::unordered_set<std::string> recurringEventIDs,
                                                          std::vector<ZelCore::Event> events, RemovalScope scope = {});
  // Merges "allEvents" into the file.
  [[nodiscard]] virtual Platform::Async<void> upsertEvents();
  // Empties the cache and deletes its file and the widget data.
  [[nodiscard]] Platform::Async<void> deleteCache();

  // The warm-up gate: true when no warm-up runs and the last one finished at least
  // `minimumInterval` seconds before `now`; a warm-up then counts as running.
  [[nodiscard]] Platform::Async<bool> beginAppleArchiveWarmup(Platform::Date now, double minimumInterval);
  // Ends the running warm-up (the gate opens again, subject to the interval).
  [[nodiscard]] Platform::Async<void> endAppleArchiveWarmup();
  // The metadata; unreadable metadata is logged and counts as never completed.
  [[nodiscard]] Platform::Async<AppleArchiveWarmupMetadata> loadWarmupMetadata();
  // Writes the metadata; on failure the previous copy stays in force.
  [[nodiscard]] Platform::Async<void> saveWarmupMetadata(AppleArchiveWarmupMetadata metadata);
  // Merges a warm-up's events into the file (pruned), leaving the widget data alone.
  [[nodiscard]] Platform::Async<void> mergeArchive(std::vector<ZelCore::Event> events);
  // The same for a warm-up's gathering, which may have let events go: answers false, changing
  // nothing, when merging what it holds would not end as merging everything it read (see
  // ArchiveGathering); the warm-up then reads it all again.
  [[nodiscard]] Platform::Async<bool> mergeArchive(ArchiveGathering gathering);
  // A warm-up's gathering for this cache's pruning, now (`letsGo` false: one that holds everything).
  ArchiveGathering archiveGathering(bool letsGo = true) const;

  // The file's events in the cache's form (bytes that are not UTF-8 read as U+FFFD); throws
  // JsonError or FileError.
  static std::vector<ZelCore::Event> decodeCacheFile(std::string_view bytes);
  static std::string encodeCacheFile(const std::vector<ZelCore::Event>& events);

 private:
  std::vector<ZelCore::Event>& snapshot();
  // The snapshot, moved out for a write that replaces it; until the write puts the new list in its
  // place the next read takes the file again, which a failed write left as it was.
  std::vector<ZelCore::Event> takeSnapshot();
  std::vector<ZelCore::Event> sortedUnique(std::vector<ZelCore::Event> events) const;
  // A failed write is logged, and rethrown when `rethrows`.
  void merge(std::vector<ZelCore::Event> incoming, bool skipWhenEmpty, bool rethrows = false);
  void mergeArchiveEvents(std::vector<ZelCore::Event> incoming, std::size_t letGo, Platform::Date now,
                          const Platform::Calendar& calendar);
  // Drops the matching events within `scope` and writes the rest merged with `incoming` (nothing is
  // written when nothing was dropped and nothing comes in).
  void removeAndMerge(const std::unordered_set<std::string>& ids, const std::unordered_set<std::string>& eventIDs,
                      const std::unordered_set<std::string>& recurringEventIDs, std::vector<ZelCore::Event> incoming,
                      const RemovalScope& scope = {}, bool rethrows = false);
  void writeCache(std::vector<ZelCore::Event> events, bool refreshWidgets);
  // Writes the widget data from the snapshot and asks the widgets to reload.
  void refreshWidgets() const;
  void reloadWidgets() const;
  void armDelayedSave(double delay);
  AppleArchiveWarmupMetadata& metadata();

  Options options_;
  Platform::TaskHandle<void> pendingSaveTask_;
  std::optional<std::vector<ZelCore::Event>> cachedEventsSnapshot_;
  // Whether the file holds what the snapshot holds (it was read from it or written into it).
  bool fileHoldsSnapshot_ = false;
  std::optional<AppleArchiveWarmupMetadata> appleArchiveWarmupMetadata_;
  bool isAppleArchiveWarmupInProgress_ = false;
  Platform::Logger logger_{"EventCacheManager"};
  Platform::Logger signposter_{"EventCachePerf"};
};

}  // namespace Vorna
