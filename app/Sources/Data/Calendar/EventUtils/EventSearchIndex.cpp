/*
 * Answers event searches from texts folded ahead of time and from the matches of earlier
 * keystrokes. Preparing a list builds a table of folded rows; a search checks that it was given
 * that very list, drops the steps that no longer fit, scans for the new terms if needed and ranks
 * the matches left on top. A change of list or of filters empties the steps. All of this state is
 * guarded by one mutex, held for the whole of a search.
 */
#include "app/Sources/Data/Calendar/EventUtils/EventSearchIndex.hpp"

#include <utility>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"

namespace Vorna {

namespace SearchText = EventUtils::SearchText;

// {"team", "me"} to {"team", "meet"} narrows; {"team", "meet"} to {"team", "mee"} does not, nor
// does a change in the number of terms. No terms before means that all filtered events matched, so
// anything narrows that. The size check also ensures that `next` is not empty when its back is
// read.
bool EventSearchIndex::narrows(const std::vector<std::string>& last, const std::vector<std::string>& next) {
  if (last.empty()) return true;
  if (last.size() != next.size()) return false;
  for (std::size_t i = 0; i + 1 < last.size(); ++i) {
    if (last[i] != next[i]) return false;
  }
  return next.back().starts_with(last.back());
}

// The caller must hold `mutex_`, which is not recursive. A null list leaves the present table in
// place, and the same list pointer is not folded twice.
void EventSearchIndex::prepareLocked(Events events) {
  if (!events || (table_ && table_->events == events)) return;
  auto table = std::make_shared<Table>();
  // Rows are made in the list's order, one for each event, so one index serves both; scan and
  // search rely on that.
  table->rows.reserve(events->size());
  for (const ZelCore::Event& event : *events) {
    Row row{.title = EventUtils::foldedForSearch(event.title), .notes = EventUtils::foldedForSearch(event.notes)};
    foldedTexts_ += 2;
    if (event.location && !event.location->empty()) {
      row.location = EventUtils::foldedForSearch(*event.location);
      ++foldedTexts_;
    }
    table->rows.push_back(std::move(row));
  }
  table->events = std::move(events);
  table_ = std::move(table);
  // The steps hold row numbers of the old table, which mean nothing in the new one.
  burst_.clear();
}

void EventSearchIndex::prepare(Events events) {
  const std::lock_guard lock(mutex_);
  prepareLocked(std::move(events));
}

EventSearchIndex::Events EventSearchIndex::joinedEvents(std::uint64_t revision) const {
  const std::lock_guard lock(mutex_);
  // With nothing kept the optional is empty and equals no revision, so the answer is null.
  return joinedRevision_ == revision ? joined_ : nullptr;
}

void EventSearchIndex::keepJoinedEvents(std::uint64_t revision, Events events) {
  const std::lock_guard lock(mutex_);
  joinedRevision_ = revision;
  joined_ = events;
  prepareLocked(std::move(events));
}

void EventSearchIndex::forgetJoinedEvents() {
  const std::lock_guard lock(mutex_);
  joinedRevision_.reset();
  joined_.reset();
}

std::size_t EventSearchIndex::foldedTexts() const {
  const std::lock_guard lock(mutex_);
  return foldedTexts_;
}

// Reads the table, so it runs under the lock that search holds. Without terms, each event that
// passes the filters matches with a default TextMatch. `within` must come from a step found under
// the same filters, since they are not tested again there.
std::vector<EventSearchIndex::Match> EventSearchIndex::scan(
    const std::vector<std::string>& terms, const EventSearchOptions& options,
    const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars, const std::vector<Match>* within) const {
  const auto& events = *table_->events;
  std::vector<Match> out;
  const auto test = [&](std::uint32_t index) {
    SearchText::TextMatch match;
    if (!terms.empty()) {
      const Row& row = table_->rows[index];
      const auto found = SearchText::matchTexts(
          row.title, row.notes, row.location ? std::optional<std::string_view>(*row.location) : std::nullopt, terms);
      if (!found) return;
      match = *found;
    }
    out.push_back({.row = index, .match = match});
  };
  if (within) {
    // Every row there passed the filters already.
    for (const Match& earlier : *within) test(earlier.row);
    return out;
  }
  for (std::uint32_t index = 0; index < events.size(); ++index) {
    const ZelCore::Event& event = events[index];
    if (!SearchText::passesFilters(event, options)) continue;
    if (!SearchText::passesCalendar(event, calendars, options)) continue;
    test(index);
  }
  return out;
}

std::vector<EventSearchHit> EventSearchIndex::search(const std::vector<ZelCore::Event>& events,
                                                     const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                                     const EventSearchOptions& options, Platform::Date now,
                                                     const Platform::Locale& locale) {
  const std::lock_guard lock(mutex_);
  // Lists are told apart by address. The table shares ownership of its list, so no other list can
  // take that address while the table lives.
  if (!table_ || table_->events.get() != &events) {
    return EventUtils::searchEvents(events, calendars, options, now, locale);
  }
  const BurstKey key{.table = table_.get(),
                     .includeAllDay = options.includeAllDay,
                     .dateIntervalStart = options.dateIntervalStart,
                     .dateIntervalEnd = options.dateIntervalEnd,
                     .visibleCalendarsOnly = options.visibleCalendarsOnly,
                     .calendarsRevision = calendars.revision(),
                     .calendarsCount = calendars.size()};
  if (!(key == burstKey_)) {
    burst_.clear();
    burstKey_ = key;
  }
  auto terms = EventUtils::searchTerms(options.query);
  while (!burst_.empty() && !narrows(burst_.back().terms, terms)) burst_.pop_back();
  // On top is now the newest step that the terms still extend. After "me", "mee" and "meet", going
  // back to "mee" drops "meet" and finds equal terms, so no scan runs.
  if (burst_.empty() || burst_.back().terms != terms) {
    // The pointer leads into `burst_`, so the scan has to finish before push_back, which may move
    // the steps.
    const std::vector<Match>* within = burst_.empty() ? nullptr : &burst_.back().matches;
    auto matches = scan(terms, options, calendars, within);
    burst_.push_back(Step{.terms = std::move(terms), .matches = std::move(matches)});
  }
  std::vector<SearchText::Candidate> candidates;
  candidates.reserve(burst_.back().matches.size());
  // Matches are copied, not moved, because the step stays for the next keystroke.
  for (const Match& m : burst_.back().matches) candidates.push_back({.event = &events[m.row], .match = m.match});
  return SearchText::rank(std::move(candidates), calendars, options.limit, now, locale);
}

EventSearchIndexKey::Value EventSearchIndexKey::liveValue() {
  static const auto index = std::make_shared<EventSearchIndex>();
  return index;
}

EventSearchIndexKey::Value EventSearchIndexKey::testValue() { return std::make_shared<EventSearchIndex>(); }

}  // namespace Vorna
