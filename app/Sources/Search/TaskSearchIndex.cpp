#include "app/Sources/Search/TaskSearchIndex.hpp"

#include <algorithm>
#include <utility>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {

namespace {

// Below this many matches of a shorter query, the longer one's are found among them all at once.
constexpr std::size_t narrowFrom = 2'048;

}  // namespace

bool TaskSearchIndex::extendsAtCharacterBoundary(std::string_view shorter, std::string_view query) {
  if (!query.starts_with(shorter)) return false;
  if (shorter.empty() || shorter.size() == query.size()) return true;
  const auto boundaries = Platform::Text::graphemeBoundaries(query);
  return std::binary_search(boundaries.begin(), boundaries.end(), shorter.size());
}

const std::shared_ptr<const TaskSearchTable>& TaskSearchIndex::tableFor(
    const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const Platform::Locale& locale) {
  const bool turkic = TaskUtils::TaskQueryMatcher::isTurkic(locale);
  // A revision is never reused, so an equal one is the same contents.
  const bool current = table_ && table_->isTurkic() == turkic && table_->collation() == locale.identifier() &&
                       table_->tasks().revision() == tasks.revision() && table_->tasks().size() == tasks.size();
  if (!current) {
    table_ = std::make_shared<const TaskSearchTable>(tasks, turkic, table_.get(), &locale);
    burst_.clear();
  }
  return table_;
}

void TaskSearchIndex::prepare(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const Platform::Locale& locale) {
  const std::lock_guard lock(mutex_);
  tableFor(tasks, locale);
}

std::vector<TaskUtils::TaskSearchHit> TaskSearchIndex::search(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                                              const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                                              const TaskUtils::TaskSearchOptions& options,
                                                              Platform::Date now, const Platform::Locale& locale) {
  const std::lock_guard lock(mutex_);
  const std::string query = Platform::Text::trimmingWhitespaceAndNewlines(options.query);
  const bool hasQuery = !query.empty();
  const TaskUtils::TaskQueryMatcher matcher(query, locale);
  const std::string loweredQuery = TaskUtils::loweredForScoring(query);
  const auto& table = tableFor(tasks, locale);

  const bool filtersDates = options.dateIntervalStart || options.dateIntervalEnd;
  const BurstKey key{.table = table.get(),
                     .includeCompleted = options.includeCompleted,
                     .dateIntervalStart = options.dateIntervalStart,
                     .dateIntervalEnd = options.dateIntervalEnd,
                     .now = filtersDates ? std::optional(now) : std::nullopt};
  if (!(key == burstKey_)) {
    burst_.clear();
    burstKey_ = key;
  }
  while (!burst_.empty() && !extendsAtCharacterBoundary(burst_.back().query, query)) burst_.pop_back();
  // A query ranked by narrowing before is ranked so again.
  if (!burst_.empty() && burst_.back().narrowed && burst_.back().query == query) burst_.pop_back();
  if (!burst_.empty() && burst_.back().query != query) {
    // The last step that holds its matches: every match of this query is among them.
    auto held = burst_.end() - 1;
    while (held->narrowed) --held;
    // With many of them, only the rows that may reach the hits are matched, unless that would be a
    // good share of them: then all are, and kept for the next key to look within.
    if (held->matches.size() >= narrowFrom && hasQuery && !held->query.empty() &&
        loweredQuery.starts_with(held->loweredQuery)) {
      if (!held->groups) held->groups = TaskSearchTable::group(held->matches, true);
      if (!held->titleStarts) held->titleStarts = TaskSearchTable::titleStarts(held->matches);
      auto hits = table->rankNarrowing(held->matches, *held->groups, *held->titleStarts, matcher, loweredQuery,
                                       options, projects, now, locale, held->matches.size() / 4);
      if (hits) {
        burst_.push_back(Step{.query = query, .loweredQuery = loweredQuery, .narrowed = true});
        return std::move(*hits);
      }
    }
  }
  if (burst_.empty() || burst_.back().query != query) {
    // Steps ranked by narrowing hold no matches: the last one that does is looked within.
    auto held = burst_.rbegin();
    while (held != burst_.rend() && held->narrowed) ++held;
    const std::vector<TaskSearchTable::Match>* within = held == burst_.rend() ? nullptr : &held->matches;
    // Candidates ranking has not needed yet are carried on unread.
    const bool carry = held != burst_.rend() && !held->candidatesRead;
    auto matches = table->match(matcher, hasQuery, loweredQuery, options, now, within, carry);
    burst_.push_back(Step{.query = query, .loweredQuery = loweredQuery, .matches = std::move(matches)});
  }
  Step& step = burst_.back();
  if (!step.groups) step.groups = TaskSearchTable::group(step.matches, hasQuery);
  bool readCandidates = false;
  auto hits =
      table->rank(step.matches, *step.groups, matcher, hasQuery, loweredQuery, options, projects, now, locale,
                  &readCandidates);
  step.candidatesRead = step.candidatesRead || readCandidates;
  return hits;
}

std::shared_ptr<const TaskSearchTable> TaskSearchIndex::table() const {
  const std::lock_guard lock(mutex_);
  return table_;
}

TaskSearchIndexKey::Value TaskSearchIndexKey::liveValue() {
  static const auto index = std::make_shared<TaskSearchIndex>();
  return index;
}

TaskSearchIndexKey::Value TaskSearchIndexKey::testValue() { return std::make_shared<TaskSearchIndex>(); }

}  // namespace Vorna
