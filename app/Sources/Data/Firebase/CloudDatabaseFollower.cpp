#include "app/Sources/Data/Firebase/CloudDatabaseFollower.hpp"

#include <exception>
#include <utility>

#include "app/Sources/Data/Firebase/CloudSyncProblemKey.hpp"
#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/AuthStateChange.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

const Platform::Logger& logger() {
  static const Platform::Logger instance("cloud");
  return instance;
}

void publishProblem(std::string problem) {
  Platform::Shared(SharedKeys::cloudSyncProblem).withLock([&](std::string& value) { value = std::move(problem); });
}

}  // namespace

CloudDatabaseFollower::CloudDatabaseFollower(std::weak_ptr<Platform::Cloud::Database> database,
                                             std::weak_ptr<Platform::Cloud::Auth> auth)
    : database_(std::move(database)), auth_(std::move(auth)) {}

void CloudDatabaseFollower::open(const std::string& uid) {
  const auto db = database_.lock();
  const auto identity = auth_.lock();
  if (!db || !identity) return;
  try {
    db->signIn(Platform::Cloud::Database::userOf(identity, uid));
  } catch (const std::exception& error) {
    signedIn_.reset();
    failed_ = uid;
    // The words name the data folder: private, as every path is.
    logger().error("The cloud database cannot work for the signed-in user: {}", Platform::priv(std::string(error.what())));
    publishProblem(std::string("Cloud sync is unavailable. ") + error.what());
    return;
  }
  signedIn_ = uid;
  if (std::exchange(failed_, std::nullopt)) publishProblem({});
}

void CloudDatabaseFollower::follow(const Platform::Cloud::AuthStateChange& change) noexcept {
  const std::lock_guard lock(mutex_);
  if (change.user) {
    if (signedIn_ != change.user->uid) open(change.user->uid);
    return;
  }
  failed_.reset();
  const auto db = database_.lock();
  if (!db) return;
  try {
    db->signOut();
    using Reason = Platform::Cloud::AuthStateChange::Reason;
    if (signedIn_ && change.reason == Reason::signedOut) db->deleteLocalData(*signedIn_);
  } catch (const std::exception& error) {
    logger().error("The cloud database's local data could not be removed: {}", Platform::pub(std::string(error.what())));
  }
  signedIn_.reset();
  publishProblem({});
}

void CloudDatabaseFollower::retry() noexcept {
  const std::lock_guard lock(mutex_);
  if (const auto uid = failed_) open(*uid);
}

}  // namespace Vorna
