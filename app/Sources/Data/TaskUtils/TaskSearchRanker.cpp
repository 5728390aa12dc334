/*
 * Keeps the best candidates of a search in a heap no larger than the limit and turns them into
 * hits at the end. An offered task is compared with the worst one kept, so memory grows with the
 * limit and not with the matches, and task texts are copied only for the final list. A caller can
 * ask `mayKeep` beforehand to spare itself the work of scoring a task that has no chance.
 * Candidates only point at their tasks and title keys, so both must outlive the ranker's use,
 * which ends with `hits`.
 */
#include "app/Sources/Data/TaskUtils/TaskSearchRanker.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna::TaskUtils {

namespace {

// A built-in project is made once per id and then reused. The references handed out stay valid
// while the lookup and the projects live, because a std::map does not move its entries when others
// are added.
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

}  // namespace

// A limit of at least 1 means a full heap is never empty, so its front can be read; it also keeps
// a negative number from becoming a huge unsigned one.
TaskSearchRanker::TaskSearchRanker(std::int64_t limit, Platform::Date now, const Platform::Locale& locale)
    : limit_(static_cast<std::size_t>(std::max<std::int64_t>(limit, 1))), now_(now), locale_(locale) {}

namespace {

// The order of two candidates up to their titles: negative when the first comes first, positive
// when the second does, zero when the titles decide.
int compareBeforeTitles(double scoreA, bool datedA, double distanceA, double scoreB, bool datedB, double distanceB) {
  // These steps must stay the same as compareRank's in the search, or hits sorted again by
  // sortHits would change places.
  if (scoreA != scoreB) return scoreA > scoreB ? -1 : 1;
  if (datedA != datedB) return datedA ? -1 : 1;
  if (datedA && distanceA != distanceB) return distanceA < distanceB ? -1 : 1;
  return 0;
}

}  // namespace

double TaskSearchRanker::distanceOf(std::optional<Platform::Date> date) const {
  return date ? std::abs(date->timeIntervalSince(now_)) : 0.0;
}

bool TaskSearchRanker::isBefore(const Candidate& a, const Candidate& b) const {
  if (const int rank = compareBeforeTitles(a.score, a.dated, a.distance, b.score, b.dated, b.distance); rank != 0) {
    return rank < 0;
  }
  // Keys are used only when both candidates have one, so they must order titles just as the locale
  // comparison does; otherwise mixed candidates would have no consistent order.
  const auto titles = a.titleKey && b.titleKey
                          ? std::weak_ordering(*a.titleKey <=> *b.titleKey)
                          : Platform::Text::localizedCaseInsensitiveCompare(a.task->title, b.task->title, locale_);
  if (titles != 0) return titles < 0;
  // The position in the list settles full ties. The heap functions are not stable, so without it
  // equal tasks could come out in any order.
  return a.order < b.order;
}

// `maximumScore` must be no lower than the score offered later, or a task that belongs in the list
// is turned away. With a limit of 2 and scores 10.5 and 6.5 kept, a maximum of 5 gives false. True
// is no promise: `offer` still decides with the real score.
bool TaskSearchRanker::mayKeep(double maximumScore, std::optional<Platform::Date> relevant, std::size_t order,
                               std::optional<std::string_view> titleKey) const {
  if (best_.size() < limit_) return true;
  const Candidate& worst = best_.front();
  if (const int rank = compareBeforeTitles(maximumScore, relevant.has_value(), distanceOf(relevant), worst.score,
                                           worst.dated, worst.distance);
      rank != 0) {
    return rank < 0;
  }
  // Without both keys the tie stays open, and true is the cautious answer.
  if (!titleKey || !worst.titleKey) return true;
  const auto titles = *titleKey <=> *worst.titleKey;
  if (titles != 0) return titles < 0;
  return order < worst.order;
}

void TaskSearchRanker::offer(const ZelCore::TaskDo& task, std::size_t order, double score,
                             std::optional<Platform::Date> date, bool matchedInTitle, bool matchedInNotes,
                             std::optional<std::string_view> titleKey) {
  const Candidate candidate{.task = &task,
                            .score = score,
                            .dated = date.has_value(),
                            .distance = distanceOf(date),
                            .matchedInTitle = matchedInTitle,
                            .matchedInNotes = matchedInNotes,
                            .order = order,
                            .titleKey = titleKey};
  // The standard heap puts the greatest element in front. With "comes before" as its less-than,
  // that is the candidate that comes last, the one to give up first.
  const auto before = [this](const Candidate& a, const Candidate& b) { return isBefore(a, b); };
  if (best_.size() < limit_) {
    best_.push_back(candidate);
    std::push_heap(best_.begin(), best_.end(), before);
  } else if (isBefore(candidate, best_.front())) {
    // pop_heap moves the worst candidate to the back, where the new one overwrites it, and
    // push_heap restores the heap; the size stays at the limit.
    std::pop_heap(best_.begin(), best_.end(), before);
    best_.back() = candidate;
    std::push_heap(best_.begin(), best_.end(), before);
  }
}

std::vector<TaskSearchHit> TaskSearchRanker::hits(const Platform::IdentifiedArray<ZelCore::Project>& projects) && {
  // Sorting by the heap's own order puts the best first. Afterwards `best_` is no longer a heap,
  // so nothing may be offered any more, hence the call on an rvalue only.
  std::sort_heap(best_.begin(), best_.end(), [this](const Candidate& a, const Candidate& b) { return isBefore(a, b); });
  ProjectLookup projectOf(projects);
  std::vector<TaskSearchHit> hits;
  hits.reserve(best_.size());
  for (const Candidate& candidate : best_) {
    const ZelCore::TaskDo& task = *candidate.task;
    const ZelCore::Project& project = projectOf(task.projectID);
    TaskSearchHit hit;
    hit.id = task.id;
    hit.title = task.title;
    hit.notes = task.notes;
    hit.done = task.done;
    hit.priority = task.priority;
    // The start is taken at the same `now` the distances were measured from, so the date shown
    // fits the rank.
    hit.startDate = task.effectiveStartDate(now_);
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
    hit.score = candidate.score;
    hit.matchedInTitle = candidate.matchedInTitle;
    hit.matchedInNotes = candidate.matchedInNotes;
    hits.push_back(std::move(hit));
  }
  return hits;
}

}  // namespace Vorna::TaskUtils
