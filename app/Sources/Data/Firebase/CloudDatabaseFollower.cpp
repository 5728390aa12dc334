/*
 * Ties the lifetime of a user's local cloud store to the sign-in state. A state change enters
 * through follow(), which opens the store of a new user or closes the current one, while retry()
 * repeats an opening that failed. The outcome sits in signedIn_ and failed_: a successful opening
 * sets the first and empties the second, a failed one does the reverse. Removals that fail go
 * through list() into a small file, so the constructor of a later run can finish them. The mutex
 * covers these fields, and the private methods rely on their caller holding it.
 */
#include "app/Sources/Data/Firebase/CloudDatabaseFollower.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/Sources/Data/Firebase/CloudSyncProblemKey.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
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

// The file: a JSON list of user ids. One that cannot be read lists nobody.
CloudDatabaseFollower::CloudDatabaseFollower(std::weak_ptr<Platform::Cloud::Database> database,
                                             std::weak_ptr<Platform::Cloud::Auth> auth, std::filesystem::path removals)
    : database_(std::move(database)), auth_(std::move(auth)), removalsFile_(std::move(removals)) {
  // Without a file there is nothing left over from an earlier run, and list() keeps later entries
  // in memory.
  if (removalsFile_.empty()) return;
  try {
    if (const auto text = Platform::readFileIfExists(removalsFile_)) {
      removals_ = Platform::parseJson(*text).get<std::vector<std::string>>();
    }
  } catch (const std::exception& error) {
    logger().error("The list of cloud stores to remove could not be read: {}", Platform::priv(std::string(error.what())));
  }
  // The start: no store is open yet.
  const std::lock_guard lock(mutex_);
  if (const auto db = database_.lock()) {
    // The loop walks a copy because remove() takes each uid it deletes out of removals_, which
    // would invalidate the iteration.
    for (const auto& uid : std::vector(removals_)) remove(*db, uid);
  }
}

// Keeps the list in step with the disk: a failed deletion adds the uid, a successful one takes it
// off. The result matters to open(), which must not go on with a store that is still there; the
// other callers can ignore it because the list already remembers the failure.
bool CloudDatabaseFollower::remove(Platform::Cloud::Database& database, const std::string& uid) {
  try {
    database.deleteLocalData(uid);
  } catch (const std::exception& error) {
    logger().error("The cloud database's local data could not be removed: {}", Platform::priv(std::string(error.what())));
    list(uid, true);
    return false;
  }
  list(uid, false);
  return true;
}

void CloudDatabaseFollower::list(const std::string& uid, bool listed) {
  const bool was = std::ranges::find(removals_, uid) != removals_.end();
  // No change means no write, so an ordinary sign-out whose removal succeeds does not touch the
  // file.
  if (was == listed) return;
  if (listed) removals_.push_back(uid);
  else std::erase(removals_, uid);
  if (removalsFile_.empty()) return;
  try {
    // An empty list is stored as no file at all. With ["a","b"] listed, taking off "a" writes
    // ["b"], and taking off "b" then deletes the file.
    if (removals_.empty()) {
      std::filesystem::remove(removalsFile_);
    } else {
      Platform::writeFileAtomically(removalsFile_, Platform::Json(removals_).dump() + "\n");
    }
  } catch (const std::exception& error) {
    logger().error("The list of cloud stores to remove could not be written: {}", Platform::priv(std::string(error.what())));
  }
}

void CloudDatabaseFollower::open(const std::string& uid) {
  const auto db = database_.lock();
  const auto identity = auth_.lock();
  if (!db || !identity) return;
  // The store a sign-out could not remove goes first: its queue holds the writes of a session the
  // user ended, which must not reach the cloud now.
  if (std::ranges::find(removals_, uid) != removals_.end() && !remove(*db, uid)) {
    // With signedIn_ empty and failed_ set, both retry() and another state change for the same
    // user lead back into open().
    signedIn_.reset();
    failed_ = uid;
    publishProblem("Cloud sync is unavailable. The local data of an earlier sign-in could not be removed.");
    return;
  }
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
  // The exchange clears failed_ and tells whether there was a failure to take back. An opening
  // without an earlier failure leaves the shared problem text alone, as it may hold a refused
  // change.
  if (std::exchange(failed_, std::nullopt)) publishProblem({});
}

void CloudDatabaseFollower::follow(const Platform::Cloud::AuthStateChange& change) noexcept {
  const std::lock_guard lock(mutex_);
  if (change.user) {
    // A repeated change for the user whose store is open does nothing. An empty signedIn_ differs
    // from any uid, so a failed opening is tried again here.
    if (signedIn_ != change.user->uid) open(change.user->uid);
    return;
  }
  // Whose store this was, whether or not it could be opened.
  const auto owner = signedIn_ ? signedIn_ : failed_;
  failed_.reset();
  signedIn_.reset();
  const auto db = database_.lock();
  if (!db) return;
  try {
    // The store is closed before its data is deleted below; an error in closing is logged and does
    // not stop the removal.
    db->signOut();
  } catch (const std::exception& error) {
    logger().error("The cloud database could not be signed out: {}", Platform::priv(std::string(error.what())));
  }
  using Reason = Platform::Cloud::AuthStateChange::Reason;
  // Other reasons for losing the user leave the local data and its queue on disk.
  if (owner && change.reason == Reason::signedOut) remove(*db, *owner);
  publishProblem({});
}

void CloudDatabaseFollower::retry() noexcept {
  const std::lock_guard lock(mutex_);
  // A copy, because open() takes the uid by reference and itself assigns and clears failed_.
  if (const auto uid = failed_) open(*uid);
}

}  // namespace Vorna
