#pragma once

#include <memory>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "app/Sources/Data/Models/Streak.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The cloud copy of the streak (collection "streaks") and the daily progress ("dailyProgresses").
// Both uploads do nothing while cloud sync is off or nobody is signed in.
class StreakFirestoreClient {
 public:
  virtual ~StreakFirestoreClient() = default;

  [[nodiscard]] virtual Platform::Async<void> uploadStreak(Streak streak) const = 0;
  [[nodiscard]] virtual Platform::Async<void> uploadDailyProgress(DailyProgress progress) const = 0;
  // Deletes the user's daily-progress documents of the day that starts at `dayStart`; throws the
  // query's or a delete's error. The base form is the gated one every build has today: nothing
  // while the gate is closed, FirestoreError unavailable once it is open.
  [[nodiscard]] virtual Platform::Async<void> deleteDailyProgresses(Platform::Date dayStart) const;

  // Behind the sync gate; with the gate open this build fails with FirestoreError unavailable.
  static std::shared_ptr<StreakFirestoreClient> live();
};

}  // namespace Vorna
