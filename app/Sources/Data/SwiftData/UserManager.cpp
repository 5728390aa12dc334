#include "app/Sources/Data/SwiftData/UserDatabase.hpp"

#include <concepts>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Files/AttachmentLocalCopies.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDUserInfo.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedWrites.hpp"

namespace Vorna {

namespace {
// The recovery code lives in the keyring and, sealed, in the cloud: never in the local store or in
// "userInfo", which other parts of the program read and write out.
UserInfo withoutRecoveryCode(UserInfo info) {
  info.recoveryCode.reset();
  return info;
}
}  // namespace

Platform::Async<UserInfo> UserDatabase::loadUserInfo() const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  // The store actor merges several stored records into the one it keeps and removes the others.
  auto reading = db->fetchOrCreateUserInfo();
  auto stored = co_await std::move(reading);
  if (stored) {
    const UserInfo published = withoutRecoveryCode(*stored);
    Platform::Shared userInfo{SharedKeys::userInfo};
    userInfo.set(published);
    co_return published;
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

Platform::Async<void> UserDatabase::saveUserInfo(UserInfo record) const {
  UserInfo info = withoutRecoveryCode(std::move(record));
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto updating = db->updateUserInfo(info, true);
  co_await std::move(updating);
  const auto cloud = Platform::Dependency<FirestoreClientKey>{}();
  auto uploading = cloud->userClient->uploadUserInfo(info);
  co_await std::move(uploading);
  Platform::Shared userInfo{SharedKeys::userInfo};
  userInfo.set(std::move(info));
}

Platform::Async<void> UserDatabase::changeUserInfo(std::function<void(UserInfo&)> edit) const {
  const std::function<void(UserInfo&)> change = [edit = std::move(edit)](UserInfo& info) {
    edit(info);
    info.recoveryCode.reset();
  };
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto changing = db->changeUserInfo(change);
  auto changed = co_await std::move(changing);
  if (!changed) {
    // None stored: the first-run record is stored, then changed, as loading and saving do.
    auto loading = loadUserInfo();
    auto user = co_await std::move(loading);
    change(user);
    auto saving = saveUserInfo(std::move(user));
    co_await std::move(saving);
    co_return;
  }
  Platform::Shared userInfo{SharedKeys::userInfo};
  userInfo.set(withoutRecoveryCode(std::move(changed->before)));
  const auto cloud = Platform::Dependency<FirestoreClientKey>{}();
  auto uploading = cloud->userClient->uploadUserInfo(changed->after);
  co_await std::move(uploading);
  userInfo.set(std::move(changed->after));
}

Platform::Async<void> UserDatabase::upsertUserInfo(UserInfo record) const {
  UserInfo info = withoutRecoveryCode(std::move(record));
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

Platform::Async<void> UserDatabase::applyRemoteUserInfo(UserInfo record) const {
  UserInfo info = withoutRecoveryCode(std::move(record));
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

// The same for a step that runs at once.
template <class Fn>
bool wipeNow(const Platform::Logger& logger, const char* what, Fn step) {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    logger.error("Error deleting all local data during sign out: {} ({})", Platform::priv(error.what()),
                 Platform::pub(what));
    return false;
  }
}

// A missing file is fine; anything else that keeps it there is a failure.
void removeFile(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  if (error) throw Platform::FileError(path, error.message());
}

void removeFolder(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  if (error) throw Platform::FileError(path, error.message());
}

// A file key of the user's: its file goes first (so that no read of an unreadable file moves it
// aside, where it would stay), then its value in this process goes back to the default, and a file
// that this wrote goes too.
template <class T>
void wipeFileKey(const Platform::SharedKey<T>& key) {
  const auto file = key.locate(key.name);
  removeFile(file);
  if (key.makeDefault) {
    Platform::Shared(key).set(key.makeDefault());
  } else if constexpr (std::default_initializable<T>) {
    Platform::Shared(key).set(T{});
  }
  Platform::SharedWrites::flush();  // a key that coalesces its writes would write the default later
  removeFile(file);
}

// The reminders of every task the store or "allTasks" holds: they would go on firing with the
// signed-out user's task titles.
}  // namespace

Platform::Async<void> UserDatabase::removeStoredTaskReminders() {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  std::set<std::string> ids;
  for (const auto& task : Platform::Shared(SharedKeys::allTasks).value()) ids.insert(task.id);
  std::exception_ptr failure;
  try {
    auto reading = db->fetchTasks();
    const auto stored = co_await std::move(reading);
    for (const auto& task : stored) ids.insert(task.id);
  } catch (...) {
    failure = std::current_exception();  // the cached ones still go
  }
  if (!ids.empty()) {
    Platform::Dependency<TaskReminderSchedulerKey>{}()->removePending(
        std::vector<std::string>(ids.begin(), ids.end()));
  }
  if (failure) std::rethrow_exception(failure);
}

void UserDatabase::publishBuiltInProjectsOnly() {
  Platform::IdentifiedArray<ZelCore::Project> builtIn;
  for (const std::string_view id : {"inbox", "completed", "deleted"}) {
    builtIn.append(ZelCore::Project::makeBaseProject(id));
  }
  Platform::Shared(SharedKeys::allProjects).set(std::move(builtIn));
}

Platform::Async<void> UserDatabase::deleteAllLocalData() const {
  const auto data = Platform::Dependency<DataManagerKey>{}();
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  bool complete = true;
  auto reminders = wipeStep(logger, "reminders", removeStoredTaskReminders());
  complete = co_await std::move(reminders) && complete;
  auto tasks = wipeStep(logger, "tasks", data.taskDB->deleteAllTasks());
  complete = co_await std::move(tasks) && complete;
  auto projects = wipeStep(logger, "projects", data.projectDB->deleteAllProjects());
  if (co_await std::move(projects)) {
    publishBuiltInProjectsOnly();
  } else {
    complete = false;
  }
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
  // What was changed here goes with the records: the next account starts with nothing unsent.
  db->editMarks().clear();
  // Several deletions above stay pending in the store's context: write them now, so the wipe
  // survives a quit straight after signing out.
  auto saving = wipeStep(logger, "save", db->save());
  complete = co_await std::move(saving) && complete;
  // Rebuilding the store file and emptying its log leaves the deleted records in neither.
  auto compacting = wipeStep(logger, "store compaction", db->compact());
  complete = co_await std::move(compacting) && complete;

  // The user's files outside the store. Store copies that recovery moved aside stay: they may be
  // the only copy of damaged data. The account's keyring items are the account teardown's, which
  // runs this wipe as its last step.
  const auto caches = Platform::AppPaths::cacheDirectory();
  complete = wipeNow(logger, "export", [&caches] { removeFolder(caches / "Export"); }) && complete;
  complete = wipeNow(logger, "assistant thread", [] { wipeFileKey(SharedKeys::aiChatThread); }) && complete;
  complete = wipeNow(logger, "assistant memory", [] { wipeFileKey(SharedKeys::aiStaticUserMemory); }) && complete;
  complete = wipeNow(logger, "person profiles", [] { wipeFileKey(SharedKeys::cachedPersonProfiles); }) && complete;
  complete = wipeNow(logger, "calendars", [] { wipeFileKey(SharedKeys::allCalendars); }) && complete;
  complete = wipeNow(logger, "calendar colours", [] { wipeFileKey(SharedKeys::googleCalendarColors); }) && complete;
  complete = wipeNow(logger, "event notifications",
                     [] { wipeFileKey(SharedKeys::defaultEventNotifications); }) && complete;
  // The image cache's folder (Platform::ImageCache::defaultFolder, not reached from here so this
  // layer stays free of Qt).
  complete = wipeNow(logger, "image cache", [&caches] { removeFolder(caches / "images"); }) && complete;
  complete = wipeNow(logger, "attachment copies", [&caches] { AttachmentLocalCopies::removeAll(caches); }) && complete;

  auto cache = Platform::Dependency<EventCacheManagerKey>{}()->deleteCache();
  co_await std::move(cache);
  Platform::Shared(SharedKeys::allEvents).set({});
  // The cache logs its own failure and does not report it: the file still being there tells.
  complete = wipeNow(logger, "event cache", [] {
               const auto file = SharedKeys::appGroupFileURL("allEvents.json");
               std::error_code error;
               if (std::filesystem::exists(file, error) || error) {
                 throw Platform::FileError(file, "the event cache could not be deleted");
               }
             }) && complete;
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
