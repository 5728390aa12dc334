#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "app/Sources/Data/Models/Streak.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The cloud copy of the streak (collection "streaks", one document under the user id) and the
// daily progress ("dailyProgresses", one document per record). Every operation returns its empty
// result while cloud sync is off or nobody is signed in; reads and uploads need the recovery code
// (FirestoreError noRecoveryCode), although nothing in these documents is sealed.
class StreakFirestoreClient {
 public:
  virtual ~StreakFirestoreClient() = default;

  // Hands the document to the database's queue (not waiting for the server).
  [[nodiscard]] virtual Platform::Async<void> uploadStreak(Streak streak) const = 0;
  [[nodiscard]] virtual Platform::Async<void> uploadDailyProgress(DailyProgress progress) const = 0;

  // The base forms below do nothing and find nothing (the recording doubles of the tests keep
  // them); the live client overrides every one.

  // The user's streak document, or none (also when it cannot be read).
  [[nodiscard]] virtual Platform::Async<std::optional<Streak>> fetchStreak() const;
  // The records of the last `days` days up to today (1 ... 366), one per day at the start of its
  // day, newest first; an unreadable document fails the whole read.
  [[nodiscard]] virtual Platform::Async<std::vector<DailyProgress>> fetchDailyProgressHistory(std::int64_t days) const;
  // Deletes the user's daily-progress documents of the day holding `date`; never throws (logged).
  [[nodiscard]] virtual Platform::Async<void> deleteDailyProgresses(Platform::Date date) const;
  // The push of the local changes: the streak merged with the cloud's when the two differ (higher
  // counts), then every stored day of the last 366.
  [[nodiscard]] virtual Platform::Async<void> syncLocalChanges() const;
  // The full sync's pull: the cloud streak merged into the stored one and "currentStreak"; the
  // cloud's days into the store; a stored day the cloud lacks is deleted only when the server
  // once held its record and no longer does, else uploaded; then "dailyProgressHistory".
  [[nodiscard]] virtual Platform::Async<void> syncStreak() const;
  // The snapshot listeners (the day listener over the 30 days before its start).
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startStreakListening() const;
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startDailyProgressListening() const;

  // The client over the `cloudPlatform` key's database.
  static std::shared_ptr<StreakFirestoreClient> live();
};

}  // namespace Vorna
