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

TaskSearchRanker::TaskSearchRanker(std::int64_t limit, Platform::Date now, const Platform::Locale& locale)
    : limit_(static_cast<std::size_t>(std::max<std::int64_t>(limit, 1))), now_(now), locale_(locale) {}

bool TaskSearchRanker::isBefore(const Candidate& a, const Candidate& b) const {
  if (a.score != b.score) return a.score > b.score;
  if (a.dated != b.dated) return a.dated;
  if (a.dated && a.distance != b.distance) return a.distance < b.distance;
  const auto titles = a.titleKey && b.titleKey
                          ? std::weak_ordering(*a.titleKey <=> *b.titleKey)
                          : Platform::Text::localizedCaseInsensitiveCompare(a.task->title, b.task->title, locale_);
  if (titles != 0) return titles < 0;
  return a.order < b.order;
}

void TaskSearchRanker::offer(const ZelCore::TaskDo& task, std::size_t order, double score,
                             std::optional<Platform::Date> date, bool matchedInTitle, bool matchedInNotes,
                             std::optional<std::string_view> titleKey) {
  const Candidate candidate{.task = &task,
                            .score = score,
                            .dated = date.has_value(),
                            .distance = date ? std::abs(date->timeIntervalSince(now_)) : 0.0,
                            .matchedInTitle = matchedInTitle,
                            .matchedInNotes = matchedInNotes,
                            .order = order,
                            .titleKey = titleKey};
  const auto before = [this](const Candidate& a, const Candidate& b) { return isBefore(a, b); };
  if (best_.size() < limit_) {
    best_.push_back(candidate);
    std::push_heap(best_.begin(), best_.end(), before);
  } else if (isBefore(candidate, best_.front())) {
    std::pop_heap(best_.begin(), best_.end(), before);
    best_.back() = candidate;
    std::push_heap(best_.begin(), best_.end(), before);
  }
}

std::vector<TaskSearchHit> TaskSearchRanker::hits(const Platform::IdentifiedArray<ZelCore::Project>& projects) && {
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
