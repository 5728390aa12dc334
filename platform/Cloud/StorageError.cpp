/*
 * Hands the message to std::runtime_error and keeps the kind and status beside it.
 */
#include "platform/Cloud/StorageError.hpp"

#include <utility>

namespace Platform::Cloud {

StorageError::StorageError(Kind kind, std::string message, int status)
    : std::runtime_error(std::move(message)), kind_(kind), status_(status) {}

}  // namespace Platform::Cloud
