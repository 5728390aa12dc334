/*
 * Searches events in memory and orders the hits. searchEvents turns the query into folded terms
 * once, drops events by all-day state, date window, text and calendar, and hands the survivors to
 * rank, which scores, sorts and cuts them to the limit before it builds the hits. Query and event
 * texts must both go through foldedForSearch, because the matching compares bytes. scoreEvent
 * gives the same score for a single event outside a search. Candidates point into the caller's
 * events, and only the finished hits stand alone.
 */
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchText.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "core/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna::EventUtils {

namespace {

constexpr double oneDay = 86'400;
constexpr double threeDays = 259'200;
constexpr double oneWeek = 604'800;

bool isASCII(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool separatesTerms(UChar32 c) {
  if (c < 0) return true;  // not UTF-8: never part of a word
  // Marks count as word characters because NFC leaves a mark separate where no composed character
  // exists; as a separator it would split the word.
  constexpr auto wordCharacters = U_GC_L_MASK | U_GC_N_MASK | U_GC_M_MASK;
  return (U_GET_GC_MASK(c) & wordCharacters) == 0;
}

// Plain substring search, so the term "art" is found inside "party". An empty term would match
// every text, so searchTerms must not produce one.
bool holdsAny(std::string_view text, std::span<const std::string> terms) {
  return std::any_of(terms.begin(), terms.end(), [&](const std::string& term) { return text.find(term) != std::string_view::npos; });
}

}  // namespace

std::string foldedForSearch(std::string_view text) {
  // ASCII text is already in NFC and its lower case needs only the A to Z shift, so this branch
  // skips the Unicode calls.
  if (isASCII(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  return Platform::Text::lowercased(Platform::Text::normalizedNFC(text));
}

std::vector<std::string> searchTerms(std::string_view query) {
  const std::string folded = foldedForSearch(Platform::Text::trimmingWhitespaceAndNewlines(query));
  std::vector<std::string> terms;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(folded.data());
  const auto length = static_cast<std::int32_t>(folded.size());
  std::int32_t at = 0;
  std::int32_t termStart = 0;
  // U8_NEXT moves at past one character, so characterStart is where the current character begins
  // and termStart where the pending term begins. Folded "q3-plan, x" yields "q3", "plan" and "x":
  // at the space after the comma both are equal, so no empty term is stored.
  while (at < length) {
    const std::int32_t characterStart = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (separatesTerms(c)) {
      if (characterStart > termStart) terms.emplace_back(folded, termStart, characterStart - termStart);
      termStart = at;
    }
  }
  if (length > termStart) terms.emplace_back(folded, termStart, length - termStart);
  return terms;
}

bool matchesDateInterval(const ZelCore::Event& event, const EventSearchOptions& options) {
  if (!options.dateIntervalStart && !options.dateIntervalEnd) return true;
  const Platform::Date lower = options.dateIntervalStart ? *options.dateIntervalStart : *options.dateIntervalEnd;
  const Platform::Date upper = options.dateIntervalEnd ? *options.dateIntervalEnd : *options.dateIntervalStart;
  // Touching counts on both sides: a timed event from 9:00 to 10:00 matches a window that starts
  // at 10:00 or ends at 9:00.
  if (!event.isAllDay) return !(event.endDate < lower) && !(event.startDate > upper);
  // An all-day event covers its days in the user's zone, from the start of its first to the start
  // of the day after its last: a Google event's noon anchors are read as their own dates, and the
  // end day is not one of its days.
  const auto calendar = Platform::Calendar::current();
  const auto& zone = calendar.timeZone();
  const Platform::Date first = event.source.isGoogle()
                                   ? localStartOfAnchorDay(allDayAnchor(allDayDate(event.startDate, zone)), calendar)
                                   : calendar.startOfDay(event.startDate);
  const Platform::Date afterLast = dayInterval(event, calendar, zone);
  // The comparison with lower is strict because afterLast is the first moment outside the event. A
  // one-day event on 5 March has afterLast at 6 March 0:00, so a window starting then misses it,
  // while one ending at 5 March 0:00 still matches.
  return afterLast > lower && !(first > upper);
}

double scoreEvent(const ZelCore::Event& event, const std::vector<std::string>& terms, Platform::Date now) {
  double text = 0;
  if (!terms.empty()) {
    const std::string location = event.location ? foldedForSearch(*event.location) : std::string();
    const auto match = SearchText::matchTexts(foldedForSearch(event.title), foldedForSearch(event.notes),
                                              event.location ? std::optional<std::string_view>(location) : std::nullopt,
                                              terms);
    // Without a match the event keeps its time and kind score, whereas searchEvents drops it. The
    // sum must stay equal to the one in rank, or a hit would be scored in two ways.
    if (match) text = match->textScore;
  }
  return text + SearchText::timeAndKindScore(event, now);
}

double scoreEvent(const ZelCore::Event& event, const std::vector<std::string>& terms) {
  return scoreEvent(event, terms, Platform::Dependency<Platform::DateKey>{}()());
}

std::vector<EventSearchHit> searchEvents(const std::vector<ZelCore::Event>& events,
                                         const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                         const EventSearchOptions& options, Platform::Date now,
                                         const Platform::Locale& locale) {
  const auto terms = searchTerms(options.query);
  std::vector<SearchText::Candidate> candidates;
  // Kept outside the loop so their storage can be reused. location may still hold an earlier
  // event's text, so it is passed on only when hasLocation is set.
  std::string title;
  std::string notes;
  std::string location;
  for (const ZelCore::Event& event : events) {
    // The all-day and date filters run before the text is folded, so events they reject cost no
    // folding.
    if (!SearchText::passesFilters(event, options)) continue;
    SearchText::TextMatch match;
    if (!terms.empty()) {
      title = foldedForSearch(event.title);
      notes = foldedForSearch(event.notes);
      const bool hasLocation = event.location && !event.location->empty();
      if (hasLocation) location = foldedForSearch(*event.location);
      auto found = SearchText::matchTexts(title, notes, hasLocation ? std::optional<std::string_view>(location) : std::nullopt,
                                          terms);
      if (!found) continue;
      match = *found;
    }
    if (!SearchText::passesCalendar(event, calendars, options)) continue;
    // Holds the address of the caller's event, so events must stay alive and unmoved until rank
    // has copied the hits.
    candidates.push_back({.event = &event, .match = match});
  }
  return SearchText::rank(std::move(candidates), calendars, options.limit, now, locale);
}

std::vector<EventSearchHit> searchEvents(const std::vector<ZelCore::Event>& events,
                                         const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                         const EventSearchOptions& options) {
  return searchEvents(events, calendars, options, Platform::Dependency<Platform::DateKey>{}()(),
                      Platform::Locale::current());
}

}  // namespace Vorna::EventUtils

namespace Vorna::EventUtils::SearchText {

// The terms are alternatives: one found in one text is enough. The texts must arrive folded. Empty
// terms give nullopt, so callers skip this call when the query has none.
std::optional<TextMatch> matchTexts(std::string_view title, std::string_view notes,
                                    std::optional<std::string_view> location, std::span<const std::string> terms) {
  TextMatch match;
  match.inTitle = holdsAny(title, terms);
  match.inNotes = !notes.empty() && holdsAny(notes, terms);
  match.inLocation = location && !location->empty() && holdsAny(*location, terms);
  if (!match.inTitle && !match.inNotes && !match.inLocation) return std::nullopt;
  // The best title case over all terms wins. With the terms "team" and "plan", the title "team
  // plan" gets 6, not 8, because each term is compared alone; terms in both notes and location
  // would add 2.
  if (std::any_of(terms.begin(), terms.end(), [&](const std::string& term) { return title == term; })) {
    match.textScore = 8;
  } else if (std::any_of(terms.begin(), terms.end(), [&](const std::string& term) { return title.starts_with(term); })) {
    match.textScore = 6;
  } else if (match.inTitle) {
    match.textScore = 4;
  }
  if (match.inNotes) match.textScore += 1;
  if (match.inLocation) match.textScore += 1;
  return match;
}

bool passesFilters(const ZelCore::Event& event, const EventSearchOptions& options) {
  if (!options.includeAllDay && event.isAllDay) return false;
  return matchesDateInterval(event, options);
}

bool passesCalendar(const ZelCore::Event& event, const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                    const EventSearchOptions& options) {
  if (!options.visibleCalendarsOnly) return true;
  const ZelCore::UserCalendar* calendar = calendars.find(event.calendarID);
  // An event whose calendar is not in the list counts as visible; rank gives it a substitute
  // calendar title and its own colour.
  return calendar == nullptr || calendar->isVisible;
}

// The ranges are tested from the longest elapsed time down, so each branch relies on those before
// it. A timed event that started two hours ago gets 4 + 0.5 = 4.5, or 0.5 if cancelled; one
// starting in two hours gets 1 + 0.5 = 1.5. Exactly one day ahead already falls to -2.
double timeAndKindScore(const ZelCore::Event& event, Platform::Date now) {
  const double elapsed = now.timeIntervalSince(event.startDate);
  double time = -2;  // a day or more ahead; also a date that is not a number
  if (elapsed >= oneWeek) {
    time = 0.5;
  } else if (elapsed >= threeDays) {
    time = 2;
  } else if (elapsed >= oneDay) {
    time = 3;
  } else if (elapsed >= 0) {
    time = 4;
  } else if (elapsed > -oneDay) {
    time = 1;
  }
  const double kind = event.isAllDay ? -0.5 : 0.5;
  const double cancelled = event.status == ZelCore::EventStatus::cancelled ? -4 : 0;
  return time + kind + cancelled;
}

std::vector<EventSearchHit> rank(std::vector<Candidate> candidates,
                                 const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars, std::int64_t limit,
                                 Platform::Date now, const Platform::Locale& locale) {
  struct Ranked {
    double score = 0;
    double distance = 0;
    std::size_t order = 0;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& c = candidates[i];
    const double distance = std::abs(now.timeIntervalSince(c.event->startDate));
    ranked.push_back({.score = c.match.textScore + timeAndKindScore(*c.event, now),
                      .distance = std::isnan(distance) ? std::numeric_limits<double>::infinity() : distance,
                      .order = i});
  }
  const auto before = [&](const Ranked& a, const Ranked& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.distance != b.distance) return a.distance < b.distance;
    const auto titles =
        Platform::Text::localizedCaseInsensitiveCompare(candidates[a.order].event->title, candidates[b.order].event->title, locale);
    if (titles != 0) return titles < 0;
    return a.order < b.order;  // the input order, as a stable sort keeps it
  };
  // A negative limit is raised to 0 before the cast, which would otherwise turn it into a huge
  // count; the minimum keeps the sort within ranked.
  const std::size_t count = std::min(ranked.size(), static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
  // Puts only the first count entries in order. partial_sort is not stable, so before needs the
  // input index as its last key.
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end(), before);

  std::vector<EventSearchHit> hits;
  hits.reserve(count);
  std::optional<std::string> unknownCalendar;
  for (std::size_t i = 0; i < count; ++i) {
    const Candidate& c = candidates[ranked[i].order];
    const ZelCore::Event& e = *c.event;
    const ZelCore::UserCalendar* calendar = calendars.find(e.calendarID);
    std::string calendarTitle;
    if (calendar) {
      calendarTitle = calendar->title;
    } else {
      // Looked up at most once per call, at the first hit whose calendar is not in the list.
      if (!unknownCalendar) unknownCalendar = ZelCore::LocalizedStringKey("Calendar").localizedText().value_or("Calendar");
      calendarTitle = *unknownCalendar;
    }
    hits.push_back(EventSearchHit{.id = e.id,
                                  .eventID = e.eventID,
                                  .title = e.title,
                                  .notes = e.notes,
                                  .location = e.location,
                                  .isRecurring = e.isRecurring(),
                                  .isAllDay = e.isAllDay,
                                  .startDate = e.startDate,
                                  .endDate = e.endDate,
                                  .url = e.url,
                                  .calendarID = e.calendarID,
                                  .calendarTitle = std::move(calendarTitle),
                                  .calendarColor = calendar ? calendar->color : e.color,
                                  .tags = e.tags,
                                  .status = e.status,
                                  .score = ranked[i].score,
                                  .matchedInTitle = c.match.inTitle,
                                  .matchedInNotes = c.match.inNotes,
                                  .matchedInLocation = c.match.inLocation});
  }
  return hits;
}

}  // namespace Vorna::EventUtils::SearchText
