#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Vorna {

// What the cloud sync is doing now, as the sidebar and the Data and Sync page say it: a sync that
// cannot reach the cloud, with the changes waiting for it, or a sign-in the keyring no longer
// holds. A pure value; `current()` reads the shared keys.
struct CloudSyncStatus {
  bool signedIn = false;
  bool syncOn = false;            // "cloudSync"
  bool offline = false;           // "cloudOffline"
  std::uint64_t unsentChanges = 0;  // "unsentCloudChanges"
  bool signInLost = false;        // "signInLost"

  static CloudSyncStatus current();

  // "Offline: 3 changes wait" while the signed-in user's sync is on and the cloud cannot be
  // reached; `signedOutSummary` while nobody is signed in after the kept sign-in was lost; empty
  // otherwise.
  std::string summary() const;
  bool showsProblem() const { return !summary().empty(); }

  static constexpr std::string_view signedOutSummary = "Signed out: sign in again to sync";

  bool operator==(const CloudSyncStatus&) const = default;
};

}  // namespace Vorna
