#pragma once

#include <string>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Platform {

// One account of the fake identity service.
struct CloudTestUser {
  std::string uid;
  std::string email;
  std::string password;
  std::vector<std::string> providers{"password"};
  Date created;
  Date lastLogin;
  bool disabled = false;

  bool operator==(const CloudTestUser&) const = default;
};

}  // namespace Platform
