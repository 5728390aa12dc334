#pragma once

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/Base/Date.hpp"

namespace Vorna {

// The rule both calendar coordinators apply to their windows: a key may start unless it is in
// flight or completed less than a minimum interval ago; completions older than the retention
// window are forgotten at the next start. Each call is one atomic step under a mutex.
template <class Key, class Hash>
class WindowCompletionGate {
 public:
  explicit WindowCompletionGate(double retention) : retention_(retention) {}

  bool begin(const Key& key, Platform::Date now, double minimumInterval) {
    const std::lock_guard lock(mutex_);
    std::erase_if(lastCompletedAt_, [&](const auto& entry) { return now.timeIntervalSince(entry.second) >= retention_; });
    if (inFlight_.contains(key)) return false;
    if (const auto found = lastCompletedAt_.find(key);
        found != lastCompletedAt_.end() && now.timeIntervalSince(found->second) < minimumInterval) {
      return false;
    }
    inFlight_.insert(key);
    return true;
  }

  void finish(const Key& key, Platform::Date now) {
    const std::lock_guard lock(mutex_);
    inFlight_.erase(key);
    lastCompletedAt_[key] = now;
  }

 private:
  double retention_;
  std::mutex mutex_;
  std::unordered_set<Key, Hash> inFlight_;
  std::unordered_map<Key, Platform::Date, Hash> lastCompletedAt_;
};

}  // namespace Vorna
