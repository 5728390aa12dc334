#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Platform::Cloud {

// The signed-in account as the identity service describes it.
struct User {
  std::string uid;
  std::optional<std::string> email;
  std::optional<Date> creationDate;
  std::optional<Date> lastSignInDate;
  std::vector<std::string> providerIDs;  // "password", …

  bool operator==(const User&) const = default;

  // The first user of an account lookup's reply ("users[0]": "localId", "email",
  // "providerUserInfo[].providerId", "createdAt" and "lastLoginAt" in milliseconds as strings).
  // A reply without a user or a uid throws AuthError{internalError}; unreadable dates are left out.
  static User fromLookupReply(std::string_view body);
};

}  // namespace Platform::Cloud
