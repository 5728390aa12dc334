/*
 * The base copies the text for what() before the member moves it away.
 */
#include "platform/Persistence/PersistenceError.hpp"

#include <utility>

namespace Platform {

PersistenceError::PersistenceError(Kind kind, std::string description)
    : std::runtime_error(description), kind_(kind), description_(std::move(description)) {}

}  // namespace Platform
