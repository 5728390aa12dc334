/*
 * Turns a search query into one ranked, highlighted list of events and tasks, and decides what
 * choosing an event selects. buildSuggestions trims the query, asks the caller's event search and
 * then its task search, turns the hits into suggestions, and has mergeSuggestions sort and cut the
 * joined list. Highlights and snippets both rest on occurrences, which matches in a lower-cased
 * copy but answers in byte offsets of the text as given. No state is kept between calls.
 */
#include "app/Sources/Search/LocalSearch.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "app/Sources/Search/LoweredText.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna::LocalSearch {

namespace {

using Span = std::pair<std::size_t, std::size_t>;
constexpr std::string_view ellipsis = "\u2026";
constexpr std::string_view eventSourceIcon = "square.fill";

bool contains(const std::vector<std::size_t>& boundaries, std::size_t at) {
  return std::binary_search(boundaries.begin(), boundaries.end(), at);
}

// The occurrences of the lowered query in the lowered text, each on character boundaries of the
// lowered text and starting where the one before ended, widened to whole characters of the text
// (`boundaries` are the text's).
std::vector<Span> occurrences(std::string_view text, const std::vector<std::size_t>& boundaries, std::string_view query,
                              bool firstOnly) {
  std::vector<Span> out;
  const LoweredText needle(query);
  if (needle.lowered().empty() || text.empty()) return out;
  const LoweredText haystack(text);
  const std::string_view lowered = haystack.lowered();
  const std::string_view pattern = needle.lowered();
  // Lowering can change byte lengths, so the lowered copy needs boundaries of its own; those
  // passed in fit only the text.
  const auto loweredBoundaries = Platform::Text::graphemeBoundaries(lowered);
  for (auto at = lowered.find(pattern); at != std::string_view::npos;) {
    const std::size_t end = at + pattern.size();
    // A hit that cuts a character does not count: "İ" lowers to "i" plus a combining dot, one
    // character of three bytes, so the query "i" is found at 0 but ends off a boundary at 1. The
    // scan resumes one byte on, since a valid match may overlap the rejected one.
    if (!contains(loweredBoundaries, at) || !contains(loweredBoundaries, end)) {
      at = lowered.find(pattern, at + 1);
      continue;
    }
    auto [first, last] = haystack.originalSpan(at, end);
    // The start moves back to the nearest boundary and the end moves forward to one. Both lookups
    // need 0 and the text's size among the boundaries; capping the end at the size keeps the
    // second from running off the list.
    first = *std::prev(std::upper_bound(boundaries.begin(), boundaries.end(), first));
    last = *std::lower_bound(boundaries.begin(), boundaries.end(), std::min(last, text.size()));
    if (!out.empty() && first < out.back().second) {
      out.back().second = std::max(out.back().second, last);  // one character of the text lowered to two
    } else {
      out.emplace_back(first, last);
    }
    if (firstOnly) break;
    // Going on from the end keeps matches apart: "aa" in "aaa" is found once, at 0 to 2.
    at = lowered.find(pattern, end);
  }
  return out;
}

bool titleBefore(const SearchSuggestion& a, const SearchSuggestion& b, const Platform::Locale& locale) {
  return Platform::Text::localizedCaseInsensitiveCompare(a.title, b.title, locale) < 0;
}

}  // namespace

EventSearchOptions eventRequest(std::string query) {
  return EventSearchOptions(std::move(query), true, maximumSuggestions, std::nullopt, std::nullopt, false);
}

TaskUtils::TaskSearchOptions taskRequest(std::string query) {
  return TaskUtils::TaskSearchOptions(std::move(query), true, maximumSuggestions, std::nullopt, std::nullopt);
}

HighlightedText highlightMatches(std::string text, std::string_view query) {
  HighlightedText out;
  const auto boundaries = Platform::Text::graphemeBoundaries(text);
  for (const auto& [first, last] : occurrences(text, boundaries, query, false)) {
    out.ranges.push_back({.start = first, .length = last - first});
  }
  // Moved only now, because the boundaries and the matches above are read from `text` itself.
  out.text = std::move(text);
  return out;
}

// The radius is counted in characters by stepping through the boundary list. For "one two three",
// the query "two" and a radius of 2, the match spans 4 to 7, the cut 2 to 9, and the result is "…e
// two t…".
std::optional<std::string> matchSnippet(std::string_view text, std::string_view query, int radius) {
  const auto boundaries = Platform::Text::graphemeBoundaries(text);
  const auto found = occurrences(text, boundaries, query, true);
  if (found.empty()) return std::nullopt;
  const auto indexOf = [&](std::size_t offset) {
    return static_cast<std::size_t>(std::lower_bound(boundaries.begin(), boundaries.end(), offset) - boundaries.begin());
  };
  const std::size_t reach = static_cast<std::size_t>(std::max(radius, 0));
  const std::size_t first = indexOf(found.front().first);
  const std::size_t last = indexOf(found.front().second);
  const std::size_t characters = boundaries.size() - 1;
  // Limiting the reach to the characters there are on each side keeps the unsigned index from
  // wrapping below zero or passing the last boundary.
  const std::size_t start = boundaries[first - std::min(reach, first)];
  const std::size_t end = boundaries[last + std::min(reach, characters - last)];
  std::string snippet;
  if (start > 0) snippet += ellipsis;
  snippet += text.substr(start, end - start);
  if (end < text.size()) snippet += ellipsis;
  return snippet;
}

std::optional<HighlightedText> highlightedSnippet(std::string_view text, std::string_view query) {
  auto snippet = matchSnippet(text, query, snippetRadius);
  if (!snippet) return std::nullopt;
  // The query is searched again because the cut and the ellipsis shift the offsets: in ASCII text
  // with a radius of 28, a match at byte 40 lies at byte 31 of the snippet, after three bytes of
  // ellipsis and 28 of text.
  return highlightMatches(std::move(*snippet), query);
}

bool suggestionOrder(const SearchSuggestion& a, const SearchSuggestion& b, Platform::Date now,
                     const Platform::Locale& locale) {
  // A score that is not a number compares unequal to every score, itself included; ranked after
  // every number and level with its kind, the order stays a strict weak order.
  const bool aNumber = !std::isnan(a.score);
  const bool bNumber = !std::isnan(b.score);
  if (aNumber != bNumber) return aNumber;
  if (aNumber && a.score != b.score) return a.score > b.score;
  // Past this line at least one date is set, and past the next one both are, which the
  // dereferences below rely on.
  if (!a.date && !b.date) return titleBefore(a, b, locale);
  if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
  // Past and future count alike: a date two hours ago comes before one three hours ahead.
  const double da = std::abs(a.date->timeIntervalSince(now));
  const double db = std::abs(b.date->timeIntervalSince(now));
  if (da != db) return da < db;
  return titleBefore(a, b, locale);
}

std::vector<SearchSuggestion> mergeSuggestions(std::vector<SearchSuggestion> suggestions, Platform::Date now,
                                               const Platform::Locale& locale) {
  // Suggestions that tie on everything keep the order they came in, so events stay ahead of tasks
  // as buildSuggestions joins them.
  std::stable_sort(suggestions.begin(), suggestions.end(), [&](const SearchSuggestion& a, const SearchSuggestion& b) {
    return suggestionOrder(a, b, now, locale);
  });
  if (suggestions.size() > static_cast<std::size_t>(maximumSuggestions)) {
    suggestions.resize(static_cast<std::size_t>(maximumSuggestions));
  }
  return suggestions;
}

SearchSuggestion suggestion(const EventSearchHit& hit, const ZelCore::Event& event, std::string_view query) {
  SearchSuggestion s;
  s.id = hit.id;
  s.kind = SearchSuggestion::Kind::event;
  s.event = event;
  s.title = hit.title;
  s.notes = hit.notes;
  s.date = hit.startDate;
  s.isDone = false;
  s.score = hit.score;
  s.sourceId = hit.calendarID;
  s.sourceName = hit.calendarTitle;
  s.sourceIconSystemName = eventSourceIcon;
  s.sourceColorHex = hit.calendarColor;
  s.highlightedTitle = highlightMatches(hit.title, query);
  // Notes win over the location when both matched. If the whole query does not occur in the notes
  // as one run, the snippet stays unset and the location is not tried.
  if (hit.matchedInNotes) {
    s.highlightedSnippet = highlightedSnippet(hit.notes, query);
  } else if (hit.matchedInLocation && hit.location) {
    s.highlightedSnippet = highlightedSnippet(*hit.location, query);
  }
  return s;
}

SearchSuggestion suggestion(const TaskUtils::TaskSearchHit& hit, std::string_view query) {
  SearchSuggestion s;
  s.id = hit.id;
  s.kind = SearchSuggestion::Kind::task;
  s.title = hit.title;
  s.notes = hit.notes;
  s.date = hit.shownDate();
  s.isDone = hit.done;
  s.score = hit.score;
  s.sourceId = hit.projectID;
  s.sourceName = hit.projectTitle;
  s.sourceIconSystemName = hit.projectIcon;
  s.sourceColorHex = hit.projectColor;
  s.highlightedTitle = highlightMatches(hit.title, query);
  if (hit.matchedInNotes) s.highlightedSnippet = highlightedSnippet(hit.notes, query);
  return s;
}

std::vector<SearchSuggestion> eventSuggestions(std::string_view query, const std::vector<ZelCore::Event>& events,
                                               const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                               const Searches& searches) {
  std::unordered_map<std::string_view, const ZelCore::Event*> byId;
  byId.reserve(events.size());
  // The map holds views of the ids and pointers to the events, so `events` must stay unchanged
  // until the loop below is done.
  for (const auto& event : events) byId.insert_or_assign(event.id, &event);
  std::vector<SearchSuggestion> out;
  // Calling an unset search would throw, so it counts as finding nothing; without events the
  // search is not asked at all.
  if (byId.empty() || !searches.events) return out;
  for (const EventSearchHit& hit : searches.events(events, calendars, eventRequest(std::string(query)))) {
    const auto found = byId.find(hit.id);
    if (found == byId.end()) continue;
    out.push_back(suggestion(hit, *found->second, query));
  }
  return out;
}

std::vector<SearchSuggestion> taskSuggestions(std::string_view query,
                                              const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                              const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                              Platform::Date now, const Platform::Locale& locale,
                                              const Searches& searches) {
  std::vector<SearchSuggestion> out;
  if (!searches.tasks) return out;
  for (const auto& hit : searches.tasks(tasks, projects, taskRequest(std::string(query)), now, locale)) {
    out.push_back(suggestion(hit, query));
  }
  return out;
}

std::vector<SearchSuggestion> buildSuggestions(std::string_view query, const std::vector<ZelCore::Event>& events,
                                               const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                               const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                               const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                               Platform::Date now, const Platform::Locale& locale,
                                               const Searches& searches) {
  // The trimmed query is used for highlighting as well as searching, so " tea " still marks "tea"
  // in "Green tea".
  const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(query);
  if (trimmed.empty()) return {};
  auto all = eventSuggestions(trimmed, events, calendars, searches);
  auto fromTasks = taskSuggestions(trimmed, tasks, projects, now, locale, searches);
  all.insert(all.end(), std::make_move_iterator(fromTasks.begin()), std::make_move_iterator(fromTasks.end()));
  return mergeSuggestions(std::move(all), now, locale);
}

ChosenEvent mergeChosenEvent(const ZelCore::Event& chosen, const Platform::IdentifiedArray<ZelCore::Event>& allEvents) {
  for (const auto& held : allEvents) {
    // The whole list is tried for the same occurrence before the id is looked at, so an earlier
    // entry that merely shares the id cannot win. The held entry's id is returned, as it may
    // differ from the chosen one.
    if (ZelCore::sameOccurrence(held, chosen)) return {.idToSelect = held.id, .loadsItsDay = false};
  }
  if (allEvents.contains(chosen.id)) return {.idToSelect = chosen.id, .loadsItsDay = false};
  return {.idToSelect = chosen.id, .loadsItsDay = true};
}

}  // namespace Vorna::LocalSearch
