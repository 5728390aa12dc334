#pragma once

#include <string>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

struct CloudPlatform;

// Whether a typed recovery code is the one the user's cloud records are sealed with: it must open
// one encrypted field of the first encrypted document of tasks, projects, areas, sections and
// tags, in that order, read through the database whatever the sync setting says. With no
// encrypted document (or no database) any code is accepted. A code that does not open the field
// gives false; a read that fails throws its error.
struct RecoveryCodeCheck {
  [[nodiscard]] static Platform::Async<bool> opensUserData(const CloudPlatform& cloud, std::string userID,
                                                          std::string code);

  RecoveryCodeCheck() = delete;
};

}  // namespace Vorna
