#pragma once

#include <string>
#include <variant>

#include "app/Sources/Data/GoogleAccountManager/GoogleCalendarIncrementalSyncResult.hpp"

namespace Vorna {

// How one calendar of an account's event fetch went: `Success` carries what changed since the
// stored token (or, without one, every event of the window); `TokenExpired` tells that Google no
// longer took the stored token, which is gone, and carries the full sync that replaced it.
struct GoogleCalendarIncrementalSyncOutcome {
  struct Success {
    GoogleCalendarIncrementalSyncResult result;
    bool operator==(const Success&) const = default;
  };
  struct TokenExpired {
    std::string calendarId;
    std::string email;
    GoogleCalendarIncrementalSyncResult fullSyncResult;
    bool operator==(const TokenExpired&) const = default;
  };

  std::variant<Success, TokenExpired> value;

  // The events and token of either case.
  const GoogleCalendarIncrementalSyncResult& result() const {
    if (const auto* success = std::get_if<Success>(&value)) return success->result;
    return std::get<TokenExpired>(value).fullSyncResult;
  }
  bool operator==(const GoogleCalendarIncrementalSyncOutcome&) const = default;
};

}  // namespace Vorna
