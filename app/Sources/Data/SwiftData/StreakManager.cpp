#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/DailyProgressHistoryPolicy.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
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

std::shared_ptr<ModelActorDatabase> store() { return Platform::Dependency<SwiftDataKey>{}(); }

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
    progress = DailyProgress(Platform::Dependency<Platform::UUIDKey>{}()().uuidString(), today, 0);
  }
  progress->tasksCompleted = completed ? progress->tasksCompleted + 1 : std::max<std::int64_t>(progress->tasksCompleted - 1, 0);
  const auto count = progress->tasksCompleted;
  auto saving = saveDailyProgress(*progress);
  co_await std::move(saving);

  auto streakReading = store()->fetchStreak();
  auto streak = co_await std::move(streakReading);
  const auto yesterdayValue = calendar.dateByAdding(Platform::Calendar::Component::day, -1, today);
  const auto yesterday = yesterdayValue.value_or(today);
  const auto sameDay = [&calendar](Platform::Date a, Platform::Date b) { return calendar.isDateInSameDayAs(a, b); };
  auto savingStreak = saveStreak(advanced(std::move(streak), count, today, yesterday, sameDay));
  co_await std::move(savingStreak);
}

Platform::Async<std::optional<DailyProgress>> StreakDatabase::fetchDailyProgress(Platform::Date date) const {
  const auto start = Platform::Calendar::autoupdatingCurrent().startOfDay(date);
  auto reading = store()->fetchDailyProgress(start);
  co_return co_await std::move(reading);
}

Platform::Async<void> StreakDatabase::saveDailyProgress(DailyProgress progress) const {
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  const auto start = calendar.startOfDay(progress.date);
  auto reading = fetchDailyProgress(start);
  const auto stored = co_await std::move(reading);
  auto dated = progress;
  dated.date = start;
  if (!stored) {
    auto adding = store()->addDailyProgress(dated);
    co_await std::move(adding);
  } else {
    auto updating = store()->updateDailyProgress(dated);
    co_await std::move(updating);
  }

  Platform::Shared history{SharedKeys::dailyProgressHistory};
  const auto newID = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
  history.withLock([&](std::vector<DailyProgress>& entries) {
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

Platform::Async<void> StreakDatabase::saveStreak(Streak streak) const {
  auto updating = store()->updateStreak(streak);
  co_await std::move(updating);
  Platform::Shared current{SharedKeys::currentStreak};
  current.set(streak);
  const auto cloud = Platform::Dependency<FirestoreClientKey>{}();
  auto uploading = cloud->streakClient->uploadStreak(std::move(streak));
  co_await std::move(uploading);
}

}  // namespace Vorna
