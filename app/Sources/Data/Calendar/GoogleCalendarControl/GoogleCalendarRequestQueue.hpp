#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequest.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

// Runs the Google Calendar calls of every account one at a time, in the order they arrive. A
// request whose quota units lie outside 1 to 500 is dropped (logged, its `onRejected` run); an
// operation's failure is logged and the next request runs.
class GoogleCalendarRequestQueue : public Platform::Actor,
                                   public std::enable_shared_from_this<GoogleCalendarRequestQueue> {
 public:
  static constexpr int minimumQuotaUnits = 1;
  static constexpr int maximumQuotaUnits = 500;

  static std::shared_ptr<GoogleCalendarRequestQueue> shared();

  // Queues the request and returns; processing starts when nothing runs.
  [[nodiscard]] Platform::Async<void> enqueue(GoogleCalendarRequest request);

 private:
  void admit(GoogleCalendarRequest request);
  std::optional<GoogleCalendarRequest> takeNext();
  static Platform::Async<void> process(std::shared_ptr<GoogleCalendarRequestQueue> self);

  std::deque<GoogleCalendarRequest> waiting_;
  bool processing_ = false;
  Platform::Logger logger_{"GoogleCalendarRequestQueue"};
};

// The process's one queue; a fresh one in tests.
struct GoogleCalendarRequestQueueKey {
  using Value = std::shared_ptr<GoogleCalendarRequestQueue>;
  static constexpr std::string_view name = "googleCalendarRequestQueue";
  static Value liveValue() { return GoogleCalendarRequestQueue::shared(); }
  static Value testValue() { return std::make_shared<GoogleCalendarRequestQueue>(); }
};

}  // namespace Vorna
