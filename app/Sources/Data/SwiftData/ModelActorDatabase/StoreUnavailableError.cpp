/*
 * Builds the message of the startup failure: the given reason, then a fixed reassurance.
 */
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreUnavailableError.hpp"

namespace Vorna {

StoreUnavailableError::StoreUnavailableError(const std::string& reason)
    : std::runtime_error(reason + " Your data was left as it is; Vorna cannot start until the store can be opened.") {}

}  // namespace Vorna
