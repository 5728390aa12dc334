#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "app/Sources/Data/Models/Streak.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The completion streak and the per-day count of completed tasks, kept in step in the local store,
// the shared keys "currentStreak" and "dailyProgressHistory", and the cloud. Keeps no state; days
// are those of the user's current calendar.
class StreakDatabase {
 public:
  // Counts one completion (true) or takes one back (false) for today and moves the streak. Does
  // nothing unless the app setting "showStreak" is on.
  [[nodiscard]] Platform::Async<void> recordCompletion(bool completed) const;
  // The stored record of the day that holds `date`.
  [[nodiscard]] Platform::Async<std::optional<DailyProgress>> fetchDailyProgress(Platform::Date date) const;
  // Stores the record of its day, puts it into the history and uploads it.
  [[nodiscard]] Platform::Async<void> saveDailyProgress(DailyProgress progress) const;
  // Stores, publishes ("currentStreak") and uploads the streak.
  [[nodiscard]] Platform::Async<void> saveStreak(Streak streak) const;

  // A streak from the cloud, merged with "currentStreak" (higher counts, its date when it has
  // one), stored and published; nothing is uploaded.
  [[nodiscard]] Platform::Async<void> applyRemoteStreak(Streak remote) const;
  // A day's count from the cloud: the day's stored record (only when there is one) and the
  // history; nothing is uploaded.
  [[nodiscard]] Platform::Async<void> applyRemoteDailyProgress(DailyProgress progress) const;
  // A record removed in the cloud: the stored record of its day only when it is that record (the
  // day's record of another device, or this device's own, stays), and then the day's history
  // entries. Nothing else in the cloud is deleted: one device's removal does not cascade.
  [[nodiscard]] Platform::Async<void> applyRemoteProgressDeletion(DailyProgress removed) const;
  // Breaks a streak last extended two or more days before today.
  [[nodiscard]] Platform::Async<void> validateStreak() const;
  // The local wipe: stored streaks and days, then "currentStreak" and the history reset.
  [[nodiscard]] Platform::Async<void> deleteAllStreakData() const;
  [[nodiscard]] Platform::Async<void> deleteStreak() const;
  [[nodiscard]] Platform::Async<Streak> fetchStreak() const;
  [[nodiscard]] Platform::Async<std::vector<DailyProgress>> fetchDailyProgressHistory(std::int64_t days) const;
  [[nodiscard]] Platform::Async<std::int64_t> currentStreakCount() const;
  [[nodiscard]] Platform::Async<std::int64_t> bestStreakCount() const;
  [[nodiscard]] Platform::Async<std::int64_t> todayCompletedCount() const;
  [[nodiscard]] Platform::Async<bool> isTodayThresholdReached() const;
  // A threshold of 0 or less is ignored.
  [[nodiscard]] Platform::Async<void> setThreshold(std::int64_t threshold) const;

  // The merge of a cloud streak into the local one, pure.
  static Streak merged(const Streak& local, const Streak& remote);

  // The streak rule for today's count, pure: `today` and `yesterday` are starts of days; `sameDay`
  // tells whether two dates fall on one day of the user's calendar.
  template <class SameDay>
  static Streak advanced(Streak streak, std::int64_t count, Platform::Date today, Platform::Date yesterday,
                         const SameDay& sameDay);
};

template <class SameDay>
Streak StreakDatabase::advanced(Streak streak, std::int64_t count, Platform::Date today, Platform::Date yesterday,
                                const SameDay& sameDay) {
  if (count < streak.threshold) {
    // Only an extension made today is taken back.
    if (streak.lastStreakDate && sameDay(*streak.lastStreakDate, today)) {
      if (streak.currentCount == 1) {
        streak.currentCount = 0;
        streak.lastStreakDate.reset();
      } else {
        streak.currentCount -= 1;
        streak.lastStreakDate = yesterday;
      }
    }
    return streak;
  }
  if (!streak.lastStreakDate) {
    streak.currentCount = 1;
    streak.lastStreakDate = today;
    streak.bestCount = std::max<std::int64_t>(streak.bestCount, 1);
  } else if (sameDay(*streak.lastStreakDate, today)) {
    // Today was counted already.
  } else if (sameDay(*streak.lastStreakDate, yesterday)) {
    streak.currentCount += 1;
    streak.lastStreakDate = today;
    streak.bestCount = std::max(streak.bestCount, streak.currentCount);
  } else {
    streak.currentCount = 1;
    streak.lastStreakDate = today;
  }
  return streak;
}

}  // namespace Vorna
