#pragma once

#include <memory>
#include <optional>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "app/Sources/Data/Models/Streak.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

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
  // The snapshot listener and the full sync's pull. The base forms attach nothing and pull
  // nothing (the recording doubles of the tests keep them); the live client overrides them.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startStreakListening() const;
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startDailyProgressListening() const;
  [[nodiscard]] virtual Platform::Async<void> syncStreak() const;

  // Behind the sync gate; with the gate open this build fails with FirestoreError unavailable.
  static std::shared_ptr<StreakFirestoreClient> live();
};

}  // namespace Vorna
