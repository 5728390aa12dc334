#pragma once

#include "platform/Concurrency/AsyncFwd.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

class Waiter;

// An in-process notification: a name such as "ai.tool.willExecute" and a payload object
// ({"toolName": "...", "label": "...", "arguments": "a, b"}).
struct Signal {
  std::string name;
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
};

class SignalQueue;

// Delivers posted signals to the observers of their name. Observers added or removed while a
// signal is being delivered take effect from the next signal on.
class NotificationCenter {
 public:
  // The process's default centre.
  static NotificationCenter& defaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Ends an observation when destroyed or cancelled; after cancel() returns the handler is not
  // called again (unless it is running on another thread right now).
  class Observation {
   public:
    Observation() = default;
    Observation(Observation&&) noexcept = default;
    Observation& operator=(Observation&& other) noexcept;
    ~Observation();
    void cancel();

   private:
    friend class NotificationCenter;
    Observation(std::weak_ptr<struct NotificationCenterState> center, std::uint64_t id)
        : center_(std::move(center)), id_(id) {}
    std::weak_ptr<struct NotificationCenterState> center_;
    std::uint64_t id_ = 0;
  };

  // `handler` runs synchronously on the posting thread, in the order observers were added.
  [[nodiscard]] Observation observe(std::string name, std::function<void(const Signal&)> handler);
  // `handler` runs on `executor` (the main actor, say), in posting order when it is serial.
  [[nodiscard]] Observation observe(std::string name, Executor executor,
                                    std::function<void(const Signal&)> handler);
  // A queue that collects this name's signals from now on, for a task that awaits them in turn.
  [[nodiscard]] std::shared_ptr<SignalQueue> queue(std::string name);

  void post(Signal signal);
  void post(std::string name, nlohmann::ordered_json payload = nlohmann::ordered_json::object());

 private:
  std::shared_ptr<struct NotificationCenterState> state_;
};

// The signals of one name, buffered in order since the queue was made. It stops collecting when
// the last reference to it goes.
class SignalQueue {
 public:
  // The next signal, waiting for one when none is buffered; CancellationError when cancelled.
  [[nodiscard]] Async<Signal> next();
  std::size_t buffered() const;

 private:
  friend class NotificationCenter;
  void push(Signal signal);

  mutable std::mutex mutex_;
  std::deque<Signal> buffer_;
  std::shared_ptr<Waiter> waiter_;
  NotificationCenter::Observation observation_;
};

}  // namespace Platform
