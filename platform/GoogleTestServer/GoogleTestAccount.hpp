#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Platform {

// One Google account the fake service knows: who signs in, and what they grant when asked.
struct GoogleTestAccount {
  std::string email;
  // The stable account id of the ID token; empty gives one made from the e-mail.
  std::string sub;
  // The scopes this account grants at the consent screen: a sign-in asking for more gets only
  // these (in the order asked). None grants everything asked for.
  std::optional<std::vector<std::string>> grants;
  // A Workspace account: the directory answers it.
  bool domainAccount = false;
};

}  // namespace Platform
