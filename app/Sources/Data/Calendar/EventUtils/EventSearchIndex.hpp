#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchIndexKey.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchOptions.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchText.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The event half of the search bar: the event search over texts folded once for a version of the
// searched list (the events of "allEvents" joined with the event cache), across keystrokes. While
// the user types on, a query whose terms are the last one's with its last term extended is looked
// for only among the events the last one matched; the earlier queries' matches stay while the
// query still extends them, so deleting back needs no scan. It also keeps the joined list for one
// revision of "allEvents", so the bar joins once per opening and per change of that key.
// Whatever it reuses, a search gives exactly the hits of EventUtils::searchEvents. Callable from
// any thread; one search runs at a time.
class EventSearchIndex {
 public:
  using Events = std::shared_ptr<const std::vector<ZelCore::Event>>;

  // Folds the texts of this version of the list unless they are folded.
  void prepare(Events events);

  // EventUtils::searchEvents(events, calendars, options, now, locale). Over the folded texts when
  // `events` is the prepared version itself; any other list is searched plainly.
  std::vector<EventSearchHit> search(const std::vector<ZelCore::Event>& events,
                                     const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                     const EventSearchOptions& options, Platform::Date now,
                                     const Platform::Locale& locale);

  // The joined list kept for this revision of "allEvents", if it is the one kept.
  Events joinedEvents(std::uint64_t revision) const;
  // Keeps the joined list of a revision of "allEvents", and prepares it.
  void keepJoinedEvents(std::uint64_t revision, Events events);
  // Drops the joined list (the cache may have changed while the bar was closed).
  void forgetJoinedEvents();

  // How many texts have been folded since the index was made.
  std::size_t foldedTexts() const;

  // Whether the terms `next` match only events that the terms `last` match: the same terms with
  // the last one extended (or no terms before).
  static bool narrows(const std::vector<std::string>& last, const std::vector<std::string>& next);

 private:
  struct Row {
    std::string title;
    std::string notes;
    std::optional<std::string> location;  // only when present and not empty
  };
  struct Table {
    Events events;
    std::vector<Row> rows;
  };
  struct Match {
    std::uint32_t row = 0;
    EventUtils::SearchText::TextMatch match;
  };
  struct Step {
    std::vector<std::string> terms;
    std::vector<Match> matches;
  };
  // The request a burst's steps were found under: the same table and every filter.
  struct BurstKey {
    const Table* table = nullptr;
    bool includeAllDay = true;
    std::optional<Platform::Date> dateIntervalStart;
    std::optional<Platform::Date> dateIntervalEnd;
    bool visibleCalendarsOnly = false;
    std::uint64_t calendarsRevision = 0;
    std::size_t calendarsCount = 0;
    bool operator==(const BurstKey&) const = default;
  };

  void prepareLocked(Events events);
  std::vector<Match> scan(const std::vector<std::string>& terms, const EventSearchOptions& options,
                          const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                          const std::vector<Match>* within) const;

  mutable std::mutex mutex_;
  std::shared_ptr<const Table> table_;
  std::optional<std::uint64_t> joinedRevision_;
  Events joined_;
  BurstKey burstKey_;
  std::vector<Step> burst_;  // each step's terms narrow the one's before
  std::size_t foldedTexts_ = 0;
};

}  // namespace Vorna
