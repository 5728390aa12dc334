#include "platform/Concurrency/Waiter.hpp"

#include "platform/Concurrency/Asio.hpp"

#include <asio/async_result.hpp>

#include <vector>

namespace Platform {

namespace {

struct Registry {
  std::mutex mutex;
  int installed = 0;
  std::vector<std::weak_ptr<Waiter>> parked;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

namespace WaiterRegistry {

void waiterParked(const std::shared_ptr<Waiter>& waiter) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.installed == 0) return;
  std::erase_if(r.parked, [](const std::weak_ptr<Waiter>& w) { return w.expired(); });
  r.parked.push_back(waiter);
}

// Used by TestMainLoop (declared there privately).
void install() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  ++r.installed;
}

void uninstall() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (--r.installed == 0) r.parked.clear();
}

std::vector<std::shared_ptr<Waiter>> takeParked() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::shared_ptr<Waiter>> result;
  for (const auto& weak : r.parked) {
    if (auto waiter = weak.lock()) result.push_back(std::move(waiter));
  }
  r.parked.clear();
  return result;
}

}  // namespace WaiterRegistry

struct Waiter::Impl {
  // The asio initiation: runs on the waiting coroutine's thread while it suspends.
  struct Initiate {
    std::shared_ptr<Waiter> self;

    template <class Handler>
    void operator()(Handler handler) const {
      auto executor = asio::get_associated_executor(handler);
      auto slot = asio::get_associated_cancellation_slot(handler);
      if (slot.is_connected()) {
        slot.assign([weak = std::weak_ptr<Waiter>(self)](asio::cancellation_type) {
          if (auto waiter = weak.lock()) waiter->cancelNow();
        });
      }
      // std::function needs a copyable target; the handler itself is move-only.
      auto shared = std::make_shared<Handler>(std::move(handler));
      self->park([shared, executor, slot](bool woken) {
        // Resume through the coroutine's own executor (its strand, with its task context); the
        // slot is cleared there too, where its cancellation is emitted.
        asio::post(executor, [shared, slot, woken]() mutable {
          if (slot.is_connected()) slot.clear();
          std::move (*shared)(woken);
        });
      });
      WaiterRegistry::waiterParked(self);
    }
  };
};

bool Waiter::wake() {
  std::function<void(bool)> resume;
  {
    std::lock_guard lock(mutex_);
    switch (state_) {
      case State::idle:
        state_ = State::woken;
        return true;
      case State::parked:
        state_ = State::done;
        resume = std::move(resume_);
        break;
      case State::woken:
      case State::done:
        return false;
    }
  }
  resume(true);
  return true;
}

void Waiter::cancelNow() {
  std::function<void(bool)> resume;
  std::function<void()> cancelled;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::parked) return;
    state_ = State::done;
    resume = std::move(resume_);
    cancelled = std::move(onCancel);
  }
  if (cancelled) cancelled();
  resume(false);
}

void Waiter::abandon() {
  std::function<void(bool)> resume;
  std::function<void()> cancelled;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::done) return;
    state_ = State::done;
    resume = std::move(resume_);
    cancelled = std::move(onCancel);
  }
  // Destroyed outside the lock: destroying the handler destroys the parked frame, whose own
  // destructors may touch other waiters.
  resume = nullptr;
  cancelled = nullptr;
}

bool Waiter::isPending() const {
  std::lock_guard lock(mutex_);
  return state_ == State::idle || state_ == State::parked;
}

void Waiter::park(std::function<void(bool)> resume) {
  std::unique_lock lock(mutex_);
  switch (state_) {
    case State::idle:
      state_ = State::parked;
      resume_ = std::move(resume);
      return;
    case State::woken:
      state_ = State::done;
      lock.unlock();
      resume(true);
      return;
    case State::parked:
    case State::done:
      // Abandoned before parking, or waited twice: never resumed; dropping `resume` releases it.
      return;
  }
}

Async<bool> Waiter::wait() {
  auto self = shared_from_this();
  const auto cancellation = co_await asio::this_coro::cancellation_state;
  if (cancellation.cancelled() != asio::cancellation_type::none) {
    std::lock_guard lock(mutex_);
    if (state_ != State::woken) {
      state_ = State::done;
      co_return false;
    }
  }
  // Named first: g++ 12 may destroy a temporary made inside a co_await expression twice.
  Impl::Initiate initiate{self};
  auto parking = asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(std::move(initiate), asio::use_awaitable);
  const bool woken = co_await std::move(parking);
  co_return woken;
}

}  // namespace Platform
