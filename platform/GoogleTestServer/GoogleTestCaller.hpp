#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Who a request to the fake Google service comes from, as its bearer token says: the sign-in part
// of the fake resolves the token, the Calendar and People parts answer for that account.
struct GoogleTestCaller {
  std::string email;                // the account's address as seeded
  std::vector<std::string> scopes;  // what the token was granted
  bool domainAccount = false;       // a Workspace account: the directory answers it

  bool hasScope(std::string_view scope) const {
    return std::ranges::find(scopes, scope) != scopes.end();
  }
};

}  // namespace Platform
