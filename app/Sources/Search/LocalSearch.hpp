#pragma once

// The search bar's local search: the two requests it makes, how hits become suggestions (the
// query highlighted in titles and snippets), their order and their number, and which event a
// chosen suggestion selects. Pure functions of their arguments: the caller passes the moment it
// treats as now, the locale, and the two searches.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchOptions.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchHit.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchOptions.hpp"
#include "app/Sources/Search/HighlightedText.hpp"
#include "app/Sources/Search/SearchSuggestion.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::LocalSearch {

inline constexpr std::int64_t maximumSuggestions = 50;
inline constexpr int snippetRadius = 28;  // characters on each side of the match

// The searches the bar asks: the event search, and the task search (normally the index that keeps
// its table across keystrokes).
struct Searches {
  std::function<std::vector<EventSearchHit>(const std::vector<ZelCore::Event>&,
                                            const Platform::IdentifiedArray<ZelCore::UserCalendar>&,
                                            const EventSearchOptions&)>
      events;
  std::function<std::vector<TaskUtils::TaskSearchHit>(const Platform::IdentifiedArray<ZelCore::TaskDo>&,
                                                      const Platform::IdentifiedArray<ZelCore::Project>&,
                                                      const TaskUtils::TaskSearchOptions&, Platform::Date,
                                                      const Platform::Locale&)>
      tasks;
};

// Every event, hidden calendars and all-day events too, at most 50; every task, done ones too, at
// most 50; no date window. `query` is the trimmed query.
EventSearchOptions eventRequest(std::string query);
TaskUtils::TaskSearchOptions taskRequest(std::string query);

// The text with every occurrence of the query marked: both lower-cased, the lower-cased text
// scanned from its start for the lower-cased query, each occurrence (on character boundaries,
// never overlapping the one before) marked on the characters of the text it came from. The whole
// query is the one pattern; an empty query marks nothing.
HighlightedText highlightMatches(std::string text, std::string_view query);

// The text around the first occurrence of the query (found as highlightMatches finds it): up to
// `radius` characters before it and after it, with "…" where the text goes on; none when the query
// does not occur.
std::optional<std::string> matchSnippet(std::string_view text, std::string_view query, int radius);

// The snippet of the text, highlighted; none without an occurrence.
std::optional<HighlightedText> highlightedSnippet(std::string_view text, std::string_view query);

// Whether a is listed before b: the higher score (a score that is not a number after every number,
// level with another such score); then, both undated, the title in the locale's case-insensitive
// order; then a dated one before an undated one; then the date nearer to now, before or after it;
// then the title.
bool suggestionOrder(const SearchSuggestion& a, const SearchSuggestion& b, Platform::Date now,
                     const Platform::Locale& locale);

// Stable-sorted by suggestionOrder, the first 50.
std::vector<SearchSuggestion> mergeSuggestions(std::vector<SearchSuggestion> suggestions, Platform::Date now,
                                               const Platform::Locale& locale);

// A hit as a suggestion; an event hit carries the event it was found for.
SearchSuggestion suggestion(const EventSearchHit& hit, const ZelCore::Event& event, std::string_view query);
SearchSuggestion suggestion(const TaskUtils::TaskSearchHit& hit, std::string_view query);

// The event search's hits as suggestions, in its order; a hit whose id is none of the events' is
// left out (of several events with one id, the last counts).
std::vector<SearchSuggestion> eventSuggestions(std::string_view query, const std::vector<ZelCore::Event>& events,
                                               const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                               const Searches& searches);
std::vector<SearchSuggestion> taskSuggestions(std::string_view query,
                                              const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                              const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                              Platform::Date now, const Platform::Locale& locale,
                                              const Searches& searches);

// The event suggestions, then the task ones, merged; nothing for a query of white space.
std::vector<SearchSuggestion> buildSuggestions(std::string_view query, const std::vector<ZelCore::Event>& events,
                                               const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                               const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                               const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                               Platform::Date now, const Platform::Locale& locale,
                                               const Searches& searches);

// What choosing an event suggestion selects. "allEvents" is never written: the entry that holds
// the chosen occurrence, else the one with its id, is at least as new as the search's copy; when it
// holds neither (an event known only to the disk cache, or one removed since), the chosen id is
// selected and its day is to be loaded, so the event appears if its calendar still has it.
struct ChosenEvent {
  std::string idToSelect;
  bool loadsItsDay = false;
  bool operator==(const ChosenEvent&) const = default;
};
ChosenEvent mergeChosenEvent(const ZelCore::Event& chosen, const Platform::IdentifiedArray<ZelCore::Event>& allEvents);

}  // namespace Vorna::LocalSearch
