#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestQueue.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

#include "platform/Base/Format.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

constexpr auto windowLength = std::chrono::duration_cast<Platform::Duration>(
    std::chrono::duration<double>(GoogleCalendarRequestQueue::budgetWindowSeconds));

Platform::Instant now() { return Platform::Dependency<Platform::ContinuousClockKey>{}()->now(); }

}  // namespace

std::shared_ptr<GoogleCalendarRequestQueue> GoogleCalendarRequestQueue::shared() {
  static const auto queue = std::make_shared<GoogleCalendarRequestQueue>();
  return queue;
}

Platform::Async<void> GoogleCalendarRequestQueue::enqueue(GoogleCalendarRequest request) {
  return onActor([self = shared_from_this(), request = std::move(request)]() mutable {
    if (request.quotaUnits < minimumQuotaUnits || request.quotaUnits > maximumQuotaUnits) {
      const std::string reason =
          fmt::format("Invalid quota units for request {}: {}", request.id.uuidString(), request.quotaUnits);
      self->logError(reason);
      // Nobody else would ever answer the submitter.
      if (request.onRejected) request.onRejected(reason);
      return;
    }
    self->pending(request.priority).push_back(std::move(request));
    self->startProcessingIfNeeded();
  });
}

Platform::Async<GoogleCalendarRequestQueue::Status> GoogleCalendarRequestQueue::status() {
  return onActor([self = shared_from_this()] {
    Status counted;
    for (const auto& list : self->pendingRequests_) counted.waitingRequests += static_cast<int>(list.size());
    counted.isProcessing = self->isProcessing_;
    return counted;
  });
}

std::deque<GoogleCalendarRequest>& GoogleCalendarRequestQueue::pending(GoogleCalendarRequestPriority priority) {
  return pendingRequests_[static_cast<std::size_t>(rawValue(priority))];
}

bool GoogleCalendarRequestQueue::hasPendingRequests() const {
  return std::ranges::any_of(pendingRequests_, [](const auto& list) { return !list.empty(); });
}

void GoogleCalendarRequestQueue::startProcessingIfNeeded() {
  if (isProcessing_ || !hasPendingRequests()) return;
  isProcessing_ = true;
  processingTask_ = Platform::spawn(processPendingRequests(weak_from_this()));
}

// One turn on the actor: from the emptiness check to taking the request (and counting its units)
// nothing suspends, so a request enqueued meanwhile is either seen here or starts a new loop.
GoogleCalendarRequestQueue::Pass GoogleCalendarRequestQueue::nextPass() {
  if (!hasPendingRequests()) {
    isProcessing_ = false;
    return Pass{.finished = true, .request = std::nullopt};
  }
  const Platform::Instant moment = now();
  pruneExecutedRequests(moment);
  auto request = nextRequestWithinBudget(moment);
  if (request) {
    // Counted from the start, whatever the outcome, for the whole window.
    executedRequests_.push_back(ExecutedRequest{request->id, request->quotaUnits, moment});
  }
  return Pass{.finished = false, .request = std::move(request)};
}

std::optional<GoogleCalendarRequest> GoogleCalendarRequestQueue::nextRequestWithinBudget(Platform::Instant moment) {
  const int left = budgetUnits - usedQuotaUnits(moment);
  for (const auto priority : allGoogleCalendarRequestPriorities) {
    auto& list = pending(priority);
    // Only the head is a candidate: one that does not fit holds back the rest of its list.
    if (list.empty() || list.front().quotaUnits > left) continue;
    GoogleCalendarRequest request = std::move(list.front());
    list.pop_front();
    return request;
  }
  return std::nullopt;
}

int GoogleCalendarRequestQueue::usedQuotaUnits(Platform::Instant moment) const {
  const Platform::Instant windowStart = moment - windowLength;
  int used = 0;
  for (const auto& executed : executedRequests_) {
    if (executed.executedAt >= windowStart) used += executed.quotaUnits;
  }
  return used;
}

void GoogleCalendarRequestQueue::pruneExecutedRequests(Platform::Instant moment) {
  const Platform::Instant windowStart = moment - windowLength;
  std::erase_if(executedRequests_, [windowStart](const ExecutedRequest& executed) {
    return executed.executedAt < windowStart;
  });
}

Platform::Async<void> GoogleCalendarRequestQueue::processPendingRequests(std::weak_ptr<GoogleCalendarRequestQueue> weak) {
  const auto self = weak.lock();
  if (!self) co_return;
  // The step is a named closure: g++ 12 destroys a closure temporary inside a co_await expression
  // twice, which released `self` once too often and freed the queue while it was still in use.
  const auto step = [self] { return self->nextPass(); };
  while (true) {
    auto choosing = self->onActor(step);
    auto pass = co_await std::move(choosing);
    if (pass.finished) co_return;
    if (pass.request) {
      auto executing = executeRequest(self, std::move(*pass.request));
      co_await std::move(executing);
      continue;
    }
    bool cancelled = false;
    try {
      auto waiting = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(budgetPollInterval);
      co_await std::move(waiting);
    } catch (...) {
      if (!Platform::isCancellation(std::current_exception())) throw;
      cancelled = true;
    }
    // Nothing cancels the loop while the program runs; should its task be cancelled all the same
    // (at the program's end), every later sleep would end at once, so the loop ends rather than spin.
    if (cancelled) co_return;
  }
}

Platform::Async<void> GoogleCalendarRequestQueue::executeRequest(std::shared_ptr<GoogleCalendarRequestQueue> self,
                                                                 GoogleCalendarRequest request) {
  if (!request.operation) co_return;
  // Off the actor, at the request's own urgency; the queue waits for it before choosing the next.
  const auto running = Platform::spawn(request.operation, taskPriority(request.priority));
  try {
    auto finishing = running.value();
    co_await std::move(finishing);
  } catch (const std::exception& error) {
    self->logError(fmt::format("Failed to execute request {}: {}", request.id.uuidString(), error.what()));
  } catch (...) {
    self->logError(fmt::format("Failed to execute request {}: unknown error", request.id.uuidString()));
  }
}

void GoogleCalendarRequestQueue::logError(std::string_view message, std::source_location location) const {
  logger_.error("{}:{} - {}", Platform::pub(location.function_name()), Platform::pub(static_cast<long>(location.line())),
                Platform::priv(message));
}

GoogleCalendarRequestQueueKey::Value GoogleCalendarRequestQueueKey::liveValue() {
  return GoogleCalendarRequestQueue::shared();
}
GoogleCalendarRequestQueueKey::Value GoogleCalendarRequestQueueKey::testValue() {
  return std::make_shared<GoogleCalendarRequestQueue>();
}

}  // namespace Vorna
