#pragma once

#include <optional>
#include <string_view>

#include "platform/Base/JsonFwd.hpp"

namespace ZelCore {

// What the user may do with a calendar; the texts are the calendar API's access roles.
enum class AccessRole { owner, writer, reader, freeBusyReader };

inline constexpr AccessRole allAccessRoles[] = {AccessRole::owner, AccessRole::writer,
                                                AccessRole::reader, AccessRole::freeBusyReader};

// "owner", "writer", "reader", "freeBusyReader"; exact.
std::string_view rawValue(AccessRole role);
std::optional<AccessRole> accessRoleFromRawValue(std::string_view text);

Platform::Json toJson(AccessRole role);
// Any other text fails, naming `key`.
AccessRole decodeAccessRole(const Platform::Json& json, std::string_view key = {});

}  // namespace ZelCore
