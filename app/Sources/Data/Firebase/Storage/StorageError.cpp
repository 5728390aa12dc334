/*
 * Builds the error for absent file storage: a general configuration problem is reported first, and
 * the empty bucket setting only when there is none.
 */
#include "app/Sources/Data/Firebase/Storage/StorageError.hpp"

#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"

namespace Vorna {

StorageError StorageError::unavailable() {
  auto problem = GoogleServiceInfo::current().configurationProblem();
  if (problem.empty()) {
    problem = "Cloud file storage is not set up: \"cloud.storageBucket\" is empty. Set it in Settings → Data and "
              "Sync → Cloud Service.";
  }
  return StorageError(Code::unavailable, problem);
}

}  // namespace Vorna
