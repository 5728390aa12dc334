#include "platform/Concurrency/Actor.hpp"

#include "platform/Concurrency/Asio.hpp"

#include <future>
#include <memory>

namespace Platform {

Actor::Actor() : serial_(Executors::makeSerial()) {}

Actor::Actor(Executor serial) : serial_(unwrapExecutor(serial)) {}

bool Actor::isCurrent() const {
  if (const auto* strand = executorTarget<asio::strand<Executor>>(serial_)) return strand->running_in_this_thread();
  return serial_ == MainActor::executor() && MainActor::isCurrent();
}

bool Actor::drain(std::chrono::milliseconds timeout) const {
  if (isCurrent()) return false;  // what is queued would wait for this call
  auto reached = std::make_shared<std::promise<void>>();
  auto future = reached->get_future();
  // A strand runs its handlers in the order they were queued: this one runs after all of them.
  asio::post(serial_, [reached] { reached->set_value(); });
  return future.wait_for(timeout) == std::future_status::ready;
}

}  // namespace Platform
