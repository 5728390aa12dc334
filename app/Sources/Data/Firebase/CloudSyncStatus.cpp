/*
 * Gathers the shared keys about sign-in and sync into one plain value and turns that value into
 * the line shown to the user. Reading and wording are separate, so summary() depends only on the
 * fields.
 */
#include "app/Sources/Data/Firebase/CloudSyncStatus.hpp"

#include "app/Sources/Data/Firebase/CloudSyncStatusKeys.hpp"
#include "app/Sources/Data/Firebase/UnsentCloudChangesKey.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "platform/Base/PluralFormat.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

CloudSyncStatus CloudSyncStatus::current() {
  // An absent authentication state counts as signed out, as does any state other than
  // authenticated.
  const auto auth = Platform::Shared(SharedKeys::authState).value();
  return {.signedIn = auth.has_value() && auth->authenticationState == AuthenticationState::authenticated,
          .syncOn = Platform::Shared(SharedKeys::cloudSync).value(),
          .offline = Platform::Shared(SharedKeys::cloudOffline).value(),
          .unsentChanges = Platform::Shared(SharedKeys::unsentCloudChanges).value(),
          .signInLost = Platform::Shared(SharedKeys::signInLost).value()};
}

std::string CloudSyncStatus::summary() const {
  // Being signed out is decided first, so the offline text never appears without a user.
  if (!signedIn) return signInLost ? std::string(signedOutSummary) : std::string();
  if (!syncOn || !offline) return {};
  // A count of 0 gives "Offline: no changes wait", 1 gives "Offline: 1 change waits".
  return Platform::localizedPlural(
      "{count, plural, =0 {Offline: no changes wait} one {Offline: # change waits} other {Offline: # changes wait}}",
      static_cast<std::int64_t>(unsentChanges));
}

}  // namespace Vorna
