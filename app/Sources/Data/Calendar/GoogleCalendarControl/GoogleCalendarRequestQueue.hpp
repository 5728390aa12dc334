#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <source_location>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequest.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestQueueKey.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {

// Starts every Google Calendar call of the program, one at a time, most urgent first, and never more
// than 500 quota units' worth within any 60 seconds. Within one priority requests leave in arrival
// order, and a head that does not fit holds back the rest of its list; a lower priority's head that
// fits starts before a higher priority's head that does not. While nothing fits the queue looks
// again every second. A request whose quota units lie outside 1 to 500 is logged and dropped, its
// `onRejected` run; an operation's failure is logged and the next request starts. The window and
// the wait both read the `continuousClock` of the code that started the queue working: a system
// clock set back or forward moves neither.
class GoogleCalendarRequestQueue : public Platform::Actor,
                                   public std::enable_shared_from_this<GoogleCalendarRequestQueue> {
 public:
  static constexpr int minimumQuotaUnits = 1;
  static constexpr int maximumQuotaUnits = 500;
  // The units that may start within any window of `budgetWindowSeconds`.
  static constexpr int budgetUnits = 500;
  static constexpr double budgetWindowSeconds = 60;
  static constexpr std::chrono::seconds budgetPollInterval{1};

  struct Status {
    int waitingRequests = 0;  // the running request has left its list and is not counted
    bool isProcessing = false;
    bool operator==(const Status&) const = default;
  };

  static std::shared_ptr<GoogleCalendarRequestQueue> shared();

  // Queues the request and returns at once; processing starts when none runs. A submitter that
  // wants a result carries it out of the operation itself.
  [[nodiscard]] Platform::Async<void> enqueue(GoogleCalendarRequest request);
  [[nodiscard]] Platform::Async<Status> status();

 private:
  struct ExecutedRequest {
    Platform::UUID id;
    int quotaUnits = 0;
    Platform::Instant executedAt;
  };
  // What one pass of the loop found: nothing left (the loop ends), nothing within the budget (it
  // waits), or the request to start.
  struct Pass {
    bool finished = false;
    std::optional<GoogleCalendarRequest> request;
  };

  void admit(GoogleCalendarRequest request, std::source_location location);
  void startProcessingIfNeeded();
  bool hasPendingRequests() const;
  Pass nextPass();
  std::optional<GoogleCalendarRequest> nextRequestWithinBudget(Platform::Instant now);
  int usedQuotaUnits(Platform::Instant now) const;
  void pruneExecutedRequests(Platform::Instant now);
  std::deque<GoogleCalendarRequest>& pending(GoogleCalendarRequestPriority priority);
  static Platform::Async<void> processPendingRequests(std::weak_ptr<GoogleCalendarRequestQueue> weak);
  static Platform::Async<void> executeRequest(std::shared_ptr<GoogleCalendarRequestQueue> self,
                                              GoogleCalendarRequest request);
  // One error entry "<function>:<line> - <message>", the message private.
  void logError(std::string_view message, std::source_location location = std::source_location::current()) const;

  std::array<std::deque<GoogleCalendarRequest>, allGoogleCalendarRequestPriorities.size()> pendingRequests_;
  std::vector<ExecutedRequest> executedRequests_;
  bool isProcessing_ = false;
  // Kept so the loop is never an orphan; nothing cancels it or waits on it.
  Platform::TaskHandle<void> processingTask_;
  Platform::Logger logger_{"GoogleCalendarRequestQueue"};
};

}  // namespace Vorna
