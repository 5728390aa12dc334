/*
 * Writes a version as dotted decimal numbers, such as 1.2.3.
 */
#include "platform/Persistence/SchemaVersion.hpp"

#include <fmt/format.h>

namespace Platform {

std::string SchemaVersion::text() const { return fmt::format("{}.{}.{}", major, minor, patch); }

}  // namespace Platform
