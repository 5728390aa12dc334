#pragma once

#include "platform/Log/LoggerFwd.hpp"

namespace Platform {

// The sign-in's log category. Its lines name what happened, never a token, code, verifier, state
// or secret.
inline const Logger& oauthLogger() {
  static const Logger logger("OAuth");
  return logger;
}

}  // namespace Platform
