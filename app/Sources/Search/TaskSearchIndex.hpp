#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskSearchHit.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchOptions.hpp"
#include "app/Sources/Search/TaskSearchIndexKey.hpp"
#include "app/Sources/Search/TaskSearchTable.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The task half of the search bar: the task search over a table kept for the latest version of
// the task list, across keystrokes and openings of the bar. A new version folds only the texts
// that changed. While the user types on, each query that extends the one before at a character
// boundary is looked for only among the tasks that matched the shorter one; the shorter queries'
// matches stay for as long as the query still extends them, sorted into score groups once they
// are ranked, so deleting back needs no scan and no sort.
// Whatever it reuses, a search gives exactly the hits of TaskUtils::searchTasks. Callable from any
// thread; one search runs at a time.
class TaskSearchIndex {
 public:
  // Makes the table for this version of the tasks and the locale unless it has it.
  void prepare(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const Platform::Locale& locale);

  // searchTasks(tasks, projects, options, now, locale).
  std::vector<TaskUtils::TaskSearchHit> search(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                               const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                               const TaskUtils::TaskSearchOptions& options, Platform::Date now,
                                               const Platform::Locale& locale);

  // The table in use, if any.
  std::shared_ptr<const TaskSearchTable> table() const;

  // Whether `query` is `shorter` followed by text that starts a character of its own, so that
  // every text holding `query` holds `shorter` (equal queries count).
  static bool extendsAtCharacterBoundary(std::string_view shorter, std::string_view query);

 private:
  // A step holds the matches of its query, or, when it was ranked by narrowing the matches of
  // the last step that holds them (`narrowed`), none.
  struct Step {
    std::string query;
    std::string loweredQuery;
    std::vector<TaskSearchTable::Match> matches;
    std::optional<TaskSearchTable::Groups> groups;  // made when the matches are first ranked
    std::optional<TaskSearchTable::TitleStarts> titleStarts;  // made when a longer query is first ranked by narrowing
    bool candidatesRead = false;  // whether ranking these matches read a candidate's notes
    bool narrowed = false;
  };
  // The request a burst's steps were found under: the same table and every field but the query.
  struct BurstKey {
    const TaskSearchTable* table = nullptr;
    bool includeCompleted = false;
    std::optional<Platform::Date> dateIntervalStart;
    std::optional<Platform::Date> dateIntervalEnd;
    std::optional<Platform::Date> now;  // only when the dates filter: a task's start depends on it
    bool operator==(const BurstKey&) const = default;
  };

  const std::shared_ptr<const TaskSearchTable>& tableFor(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                                         const Platform::Locale& locale);

  mutable std::mutex mutex_;
  std::shared_ptr<const TaskSearchTable> table_;
  BurstKey burstKey_;
  std::vector<Step> burst_;  // each step's query extends the one before it
};

}  // namespace Vorna
