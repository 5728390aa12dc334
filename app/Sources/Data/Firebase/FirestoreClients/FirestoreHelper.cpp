/*
 * Looks the cloud sync setting up through a temporary Shared made for each call, so nothing is
 * cached here.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreHelper.hpp"

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::FirestoreHelper {

bool isCloudSyncEnabled() { return Platform::Shared{SharedKeys::cloudSync}.value(); }

}  // namespace Vorna::FirestoreHelper
