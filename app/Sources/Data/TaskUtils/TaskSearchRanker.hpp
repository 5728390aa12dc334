#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskSearchHit.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::TaskUtils {

// Keeps the best hits of a task search while the candidates are walked: the order of sortHits
// with the candidate's place among the searched tasks as the last key. Keeping only the best
// `limit` (a heap whose top is the worst kept) gives exactly the first `limit` of the stable sort,
// without holding every candidate. Every way of searching tasks ranks through this one class, so
// they cannot disagree on the order.
class TaskSearchRanker {
 public:
  TaskSearchRanker(std::int64_t limit, Platform::Date now, const Platform::Locale& locale);

  // A task that passed the filters and matched, with its relevant date at the ranker's now. The
  // task must outlive the ranker, and so must `titleKey`: the title's sort key in the ranker's
  // locale (Text::localizedCaseInsensitiveSortKey), which, given for both of two tied tasks,
  // orders them in place of comparing their titles.
  void offer(const ZelCore::TaskDo& task, std::size_t order, double score, std::optional<Platform::Date> relevant,
             bool matchedInTitle, bool matchedInNotes, std::optional<std::string_view> titleKey = std::nullopt);

  // Whether a candidate scoring at most `maximumScore` could still be kept: false once the ranker
  // is full and even its worst kept candidate scores higher.
  bool mayKeep(double maximumScore) const { return best_.size() < limit_ || !(best_.front().score > maximumScore); }
  // The same for a candidate whose relevant date, place and title key are known: false once it
  // would not be kept even at `maximumScore`, as offer would decide it there. Without a key, a tie
  // down to the titles may be kept.
  bool mayKeep(double maximumScore, std::optional<Platform::Date> relevant, std::size_t order,
               std::optional<std::string_view> titleKey) const;

  // How many more candidates it keeps before it is full.
  std::size_t room() const { return limit_ - best_.size(); }

  // The kept candidates as hits, best first, with their projects' fields.
  std::vector<TaskSearchHit> hits(const Platform::IdentifiedArray<ZelCore::Project>& projects) &&;

 private:
  struct Candidate {
    const ZelCore::TaskDo* task = nullptr;
    double score = 0;
    bool dated = false;
    double distance = 0;  // seconds between the relevant date and now, either way
    bool matchedInTitle = true;
    bool matchedInNotes = true;
    std::size_t order = 0;
    std::optional<std::string_view> titleKey;
  };
  bool isBefore(const Candidate& a, const Candidate& b) const;
  double distanceOf(std::optional<Platform::Date> date) const;

  std::size_t limit_;
  Platform::Date now_;
  const Platform::Locale& locale_;
  std::vector<Candidate> best_;
};

}  // namespace Vorna::TaskUtils
