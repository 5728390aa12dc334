/*
 * Keeps the daily task counts and the completion streak in step across the local store, two shared
 * values and the cloud. Recording a completion adjusts today's count and derives the next streak
 * from it; saveDailyProgress and saveStreak then write the store first, the shared value second
 * and the cloud last. Changes that come from the cloud go through the applyRemote functions, which
 * upload nothing. Steps are awaited in turn, so one that throws leaves the later ones undone.
 */
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/DailyProgressHistoryPolicy.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

std::shared_ptr<ModelActorDatabase> streakStore() { return Platform::Dependency<SwiftDataKey>{}(); }

}  // namespace

Platform::Async<void> StreakDatabase::recordCompletion(bool completed) const {
  const Platform::Shared showStreak{SharedKeys::showStreak};
  if (!showStreak.value()) {
    co_return;
  }
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  const auto today = calendar.startOfDay(now());
  auto fetching = fetchDailyProgress(today);
  auto progress = co_await std::move(fetching);
  if (!progress) {
    // The first change of a day starts from a zero record, so the adjustment below treats new and
    // stored days alike.
    progress = DailyProgress(Platform::Dependency<Platform::UUIDKey>{}()().uuidString(), today, 0);
  }
  // Taking back a completion stops at zero: a stored 3 becomes 4 or 2, while a 0 with completed
  // false gives max(-1, 0) = 0.
  progress->tasksCompleted = completed ? progress->tasksCompleted + 1 : std::max<std::int64_t>(progress->tasksCompleted - 1, 0);
  const auto count = progress->tasksCompleted;
  auto saving = saveDailyProgress(*progress);
  co_await std::move(saving);

  // The streak is advanced only after the day's count is saved, and from that same count.
  auto streakReading = streakStore()->fetchStreak();
  auto streak = co_await std::move(streakReading);
  const auto yesterdayValue = calendar.dateByAdding(Platform::Calendar::Component::day, -1, today);
  const auto yesterday = yesterdayValue.value_or(today);
  const auto sameDay = [&calendar](Platform::Date a, Platform::Date b) { return calendar.isDateInSameDayAs(a, b); };
  auto savingStreak = saveStreak(advanced(std::move(streak), count, today, yesterday, sameDay));
  co_await std::move(savingStreak);
}

Platform::Async<std::optional<DailyProgress>> StreakDatabase::fetchDailyProgress(Platform::Date date) const {
  const auto start = Platform::Calendar::autoupdatingCurrent().startOfDay(date);
  auto reading = streakStore()->fetchDailyProgress(start);
  co_return co_await std::move(reading);
}

// Files the record under its start of day, so a day is found by one date whatever time the caller
// passed. The lookup decides between adding and updating; history and cloud follow only once the
// store write is through.
Platform::Async<void> StreakDatabase::saveDailyProgress(DailyProgress progress) const {
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  const auto start = calendar.startOfDay(progress.date);
  auto reading = fetchDailyProgress(start);
  const auto stored = co_await std::move(reading);
  auto dated = progress;
  dated.date = start;
  if (!stored) {
    auto adding = streakStore()->addDailyProgress(dated);
    co_await std::move(adding);
  } else {
    auto updating = streakStore()->updateDailyProgress(dated);
    co_await std::move(updating);
  }

  Platform::Shared history{SharedKeys::dailyProgressHistory};
  const auto newID = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
  history.withLock([&](std::vector<DailyProgress>& entries) {
    // The history entry gets its own new id, which is why the match below goes by calendar day and
    // not by id.
    const DailyProgress entry(newID, start, progress.tasksCompleted);
    const auto match = std::find_if(entries.begin(), entries.end(), [&](const DailyProgress& e) {
      return calendar.isDateInSameDayAs(e.date, start);
    });
    if (match != entries.end()) {
      *match = entry;
    } else {
      entries.push_back(entry);
    }
    entries = DailyProgressHistoryPolicy::normalized(entries, calendar);
  });

  const auto cloud = Platform::Dependency<FirestoreClientKey>{}();
  auto uploading = cloud->streakClient->uploadDailyProgress(std::move(progress));
  co_await std::move(uploading);
}

// If the store write throws, currentStreak still holds the previous streak; if only the upload
// throws, both local copies are already new.
Platform::Async<void> StreakDatabase::saveStreak(Streak streak) const {
  auto updating = streakStore()->updateStreak(streak);
  co_await std::move(updating);
  Platform::Shared current{SharedKeys::currentStreak};
  current.set(streak);
  const auto cloud = Platform::Dependency<FirestoreClientKey>{}();
  auto uploading = cloud->streakClient->uploadStreak(std::move(streak));
  co_await std::move(uploading);
}

// Starts from the remote streak, so fields not named here, such as the threshold, come from the
// cloud. Each count takes the larger side: local best 10 and current 4 with remote best 8 and
// current 6 give 10 and 6. The local date is used only when the remote has none.
Streak StreakDatabase::merged(const Streak& local, const Streak& remote) {
  Streak result = remote;
  result.bestCount = std::max(local.bestCount, remote.bestCount);
  result.currentCount = std::max(local.currentCount, remote.currentCount);
  result.lastStreakDate = remote.lastStreakDate ? remote.lastStreakDate : local.lastStreakDate;
  return result;
}

// The local side of the merge is the shared currentStreak, not a store read, and the result is set
// there only after the store took it.
Platform::Async<void> StreakDatabase::applyRemoteStreak(Streak remote) const {
  Platform::Shared current{SharedKeys::currentStreak};
  const auto combined = merged(current.value(), remote);
  auto updating = streakStore()->updateStreak(combined);
  co_await std::move(updating);
  current.set(combined);
}

namespace {

// Replaces the history entry of the day (or appends one) and normalises the history.
void putIntoHistory(Platform::Date dayStart, std::int64_t tasksCompleted, const Platform::Calendar& calendar) {
  Platform::Shared history{SharedKeys::dailyProgressHistory};
  const auto newID = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
  history.withLock([&](std::vector<DailyProgress>& entries) {
    const DailyProgress entry(newID, dayStart, tasksCompleted);
    const auto match = std::find_if(entries.begin(), entries.end(), [&](const DailyProgress& e) {
      return calendar.isDateInSameDayAs(e.date, dayStart);
    });
    if (match != entries.end()) {
      *match = entry;
    } else {
      entries.push_back(entry);
    }
    entries = DailyProgressHistoryPolicy::normalized(entries, calendar);
  });
}

}  // namespace

Platform::Async<void> StreakDatabase::applyRemoteDailyProgress(DailyProgress progress) const {
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  auto updating = streakStore()->updateDailyProgress(progress);
  co_await std::move(updating);
  putIntoHistory(calendar.startOfDay(progress.date), progress.tasksCompleted, calendar);
}

Platform::Async<void> StreakDatabase::applyRemoteProgressDeletion(DailyProgress removed) const {
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  const auto start = calendar.startOfDay(removed.date);
  auto reading = streakStore()->fetchDailyProgress(start);
  const auto stored = co_await std::move(reading);
  // A record with another id holds this day, so it is not the one removed; the store and the
  // history both stay as they are.
  if (stored && stored->id != removed.id) co_return;
  if (stored) {
    auto deleting = streakStore()->deleteDailyProgress(start);
    co_await std::move(deleting);
  }
  // Reached also when the store has no record for the day, so a leftover history entry is still
  // taken out.
  Platform::Shared history{SharedKeys::dailyProgressHistory};
  history.withLock([&](std::vector<DailyProgress>& entries) {
    std::erase_if(entries, [&](const DailyProgress& e) { return calendar.isDateInSameDayAs(e.date, start); });
  });
}

Platform::Async<void> StreakDatabase::validateStreak() const {
  auto reading = streakStore()->fetchStreak();
  auto streak = co_await std::move(reading);
  if (!streak.lastStreakDate) co_return;
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  const auto today = calendar.startOfDay(now());
  const auto days = calendar.dateComponents({Platform::Calendar::Component::day}, *streak.lastStreakDate, today).day;
  // A streak survives today and yesterday. Counted from the start of Monday, Tuesday gives 1 and
  // nothing changes; Wednesday gives 2, a whole day was missed, and the streak resets.
  if (!days || *days < 2) co_return;
  streak.currentCount = 0;
  // Without a date the next call returns at its first check and does not save the reset again;
  // bestCount and threshold stay.
  streak.lastStreakDate.reset();
  auto saving = saveStreak(std::move(streak));
  co_await std::move(saving);
}

// The shared values are cleared only after both store deletions succeeded, and this function sends
// nothing to the cloud.
Platform::Async<void> StreakDatabase::deleteAllStreakData() const {
  const auto db = streakStore();
  auto deletingStreaks = db->deleteAllStreaks();
  co_await std::move(deletingStreaks);
  auto deletingDays = db->deleteAllDailyProgress();
  co_await std::move(deletingDays);
  Platform::Shared(SharedKeys::currentStreak).set(Streak::fresh());
  Platform::Shared(SharedKeys::dailyProgressHistory).set({});
}

Platform::Async<void> StreakDatabase::deleteStreak() const {
  auto deleting = streakStore()->deleteStreak();
  co_await std::move(deleting);
  Platform::Shared(SharedKeys::currentStreak).set(Streak::fresh());
}

Platform::Async<Streak> StreakDatabase::fetchStreak() const {
  auto reading = streakStore()->fetchStreak();
  co_return co_await std::move(reading);
}

Platform::Async<std::vector<DailyProgress>> StreakDatabase::fetchDailyProgressHistory(std::int64_t days) const {
  auto reading = streakStore()->fetchDailyProgressHistory(days);
  co_return co_await std::move(reading);
}

// Reads the stored number as it is; a lapsed streak keeps its old count until a new one is saved,
// as validateStreak does.
Platform::Async<std::int64_t> StreakDatabase::currentStreakCount() const {
  auto reading = fetchStreak();
  co_return (co_await std::move(reading)).currentCount;
}

Platform::Async<std::int64_t> StreakDatabase::bestStreakCount() const {
  auto reading = fetchStreak();
  co_return (co_await std::move(reading)).bestCount;
}

Platform::Async<std::int64_t> StreakDatabase::todayCompletedCount() const {
  auto reading = fetchDailyProgress(now());
  const auto today = co_await std::move(reading);
  co_return today ? today->tasksCompleted : 0;
}

Platform::Async<bool> StreakDatabase::isTodayThresholdReached() const {
  auto counting = todayCompletedCount();
  const auto count = co_await std::move(counting);
  auto reading = fetchStreak();
  const auto streak = co_await std::move(reading);
  co_return count >= streak.threshold;
}

Platform::Async<void> StreakDatabase::setThreshold(std::int64_t threshold) const {
  // A threshold of 0 would let isTodayThresholdReached hold with no task done, so zero and
  // negative values are dropped without an error.
  if (threshold <= 0) co_return;
  auto reading = fetchStreak();
  auto streak = co_await std::move(reading);
  streak.threshold = threshold;
  auto saving = saveStreak(std::move(streak));
  co_await std::move(saving);
}

}  // namespace Vorna
