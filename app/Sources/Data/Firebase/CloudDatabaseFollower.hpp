#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Platform::Cloud {
class Auth;
class Database;
struct AuthStateChange;
}  // namespace Platform::Cloud

namespace Vorna {

// Keeps the document database working for whoever the identity client has signed in: the user's
// store opens at each sign-in, and a sign-out closes it and removes its local data. It runs inside
// the identity client's state listener, where nothing may throw: a store that cannot be opened (a
// full disk, a file where its folder goes) is logged, published in "cloudSyncProblem" and tried
// again at retry(), its data and queue left as they are. Holds neither client alive.
class CloudDatabaseFollower {
 public:
  CloudDatabaseFollower(std::weak_ptr<Platform::Cloud::Database> database, std::weak_ptr<Platform::Cloud::Auth> auth);

  // The identity client's state listener.
  void follow(const Platform::Cloud::AuthStateChange& change) noexcept;
  // Opens the signed-in user's store again when the last try failed (at each activation of the
  // program); nothing otherwise.
  void retry() noexcept;

 private:
  void open(const std::string& uid);  // under the mutex

  std::weak_ptr<Platform::Cloud::Database> database_;
  std::weak_ptr<Platform::Cloud::Auth> auth_;
  std::mutex mutex_;
  std::optional<std::string> signedIn_;  // whose store is open
  std::optional<std::string> failed_;    // whose store could not be opened
};

}  // namespace Vorna
