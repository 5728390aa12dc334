#include "app/Sources/Data/SwiftData/UserDatabase.hpp"

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDUserInfo.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

Platform::Async<UserInfo> UserDatabase::loadUserInfo() const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  // The store actor merges several stored records into the one it keeps and removes the others.
  auto reading = db->fetchOrCreateUserInfo();
  auto stored = co_await std::move(reading);
  if (stored) {
    Platform::Shared userInfo{SharedKeys::userInfo};
    userInfo.set(*stored);
    co_return *stored;
  }
  const Platform::Shared auth{SharedKeys::authState};
  const auto state = auth.value();
  const auto now = Platform::Dependency<Platform::DateKey>{}()();
  UserInfo firstRun(std::map<std::string, bool>{}, 0, state ? state->email : std::string(), false, "", now, "",
                    std::nullopt, "");
  auto adding = db->addUserInfo(firstRun);
  co_await std::move(adding);
  co_return firstRun;
}

Platform::Async<void> UserDatabase::saveUserInfo(UserInfo info) const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto updating = db->updateUserInfo(info, true);
  co_await std::move(updating);
  const auto cloud = Platform::Dependency<FirestoreClientKey>{}();
  auto uploading = cloud->userClient->uploadUserInfo(info);
  co_await std::move(uploading);
  Platform::Shared userInfo{SharedKeys::userInfo};
  userInfo.set(std::move(info));
}

Platform::Async<void> UserDatabase::upsertUserInfo(UserInfo info) const {
  try {
    const auto db = Platform::Dependency<SwiftDataKey>{}();
    auto reading = db->fetchUserInfo();
    if ((co_await std::move(reading)).empty()) {
      auto adding = db->addUserInfo(info);
      co_await std::move(adding);
    } else {
      auto updating = db->updateUserInfo(info, true);
      co_await std::move(updating);
    }
    const auto cloud = Platform::Dependency<FirestoreClientKey>{}();
    auto uploading = cloud->userClient->uploadUserInfo(info);
    co_await std::move(uploading);
    Platform::Shared(SharedKeys::userInfo).set(std::move(info));
  } catch (const std::exception&) {
    logger.error("Error saving user info");
  }
}

Platform::Async<void> UserDatabase::applyRemoteUserInfo(UserInfo info) const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto reading = db->fetchUserInfo();
  if ((co_await std::move(reading)).empty()) {
    auto inserting = db->insert(SDUserInfo::initFromUserInfo(info));
    co_await std::move(inserting);
  } else {
    auto updating = db->updateUserInfo(info, true);
    co_await std::move(updating);
  }
  Platform::Shared(SharedKeys::userInfo).set(std::move(info));
}

Platform::Async<void> UserDatabase::deleteUserInfo() const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto reading = db->fetchUserInfo();
  const auto stored = co_await std::move(reading);
  for (const auto& record : stored) {
    auto deleting = db->deleteUserInfo(record.id);
    co_await std::move(deleting);
  }
  Platform::Shared(SharedKeys::userInfo).set(UserInfo::blank());
}

namespace {

// One step of the wipe: a failure is logged and the wipe goes on, so that a failing store step
// cannot leave the signed-out user's other records on this device.
Platform::Async<bool> wipeStep(const Platform::Logger& logger, const char* what, Platform::Async<void> step) {
  try {
    co_await std::move(step);
    co_return true;
  } catch (const std::exception& error) {
    logger.error("Error deleting all local data during sign out: {} ({})", Platform::priv(error.what()),
                 Platform::pub(what));
    co_return false;
  }
}

}  // namespace

Platform::Async<void> UserDatabase::deleteAllLocalData() const {
  const auto data = Platform::Dependency<DataManagerKey>{}();
  bool complete = true;
  auto tasks = wipeStep(logger, "tasks", data.taskDB->deleteAllTasks());
  complete = co_await std::move(tasks) && complete;
  auto projects = wipeStep(logger, "projects", data.projectDB->deleteAllProjects());
  complete = co_await std::move(projects) && complete;
  auto sections = wipeStep(logger, "sections", data.sectionDB->deleteAllSections());
  complete = co_await std::move(sections) && complete;
  auto areas = wipeStep(logger, "areas", data.areaDB->deleteAllAreas());
  complete = co_await std::move(areas) && complete;
  auto user = wipeStep(logger, "user record", deleteUserInfo());
  complete = co_await std::move(user) && complete;
  auto streaks = wipeStep(logger, "streak data", data.streakDB->deleteAllStreakData());
  complete = co_await std::move(streaks) && complete;
  auto tags = wipeStep(logger, "tags", data.tagDB->deleteAllTags());
  complete = co_await std::move(tags) && complete;
  // Several deletions above stay pending in the store's context: write them now, so the wipe
  // survives a quit straight after signing out.
  auto saving = wipeStep(logger, "save", Platform::Dependency<SwiftDataKey>{}()->save());
  complete = co_await std::move(saving) && complete;

  auto cache = EventCacheManager::shared()->deleteCache();
  co_await std::move(cache);
  Platform::Shared(SharedKeys::allEvents).set({});
  if (!complete) {
    WarningHelper::showWarning("Not all local data could be deleted",
                               "Some of your data is still on this device. Sign in and out again to retry.",
                               WarningType::warning);
  }
}

Platform::Async<void> UserDatabase::updateBadges() const {
  // The badge goes to installations from the app store's test channel, told by the store's
  // receipt. Linux has no such receipt: no installation here is a test one, so nothing is read or
  // written.
  co_return;
}

Platform::Async<void> UserDatabase::updateMemberSince(Platform::Date date) const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto reading = db->fetchOrCreateUserInfo();
  if (auto stored = co_await std::move(reading)) {
    stored->memberSince = date;
    auto updating = db->updateUserInfo(std::move(*stored), true);
    co_await std::move(updating);
  }
  Platform::Shared(SharedKeys::userInfo).withLock([date](UserInfo& info) { info.memberSince = date; });
}

void UserDatabase::deleteAllLocalDataInBackground() const {
  Platform::spawn([users = *this] { return users.deleteAllLocalData(); }, Platform::TaskPriority::high);
}

void UserDatabase::updateBadgesInBackground() const {
  Platform::spawn([users = *this] { return users.updateBadges(); });
}

}  // namespace Vorna
