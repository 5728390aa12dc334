/*
 * Keeps a table of handlers by signal name and delivers a posted signal to those registered at
 * that moment, either inline on the posting thread or through the executor given at registration.
 * One mutex guards the table; post() copies the matching entries under it and calls handlers after
 * releasing it, so a handler may itself observe, cancel or post. Observations refer back to the
 * table weakly. A SignalQueue is fed by an ordinary inline observation, and its push() wakes the
 * task waiting in next().
 */
#include "platform/Concurrency/NotificationCenter.hpp"

#include "platform/Base/NeverDestroyed.hpp"
#include "platform/Concurrency/Asio.hpp"

#include <atomic>
#include <map>
#include <optional>

namespace Platform {

struct NotificationCenterState {
  struct Entry {
    std::uint64_t id;
    std::function<void(const Signal&)> handler;
    std::optional<Executor> executor;
    TaskContext::Ptr context;
    // Shared between the table's entry and the copies post() makes of it, so clearing it in
    // remove() also stops deliveries already copied or queued on an executor.
    std::shared_ptr<std::atomic<bool>> active;
  };
  std::mutex mutex;
  // Starts at 1 because an Observation uses id 0 for holding nothing.
  std::uint64_t nextID = 1;
  std::map<std::string, std::vector<Entry>, std::less<>> entries;

  void remove(std::uint64_t id) {
    std::lock_guard lock(mutex);
    for (auto& [name, list] : entries) {
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
          it->active->store(false, std::memory_order_release);
          list.erase(it);
          return;
        }
      }
    }
  }
};

// The process's default centre, like the platform's. Never destroyed: any thread may post to it
// until the process ends (a store's change signal from the pool, a client's from its own thread),
// and at exit its destruction raced those posts.
NotificationCenter& NotificationCenter::defaultCenter() {
  static NeverDestroyed<NotificationCenter> center;
  return center.get();
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<NotificationCenterState>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Observation& NotificationCenter::Observation::operator=(Observation&& other) noexcept {
  if (this != &other) {
    cancel();
    center_ = std::move(other.center_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

NotificationCenter::Observation::~Observation() { cancel(); }

void NotificationCenter::Observation::cancel() {
  if (id_ == 0) return;
  // The lock fails once the centre is gone, and also after the defaulted move constructor, which
  // leaves the source its id but empties its weak pointer.
  if (auto center = center_.lock()) center->remove(id_);
  id_ = 0;
  center_.reset();
}

NotificationCenter::Observation NotificationCenter::observe(std::string name,
                                                            std::function<void(const Signal&)> handler) {
  std::lock_guard lock(state_->mutex);
  const auto id = state_->nextID++;
  state_->entries[std::move(name)].push_back(
      {id, std::move(handler), std::nullopt, nullptr, std::make_shared<std::atomic<bool>>(true)});
  return Observation(state_, id);
}

NotificationCenter::Observation NotificationCenter::observe(std::string name, Executor executor,
                                                            std::function<void(const Signal&)> handler) {
  std::lock_guard lock(state_->mutex);
  const auto id = state_->nextID++;
  // The registering task's context is stored, so the handler runs with the observer's dependency
  // values, not the poster's.
  state_->entries[std::move(name)].push_back({id, std::move(handler), unwrapExecutor(executor),
                                              TaskContext::current(),
                                              std::make_shared<std::atomic<bool>>(true)});
  return Observation(state_, id);
}

std::shared_ptr<SignalQueue> NotificationCenter::queue(std::string name) {
  auto queue = std::make_shared<SignalQueue>();
  // The capture is weak because the queue owns the observation: a strong one in the table would
  // keep the queue alive, and the observation would never end.
  queue->observation_ = observe(std::move(name), [weak = std::weak_ptr<SignalQueue>(queue)](const Signal& signal) {
    if (auto q = weak.lock()) q->push(signal);
  });
  return queue;
}

void NotificationCenter::post(Signal signal) {
  std::vector<NotificationCenterState::Entry> targets;
  {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->entries.find(signal.name);
    if (found == state_->entries.end()) return;
    targets = found->second;
  }
  auto shared = std::make_shared<const Signal>(std::move(signal));
  for (auto& entry : targets) {
    if (!entry.executor) {
      if (entry.active->load(std::memory_order_acquire)) entry.handler(*shared);
      continue;
    }
    asio::post(TaskExecutor{*entry.executor, entry.context},
               [handler = std::move(entry.handler), active = entry.active, shared] {
                 if (active->load(std::memory_order_acquire)) handler(*shared);
               });
  }
}

void NotificationCenter::post(std::string name, nlohmann::ordered_json payload) {
  post(Signal{std::move(name), std::move(payload)});
}

void SignalQueue::push(Signal signal) {
  std::shared_ptr<Waiter> waiter;
  {
    std::lock_guard lock(mutex_);
    buffer_.push_back(std::move(signal));
    // Emptying the slot under the lock means one push wakes a given waiter; the signal itself
    // stays in the buffer for next() to fetch.
    waiter = std::move(waiter_);
  }
  if (waiter) waiter->wake();
}

std::size_t SignalQueue::buffered() const {
  std::lock_guard lock(mutex_);
  return buffer_.size();
}

Async<Signal> SignalQueue::next() {
  for (;;) {
    std::shared_ptr<Waiter> waiter;
    std::optional<Signal> ready;
    {
      std::lock_guard lock(mutex_);
      if (!buffer_.empty()) {
        ready = std::move(buffer_.front());
        buffer_.pop_front();
      } else {
        // Registered under the same lock as the empty check: a push either comes before it and is
        // found in the buffer, or comes after it and finds this waiter.
        waiter = std::make_shared<Waiter>();
        waiter_ = waiter;
      }
    }
    if (ready) co_return std::move(*ready);
    auto waiting = waiter->wait();
    const bool woken = co_await std::move(waiting);
    if (!woken) throw CancellationError{};
  }
}

}  // namespace Platform
