#include "app/Sources/Data/Calendar/CalendarManager/ArchiveGathering.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"

namespace Vorna {

namespace {

// How far the clock may move between a chunk and the merge: a nearness to `now` counts as outranking
// only by twice this.
constexpr double clockLeeway = 3600.0;
// A let-go event ending this close before a chunk's end may be read by the next chunk too.
constexpr double reachLeeway = 2 * 86'400.0;

std::size_t idHash(const ZelCore::Event& event) { return std::hash<std::string_view>{}(event.id); }

std::size_t occurrenceHash(const ZelCore::EventIdentity& identity) {
  return std::hash<ZelCore::EventIdentity>{}(identity);
}

}  // namespace

ArchiveGathering::ArchiveGathering(Limits limits, Platform::Date now, Platform::Calendar calendar, bool letsGo)
    : limits_(limits),
      now_(now),
      calendar_(std::move(calendar)),
      window_(EventCacheManager::pruneWindow(now_, calendar_)),
      letsGo_(letsGo && window_.has_value()),
      compactAbove_(limits.maxCount) {}

void ArchiveGathering::add(std::vector<ZelCore::Event> chunk, Platform::Date chunkEnd) {
  // Room for at most this chunk more, not twice the held list: grown by doubling after a pruning
  // left it at its size, the held list's room and its copy were three times what it holds.
  held_.reserve(held_.size() + chunk.size());
  for (auto& event : chunk) {
    ZelCore::EventIdentity identity(event);
    if (heldIdentities_.contains(identity)) continue;  // the first of each occurrence stays
    const std::size_t occurrence = occurrenceHash(identity);
    if (letGo_ > 0 && letGoOccurrences_.contains(occurrence)) {
      // The same occurrence as one let go goes too, as a repeat of it; anything else (only a hash
      // alike, or read again by a chunk past its end) could have mattered.
      if (letGoReachingOn_.contains(identity)) continue;
      conflicted_ = true;
    }
    const auto [found, added] = occurrenceOfID_.try_emplace(idHash(event), occurrence);
    if (!added && found->second != occurrence) conflicted_ = true;  // one id, two occurrences
    // Before anything went, the plain way is still open: keep everything from here.
    if (conflicted_ && letGo_ == 0) letsGo_ = false;
    heldIdentities_.insert(std::move(identity));
    held_.push_back(std::move(event));
  }
  if (letsGo_ && count() > limits_.maxCount && held_.size() > compactAbove_) letGoOutranked(chunkEnd);
}

void ArchiveGathering::letGoOutranked(Platform::Date chunkEnd) {
  const auto [windowStart, windowEnd] = *window_;
  std::vector<std::size_t> before, inside, after;
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const Platform::Date start = held_[i].startDate;
    (start < windowStart ? before : start >= windowEnd ? after : inside).push_back(i);
  }
  const std::size_t target = limits_.targetCount;
  std::vector<bool> goes(held_.size(), false);
  const auto distance = [this](std::size_t i) { return std::abs(held_[i].startDate.timeIntervalSince(now_)); };
  if (inside.size() >= target && target > 0) {
    // The pruning keeps the `target` nearest inside its years and nothing before or after them.
    for (const std::size_t i : before) goes[i] = true;
    for (const std::size_t i : after) goes[i] = true;
    std::vector<double> distances;
    distances.reserve(inside.size());
    for (const std::size_t i : inside) distances.push_back(distance(i));
    std::nth_element(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(target - 1), distances.end());
    const double bound = distances[target - 1] + 2 * clockLeeway;
    for (const std::size_t i : inside) goes[i] = distance(i) > bound;
  } else if (target > 0) {
    // Room before and after the years is at most `target`: the latest before, the first after.
    if (before.size() > target) {
      std::vector<Platform::Date> starts;
      starts.reserve(before.size());
      for (const std::size_t i : before) starts.push_back(held_[i].startDate);
      std::nth_element(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(target - 1), starts.end(),
                       std::greater<>{});
      const Platform::Date bound = starts[target - 1];
      for (const std::size_t i : before) goes[i] = held_[i].startDate < bound;
    }
    if (after.size() > target) {
      std::vector<std::size_t> order = after;
      const auto inCacheOrder = [this](std::size_t a, std::size_t b) {
        return EventCacheManager::cacheOrder(held_[a], held_[b]);
      };
      std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(target - 1), order.end(), inCacheOrder);
      const std::size_t bound = order[target - 1];
      for (const std::size_t i : after) goes[i] = inCacheOrder(bound, i);
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < held_.size(); ++i) {
    if (goes[i]) {
      remember(held_[i], chunkEnd);
      continue;
    }
    if (kept != i) held_[kept] = std::move(held_[i]);
    ++kept;
  }
  held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(kept), held_.end());
  held_.shrink_to_fit();
  // Again once a quarter of the kept count more came: the held list stays near the count kept.
  compactAbove_ = held_.size() + std::max<std::size_t>(target / 4, 1);
}

void ArchiveGathering::remember(const ZelCore::Event& event, Platform::Date chunkEnd) {
  ZelCore::EventIdentity identity(event);
  letGoIDs_.insert(idHash(event));
  letGoOccurrences_.insert(occurrenceHash(identity));
  heldIdentities_.erase(identity);
  if (event.endDate.addingTimeInterval(reachLeeway) > chunkEnd) letGoReachingOn_.insert(std::move(identity));
  ++letGo_;
}

bool ArchiveGathering::agreesWith(const std::vector<ZelCore::Event>& cached, Platform::Date now,
                                  const Platform::Calendar& calendar) const {
  if (letGo_ == 0) return true;
  if (conflicted_) return false;
  if (std::abs(now.timeIntervalSince(now_)) > clockLeeway) return false;
  if (EventCacheManager::pruneWindow(now, calendar) != window_) return false;
  for (const auto& event : cached) {
    const std::size_t id = idHash(event);
    const std::size_t occurrence = occurrenceHash(ZelCore::EventIdentity(event));
    if (letGoIDs_.contains(id) || letGoOccurrences_.contains(occurrence)) return false;
    // A read occurrence under this cached event's id would take its place, its own left behind.
    if (const auto found = occurrenceOfID_.find(id); found != occurrenceOfID_.end() && found->second != occurrence) {
      return false;
    }
  }
  return true;
}

}  // namespace Vorna
