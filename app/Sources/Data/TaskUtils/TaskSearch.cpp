/*
 * Filters, matches, scores and orders tasks for a search. The done filter, the date window and the
 * text match drop tasks first; what remains is scored and offered to a ranker, which keeps the
 * best up to the limit and finally makes the hits. Matching and scoring are separate: the matcher
 * follows the caller's locale and decides whether a task is a hit, while the score compares texts
 * lowered by the root locale and decides only how high the task stands. The scoring and ordering
 * functions can also be called on their own, for texts lowered beforehand or hits already made.
 */
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchRanker.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna::TaskUtils {

namespace {

using Platform::Date;
using ZelCore::TaskDo;

// Days in the score are spans of 24 hours counted from now, not calendar days.
constexpr double secondsPerDay = 86'400;

// What the order of hits looks at before their titles: the score, whether there is a date, and
// how far that date lies from now.
struct RankKey {
  double score = 0;
  bool dated = false;
  double distance = 0;
};

// The distance has no sign, so two hours ago and two hours ahead count alike. Without a date it is
// 0, which compareRank does not read.
RankKey rankKey(double score, std::optional<Date> date, Date now) {
  return RankKey{.score = score, .dated = date.has_value(),
                 .distance = date ? std::abs(date->timeIntervalSince(now)) : 0.0};
}

// Negative when `a` comes first, positive when `b` does, zero when only the titles can decide.
int compareRank(const RankKey& a, const RankKey& b) {
  if (a.score != b.score) return a.score > b.score ? -1 : 1;
  if (a.dated != b.dated) return a.dated ? -1 : 1;
  // Both sides have a date or neither has one by now, so asking `a` alone is enough.
  if (a.dated && a.distance != b.distance) return a.distance < b.distance ? -1 : 1;
  return 0;
}

bool isTitleBefore(std::string_view a, std::string_view b, const Platform::Locale& locale) {
  return Platform::Text::localizedCaseInsensitiveCompare(a, b, locale) < 0;
}

// In UTF-8 the bytes of a non-ASCII character all have the high bit set, so one such byte settles
// it. An empty text counts as ASCII.
bool isAllAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80U) == 0; });
}

// ASCII text takes a short way with the same result: the root mapping changes only A to Z there,
// and composing leaves ASCII as it is.
std::string scoringForm(std::string_view text) {
  if (isAllAscii(text)) {
    std::string lowered(text);
    for (auto& c : lowered) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
  }
  // Lowered by the root locale's full mapping, then composed, in one pass through UTF-16.
  auto value = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  value.toLower(icu::Locale::getRoot());
  UErrorCode status = U_ZERO_ERROR;
  const auto* composed = icu::Normalizer2::getNFCInstance(status);
  // Text that is composed already is not copied again. When the normalizer reports an error, the
  // lowered but uncomposed text is still used.
  if (U_SUCCESS(status) && !composed->isNormalized(value, status) && U_SUCCESS(status)) {
    auto normalized = composed->normalize(value, status);
    if (U_SUCCESS(status)) value = std::move(normalized);
  }
  std::string lowered;
  value.toUTF8String(lowered);
  return lowered;
}

char asciiLowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the lower-cased query stands in the lower-cased text: 3 equal, 2 at the start, 1 further
// in, 0 nowhere. ASCII text against an ASCII query is compared in place.
int queryPlace(std::string_view text, std::string_view loweredQuery) {
  // Only the letters of `text` are lowered on the way, so the query must come in lowered; a
  // capital in it would never match.
  if (isAllAscii(text) && isAllAscii(loweredQuery)) {
    const auto matchesAt = [&](std::size_t at) {
      for (std::size_t i = 0; i < loweredQuery.size(); ++i) {
        if (asciiLowered(text[at + i]) != loweredQuery[i]) return false;
      }
      return true;
    };
    // This has to come before matchesAt(0), which reads as many characters as the query has
    // without checking the text's end.
    if (loweredQuery.size() > text.size()) return 0;
    if (matchesAt(0)) return loweredQuery.size() == text.size() ? 3 : 2;
    // For "Buy milk" and "milk" the last start tried is 4, as 4 + 4 = 8 is the text's length, and
    // it matches there.
    for (std::size_t at = 1; at + loweredQuery.size() <= text.size(); ++at) {
      if (matchesAt(at)) return 1;
    }
    return 0;
  }
  return queryPlaceInLowered(scoringForm(text), loweredQuery);
}

// The bounds belong to the later step: exactly 24 hours ahead gives 3, not 4, and exactly 24 hours
// ago gives -2, not 1. No date gives 0, which is less than a far future date and more than one
// long past.
double dateProximityScore(std::optional<Date> date, Date now) {
  if (!date) return 0;
  const double d = date->timeIntervalSince(now);
  if (d >= 0) {
    if (d < secondsPerDay) return 4;
    if (d < 3 * secondsPerDay) return 3;
    if (d < 7 * secondsPerDay) return 2;
    return 0.5;
  }
  return d > -secondsPerDay ? 1 : -2;
}

}  // namespace

std::string loweredForScoring(std::string_view text) { return scoringForm(text); }

int queryPlaceInLowered(std::string_view loweredText, std::string_view loweredQuery) {
  // Equality is asked first because an equal text also starts with the query. An empty query gives
  // 3 for an empty text and 2 for others, so callers leave out the places when there is no query.
  if (loweredText == loweredQuery) return 3;
  if (loweredText.starts_with(loweredQuery)) return 2;
  return loweredText.find(loweredQuery) != std::string_view::npos ? 1 : 0;
}

std::optional<Date> relevantDate(const TaskDo& task, Date now) {
  if (auto start = task.effectiveStartDate(now)) return start;
  if (task.deadline) return task.deadline;
  return task.reminder;
}

bool matchesFilters(const TaskDo& task, const TaskSearchOptions& options, Date now) {
  const auto anchor = options.dateIntervalStart ? options.dateIntervalStart : options.dateIntervalEnd;
  if (!anchor) return true;
  const auto date = relevantDate(task, now);
  if (!date) return false;
  const Date lower = options.dateIntervalStart.value_or(*anchor);
  const Date upper = options.dateIntervalEnd.value_or(*anchor);
  // A reversed window holds no date.
  return lower <= *date && *date <= upper;
}

double scoreTask(const TaskDo& task, bool hasQuery, std::string_view loweredQuery, Date now) {
  std::optional<TextPlaces> places;
  if (hasQuery) {
    // The notes earn the same single point wherever the query stands in them, so their place is
    // reduced to yes or no.
    places = TextPlaces{.title = queryPlace(task.title, loweredQuery),
                        .inNotes = !task.notes.empty() && queryPlace(task.notes, loweredQuery) > 0};
  }
  return scoreTask(task, places, now);
}

double scoreTask(const TaskDo& task, std::optional<TextPlaces> places, Date now) {
  return scoreTask(places, task.done, relevantDate(task, now), now);
}

double scoreTask(std::optional<TextPlaces> places, bool done, std::optional<Date> relevant, Date now) {
  double score = 0.5;
  if (places) {
    constexpr double titlePoints[] = {0, 4, 6, 8};
    // The place is the index into the points, so it must be 0 to 3. An open task "Buy milk" due in
    // two hours, searched for "milk", gets 0.5 + 4 + 2 + 4 = 10.5; once done it gets 2.5.
    score += titlePoints[places->title];
    if (places->inNotes) score += 1;
  }
  score += done ? -6 : 2;
  score += dateProximityScore(relevant, now);
  return score;
}

bool isHitOrderedBefore(const TaskSearchHit& a, const TaskSearchHit& b, Date now,
                        const Platform::Locale& locale) {
  // The titles are compared only on a tie, which spares most pairs the costlier locale comparison.
  const int rank = compareRank(rankKey(a.score, a.shownDate(), now), rankKey(b.score, b.shownDate(), now));
  if (rank != 0) return rank < 0;
  return isTitleBefore(a.title, b.title, locale);
}

void sortHits(std::vector<TaskSearchHit>& hits, Date now, const Platform::Locale& locale) {
  // Hits that tie even in their titles keep the order they came in, so sorting again changes
  // nothing.
  std::stable_sort(hits.begin(), hits.end(), [&](const TaskSearchHit& a, const TaskSearchHit& b) {
    return isHitOrderedBefore(a, b, now, locale);
  });
}

namespace {

// The search over any list of tasks read in order.
template <class Tasks>
std::vector<TaskSearchHit> searchIn(const Tasks& tasks, const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                    const TaskSearchOptions& options, Date now, const Platform::Locale& locale) {
  const std::string query = Platform::Text::trimmingWhitespaceAndNewlines(options.query);
  const bool hasQuery = !query.empty();
  // The score needs the lowered query, while the matcher below gets the trimmed one as typed and
  // folds it by its own rules.
  const std::string loweredQuery = loweredForScoring(query);
  const TaskQueryMatcher matcher(query, locale);

  TaskSearchRanker ranker(options.limit, now, locale);
  std::size_t i = 0;
  for (const TaskDo& task : tasks) {
    // The place counts skipped tasks too, so it is the position in the caller's list; the ranker
    // uses it to settle full ties.
    const std::size_t place = i++;
    if (task.done && !options.includeCompleted) continue;
    if (!matchesFilters(task, options, now)) continue;
    // The matcher finds an empty needle nowhere, so without a query it must not be asked; both
    // flags then stay true.
    bool inTitle = true;
    bool inNotes = true;
    if (hasQuery) {
      inTitle = matcher.isFoundIn(task.title);
      inNotes = matcher.isFoundIn(task.notes);
      if (!inTitle && !inNotes) continue;
    }
    // A match can still earn no text points: "strasse" finds "Straße" by full case folding, but
    // lowering keeps the ß, so the title's place is 0.
    ranker.offer(task, place, scoreTask(task, hasQuery, loweredQuery, now), relevantDate(task, now), inTitle, inNotes);
  }
  // The ranker holds pointers into `tasks`, which therefore has to stay unchanged until the hits
  // are made here.
  return std::move(ranker).hits(projects);
}

}  // namespace

std::vector<TaskSearchHit> searchTasks(std::span<const TaskDo> tasks,
                                       const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                       const TaskSearchOptions& options, Date now,
                                       const Platform::Locale& locale) {
  return searchIn(tasks, projects, options, now, locale);
}

std::vector<TaskSearchHit> searchTasks(const Platform::IdentifiedArray<TaskDo>& tasks,
                                       const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                       const TaskSearchOptions& options, Date now,
                                       const Platform::Locale& locale) {
  return searchIn(tasks, projects, options, now, locale);
}

}  // namespace Vorna::TaskUtils
