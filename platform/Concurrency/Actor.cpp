#include "platform/Concurrency/Actor.hpp"

#include "platform/Concurrency/Asio.hpp"

namespace Platform {

Actor::Actor() : serial_(Executors::makeSerial()) {}

Actor::Actor(Executor serial) : serial_(unwrapExecutor(serial)) {}

bool Actor::isCurrent() const {
  if (const auto* strand = executorTarget<asio::strand<Executor>>(serial_)) return strand->running_in_this_thread();
  return serial_ == MainActor::executor() && MainActor::isCurrent();
}

}  // namespace Platform
