#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Cloud {
class Auth;
class Database;
struct AuthStateChange;
}  // namespace Platform::Cloud

namespace Vorna {

// Keeps the document database working for whoever the identity client has signed in: the user's
// store opens at each sign-in, and a sign-out closes it and removes its local data, also when it
// could not be opened. It runs inside the identity client's state listener, where nothing may
// throw: a store that cannot be opened (a full disk, a file where its folder goes) is logged,
// published in "cloudSyncProblem" and tried again at retry(), its data and queue left as they are
// until a sign-out. A store a sign-out could not remove is listed in `removals` and removed at the
// next start, and before that user's store opens again: its queue never reaches the cloud. Holds
// neither client alive.
class CloudDatabaseFollower {
 public:
  // `removals`: the file of the users whose stores are still to be removed (none: kept in memory).
  CloudDatabaseFollower(std::weak_ptr<Platform::Cloud::Database> database, std::weak_ptr<Platform::Cloud::Auth> auth,
                        std::filesystem::path removals = {});

  // The identity client's state listener.
  void follow(const Platform::Cloud::AuthStateChange& change) noexcept;
  // Opens the signed-in user's store again when the last try failed (at each activation of the
  // program); nothing otherwise.
  void retry() noexcept;

 private:
  void open(const std::string& uid);  // under the mutex
  // Removes the user's store and its copies moved aside; one that cannot be removed stays listed.
  // Whether it is gone. Under the mutex.
  bool remove(Platform::Cloud::Database& database, const std::string& uid);
  void list(const std::string& uid, bool listed);  // under the mutex

  std::weak_ptr<Platform::Cloud::Database> database_;
  std::weak_ptr<Platform::Cloud::Auth> auth_;
  std::mutex mutex_;
  std::optional<std::string> signedIn_;  // whose store is open
  std::optional<std::string> failed_;    // whose store could not be opened
  std::filesystem::path removalsFile_;
  std::vector<std::string> removals_;    // whose stores are still to be removed
};

}  // namespace Vorna
