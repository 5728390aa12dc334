#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestQueue.hpp"

#include <exception>
#include <string>

#include "platform/Base/Format.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

std::shared_ptr<GoogleCalendarRequestQueue> GoogleCalendarRequestQueue::shared() {
  static const auto queue = std::make_shared<GoogleCalendarRequestQueue>();
  return queue;
}

Platform::Async<void> GoogleCalendarRequestQueue::enqueue(GoogleCalendarRequest request) {
  return onActor([self = shared_from_this(), request = std::move(request)]() mutable { self->admit(std::move(request)); });
}

void GoogleCalendarRequestQueue::admit(GoogleCalendarRequest request) {
  if (request.quotaUnits < minimumQuotaUnits || request.quotaUnits > maximumQuotaUnits) {
    logger_.error("Invalid quota units for request {}: {}", Platform::pub(request.id.uuidString()),
                  Platform::pub(request.quotaUnits));
    if (request.onRejected) {
      request.onRejected(fmt::format("Invalid quota units for request {}: {}", request.id.uuidString(), request.quotaUnits));
    }
    return;
  }
  waiting_.push_back(std::move(request));
  if (processing_) return;
  processing_ = true;
  (void)Platform::spawn(executor(), process(shared_from_this()));
}

std::optional<GoogleCalendarRequest> GoogleCalendarRequestQueue::takeNext() {
  if (waiting_.empty()) {
    processing_ = false;
    return std::nullopt;
  }
  GoogleCalendarRequest next = std::move(waiting_.front());
  waiting_.pop_front();
  return next;
}

Platform::Async<void> GoogleCalendarRequestQueue::process(std::shared_ptr<GoogleCalendarRequestQueue> self) {
  // The step is a named closure: g++ 12 destroys a closure temporary inside a co_await expression
  // twice, which released `self` once too often and freed the queue while it was still in use.
  const auto takeNext = [self] { return self->takeNext(); };
  while (true) {
    auto next = co_await self->onActor(takeNext);
    if (!next) co_return;
    try {
      if (next->operation) co_await next->operation();
    } catch (const std::exception& error) {
      self->logger_.error("Google Calendar request {} failed: {}", Platform::pub(next->id.uuidString()),
                          Platform::priv(std::string(error.what())));
    }
  }
}

}  // namespace Vorna
