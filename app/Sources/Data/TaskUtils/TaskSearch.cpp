#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna::TaskUtils {

namespace {

using Platform::Date;
using ZelCore::TaskDo;

constexpr double secondsPerDay = 86'400;

// What the order of hits looks at before their titles: the score, whether there is a date, and
// how far that date lies from now.
struct RankKey {
  double score = 0;
  bool dated = false;
  double distance = 0;
};

RankKey rankKey(double score, std::optional<Date> date, Date now) {
  return RankKey{.score = score, .dated = date.has_value(),
                 .distance = date ? std::abs(date->timeIntervalSince(now)) : 0.0};
}

// Negative when `a` comes first, positive when `b` does, zero when only the titles can decide.
int compareRank(const RankKey& a, const RankKey& b) {
  if (a.score != b.score) return a.score > b.score ? -1 : 1;
  if (a.dated != b.dated) return a.dated ? -1 : 1;
  if (a.dated && a.distance != b.distance) return a.distance < b.distance ? -1 : 1;
  return 0;
}

bool isTitleBefore(std::string_view a, std::string_view b, const Platform::Locale& locale) {
  return Platform::Text::localizedCaseInsensitiveCompare(a, b, locale) < 0;
}

std::optional<Date> hitDate(const TaskSearchHit& hit) {
  if (hit.startDate) return hit.startDate;
  if (hit.deadline) return hit.deadline;
  return hit.reminder;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80U) == 0; });
}

// The lower-cased text the score compares, composed so that texts typed in either Unicode form
// compare alike. ASCII text is lowered directly (the Unicode mapping agrees there).
std::string loweredForScoring(std::string_view text) {
  if (isAscii(text)) {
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
  if (U_SUCCESS(status) && !composed->isNormalized(value, status) && U_SUCCESS(status)) {
    auto normalized = composed->normalize(value, status);
    if (U_SUCCESS(status)) value = std::move(normalized);
  }
  std::string lowered;
  value.toUTF8String(lowered);
  return lowered;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the lower-cased query stands in the lower-cased text: 3 equal, 2 at the start, 1 further
// in, 0 nowhere. ASCII text against an ASCII query is compared in place.
int queryPlace(std::string_view text, std::string_view loweredQuery) {
  if (isAscii(text) && isAscii(loweredQuery)) {
    const auto matchesAt = [&](std::size_t at) {
      for (std::size_t i = 0; i < loweredQuery.size(); ++i) {
        if (lowerAscii(text[at + i]) != loweredQuery[i]) return false;
      }
      return true;
    };
    if (loweredQuery.size() > text.size()) return 0;
    if (matchesAt(0)) return loweredQuery.size() == text.size() ? 3 : 2;
    for (std::size_t at = 1; at + loweredQuery.size() <= text.size(); ++at) {
      if (matchesAt(at)) return 1;
    }
    return 0;
  }
  const auto lowered = loweredForScoring(text);
  if (lowered == loweredQuery) return 3;
  if (lowered.starts_with(loweredQuery)) return 2;
  return lowered.find(loweredQuery) != std::string::npos ? 1 : 0;
}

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

// A task that passed the filters, waiting to be ranked; its hit is built only when it ranks
// within the limit.
struct Candidate {
  const TaskDo* task = nullptr;
  RankKey key;
  bool matchedInTitle = true;
  bool matchedInNotes = true;
  std::size_t order = 0;  // place among the given tasks: equal hits keep it
};

class ProjectLookup {
 public:
  explicit ProjectLookup(const Platform::IdentifiedArray<ZelCore::Project>& projects) : projects_(projects) {}

  // The project with the id, else the built-in list that id falls back to.
  const ZelCore::Project& operator()(const std::string& id) {
    if (const auto* found = projects_.find(id)) return *found;
    auto it = builtIn_.find(id);
    if (it == builtIn_.end()) it = builtIn_.emplace(id, ZelCore::Project::makeBaseProject(id)).first;
    return it->second;
  }

 private:
  const Platform::IdentifiedArray<ZelCore::Project>& projects_;
  std::map<std::string, ZelCore::Project, std::less<>> builtIn_;
};

TaskSearchHit makeHit(const Candidate& candidate, const ZelCore::Project& project, Date now) {
  const TaskDo& task = *candidate.task;
  TaskSearchHit hit;
  hit.id = task.id;
  hit.title = task.title;
  hit.notes = task.notes;
  hit.done = task.done;
  hit.priority = task.priority;
  hit.startDate = task.effectiveStartDate(now);
  hit.endDate = task.endDate;
  hit.deadline = task.deadline;
  hit.reminder = task.reminder;
  hit.sectionID = task.sectionID;
  hit.projectID = task.projectID;
  hit.projectTitle = project.title.empty() ? Platform::localized("Project") : project.title;
  hit.projectIcon = project.icon;
  hit.projectColor = project.color;
  hit.tags = task.tags;
  hit.attachments = task.attachments;
  hit.score = candidate.key.score;
  hit.matchedInTitle = candidate.matchedInTitle;
  hit.matchedInNotes = candidate.matchedInNotes;
  return hit;
}

}  // namespace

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
  double score = 0.5;
  if (hasQuery) {
    constexpr double titlePoints[] = {0, 4, 6, 8};
    score += titlePoints[queryPlace(task.title, loweredQuery)];
    if (!task.notes.empty() && queryPlace(task.notes, loweredQuery) > 0) score += 1;
  }
  score += task.done ? -6 : 2;
  score += dateProximityScore(relevantDate(task, now), now);
  return score;
}

bool isHitOrderedBefore(const TaskSearchHit& a, const TaskSearchHit& b, Date now,
                        const Platform::Locale& locale) {
  const int rank = compareRank(rankKey(a.score, hitDate(a), now), rankKey(b.score, hitDate(b), now));
  if (rank != 0) return rank < 0;
  return isTitleBefore(a.title, b.title, locale);
}

void sortHits(std::vector<TaskSearchHit>& hits, Date now, const Platform::Locale& locale) {
  std::stable_sort(hits.begin(), hits.end(), [&](const TaskSearchHit& a, const TaskSearchHit& b) {
    return isHitOrderedBefore(a, b, now, locale);
  });
}

std::vector<TaskSearchHit> searchTasks(std::span<const TaskDo> tasks,
                                       const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                       const TaskSearchOptions& options, Date now,
                                       const Platform::Locale& locale) {
  const std::string query = Platform::Text::trimmingWhitespaceAndNewlines(options.query);
  const bool hasQuery = !query.empty();
  const std::string loweredQuery = loweredForScoring(query);
  const TaskQueryMatcher matcher(query, locale);

  // The order of sortHits, with the place among the given tasks as the last key: keeping only the
  // best `limit` while walking (a heap whose top is the worst kept) gives exactly the first
  // `limit` of the stable sort, without holding every hit.
  const auto isBefore = [&](const Candidate& a, const Candidate& b) {
    if (const int rank = compareRank(a.key, b.key); rank != 0) return rank < 0;
    const auto titles = Platform::Text::localizedCaseInsensitiveCompare(a.task->title, b.task->title, locale);
    if (titles != 0) return titles < 0;
    return a.order < b.order;
  };
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(options.limit, 1));
  std::vector<Candidate> best;
  best.reserve(std::min(limit, tasks.size()) + 1);

  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const TaskDo& task = tasks[i];
    if (task.done && !options.includeCompleted) continue;
    if (!matchesFilters(task, options, now)) continue;
    Candidate candidate;
    candidate.task = &task;
    candidate.order = i;
    if (hasQuery) {
      candidate.matchedInTitle = matcher.isFoundIn(task.title);
      candidate.matchedInNotes = matcher.isFoundIn(task.notes);
      if (!candidate.matchedInTitle && !candidate.matchedInNotes) continue;
    }
    candidate.key = rankKey(scoreTask(task, hasQuery, loweredQuery, now), relevantDate(task, now), now);
    if (best.size() < limit) {
      best.push_back(candidate);
      std::push_heap(best.begin(), best.end(), isBefore);
    } else if (isBefore(candidate, best.front())) {
      std::pop_heap(best.begin(), best.end(), isBefore);
      best.back() = candidate;
      std::push_heap(best.begin(), best.end(), isBefore);
    }
  }
  std::sort_heap(best.begin(), best.end(), isBefore);

  ProjectLookup projectOf(projects);
  std::vector<TaskSearchHit> hits;
  hits.reserve(best.size());
  for (const auto& candidate : best) hits.push_back(makeHit(candidate, projectOf(candidate.task->projectID), now));
  return hits;
}

}  // namespace Vorna::TaskUtils
