#pragma once

// The steps the event search and its index share, so that both find and rank alike: the texts'
// searched form, the test of one event's texts against the terms, the filters, and the ranking of
// the events that passed.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchOptions.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::EventUtils::SearchText {

// Where the terms were found in one event, and the text part of its score.
struct TextMatch {
  bool inTitle = true;
  bool inNotes = true;
  bool inLocation = true;
  double textScore = 0;
  bool operator==(const TextMatch&) const = default;
};

// The event's texts against the terms (at least one), all in the searched form; none when no
// text holds any term. A location is tested only when present and not empty.
std::optional<TextMatch> matchTexts(std::string_view title, std::string_view notes,
                                    std::optional<std::string_view> location, std::span<const std::string> terms);

// The all-day and date-window filters.
bool passesFilters(const ZelCore::Event& event, const EventSearchOptions& options);
// Whether the visible-calendars filter keeps the event: an unlisted calendar passes.
bool passesCalendar(const ZelCore::Event& event, const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                    const EventSearchOptions& options);

// The score's parts that do not depend on the texts: time, all-day and cancellation.
double timeAndKindScore(const ZelCore::Event& event, Platform::Date now);

// One event that passed, in input order.
struct Candidate {
  const ZelCore::Event* event = nullptr;
  TextMatch match;
};

// The first `limit` of the candidates as hits, in the search's order (score, nearness to now,
// title), ties kept in input order. Only the hits' calendars are looked up.
std::vector<EventSearchHit> rank(std::vector<Candidate> candidates,
                                 const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars, std::int64_t limit,
                                 Platform::Date now, const Platform::Locale& locale);

}  // namespace Vorna::EventUtils::SearchText
