#pragma once

#include <string>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

struct CloudPlatform;

// Whether a typed recovery code is the one the user's cloud records are sealed with: it must open
// one encrypted field of the first encrypted document of tasks, projects, areas, sections and
// tags, in that order, read from the server whatever the sync setting says. When the server
// answers that there is no encrypted document (or there is no database) any code is accepted. A
// code that does not open the field gives false; a read the server does not answer throws its
// error (the cache is never asked).
struct RecoveryCodeCheck {
  [[nodiscard]] static Platform::Async<bool> opensUserData(const CloudPlatform& cloud, std::string userID,
                                                          std::string code);

  RecoveryCodeCheck() = delete;
};

}  // namespace Vorna
