#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// One Google Calendar call waiting for its turn in the request queue. Requests are the same request
// when their ids are.
struct GoogleCalendarRequest {
  Platform::UUID id;
  GoogleCalendarRequestPriority priority = GoogleCalendarRequestPriority::normal;
  int quotaUnits = 1;
  // The call itself; run once, when the queue admits it.
  std::function<Platform::Async<void>()> operation;
  Platform::Date createdAt;
  // Run with the reason instead of `operation` when the queue drops the request, so that whoever
  // waits for the call hears of it.
  std::function<void(std::string_view reason)> onRejected;

  bool operator==(const GoogleCalendarRequest& other) const { return id == other.id; }
};

}  // namespace Vorna

template <>
struct std::hash<Vorna::GoogleCalendarRequest> {
  std::size_t operator()(const Vorna::GoogleCalendarRequest& request) const noexcept {
    return std::hash<Platform::UUID>{}(request.id);
  }
};
