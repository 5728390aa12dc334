#pragma once

namespace Vorna::FirestoreHelper {

// Whether cloud sync is switched on: the app setting "cloudSync", read afresh at every call.
bool isCloudSyncEnabled();

}  // namespace Vorna::FirestoreHelper
