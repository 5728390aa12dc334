#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// The calendar archive's occurrences as the warm-up reads them, chunk after chunk, holding only
// those the cache's pruning can keep. Each chunk keeps the first of each occurrence, as one list of
// every chunk would. Once more distinct occurrences came than the cache holds unpruned (so the
// merge will prune), an occurrence that at least `targetCount` held ones outrank in its part of the
// pruning is let go, only its marks staying: inside the pruning's years by nearness to `now` (by
// more than an hour either side, for the clock moving until the merge), before them by a later
// start, after them by the cache's order; once that many are held inside those years, everything
// before and after them goes. The merge (`EventCacheManager::mergeArchive`) then ends as one merge
// of every chunk would, unless a let-go occurrence could have mattered there: its id or its
// occurrence read again (other than an event read by two chunks, which is the same occurrence),
// another occurrence under an id already read, a cached event of its id or occurrence, or the clock
// moved by more than an hour or into another year; then `agreesWith` says no and the warm-up reads
// the span again, holding all of it.
class ArchiveGathering {
 public:
  struct Limits {
    std::size_t maxCount = 0;     // the pruning starts above this count
    std::size_t targetCount = 0;  // the count it keeps
  };

  // `lets go` false holds every occurrence (the plain way, for a second reading).
  ArchiveGathering(Limits limits, Platform::Date now, Platform::Calendar calendar, bool letsGo = true);

  // Adds a chunk read up to `chunkEnd`: its occurrences that no earlier one has.
  void add(std::vector<ZelCore::Event> chunk, Platform::Date chunkEnd);

  // The distinct occurrences added (held or let go).
  std::size_t count() const { return held_.size() + letGo_; }
  // How many were let go.
  std::size_t letGo() const { return letGo_; }
  // The held occurrences, in the order they came.
  const std::vector<ZelCore::Event>& held() const { return held_; }
  std::vector<ZelCore::Event> takeHeld() { return std::move(held_); }

  // Whether merging the held occurrences alone into `cached` ends as merging all of them would, at
  // `now` in `calendar` (see above). Always true when nothing was let go.
  bool agreesWith(const std::vector<ZelCore::Event>& cached, Platform::Date now,
                  const Platform::Calendar& calendar) const;

 private:
  void letGoOutranked(Platform::Date chunkEnd);
  void remember(const ZelCore::Event& event, Platform::Date chunkEnd);

  Limits limits_;
  Platform::Date now_;
  Platform::Calendar calendar_;
  std::optional<std::pair<Platform::Date, Platform::Date>> window_;
  bool letsGo_;
  std::vector<ZelCore::Event> held_;
  std::unordered_set<ZelCore::EventIdentity> heldIdentities_;
  std::size_t letGo_ = 0;
  // Of everything added: each id's hash with its occurrence's hash.
  std::unordered_map<std::size_t, std::size_t> occurrenceOfID_;
  // Of the let-go ones: the hashes of their ids and occurrences, and the occurrences that reach past
  // the chunk they were let go in (a later chunk reads them again).
  std::unordered_set<std::size_t> letGoIDs_;
  std::unordered_set<std::size_t> letGoOccurrences_;
  std::unordered_set<ZelCore::EventIdentity> letGoReachingOn_;
  bool conflicted_ = false;
  std::size_t compactAbove_ = 0;
};

}  // namespace Vorna
