/*
 * Keeps the state of a spawned task and passes its outcome to those who wait. cancel() raises the
 * flag at once, then posts the asio signal to the task's strand; finish() records the error under
 * the state's mutex, then wakes waiters and runs the callback with the mutex released.
 * waitFinished() and setOnFinish() take the same mutex, so they either register before the end or
 * see that it has come.
 */
#include "platform/Concurrency/Task.hpp"

#include "platform/Concurrency/Asio.hpp"

#include "platform/Log/Logger.hpp"

namespace Platform {

namespace {

// The slot of the running task's cancellation flag in its context.
constexpr char taskSlot = 0;

struct ErrorReporter {
  std::mutex mutex;
  TaskErrors::Reporter reporter;
};

ErrorReporter& errorReporter() {
  static ErrorReporter instance;
  return instance;
}

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

}  // namespace

namespace TaskErrors {

Reporter install(Reporter reporter) {
  auto& r = errorReporter();
  std::lock_guard lock(r.mutex);
  return std::exchange(r.reporter, std::move(reporter));
}

void report(std::exception_ptr error) noexcept {
  if (!error || isCancellation(error)) return;
  Reporter reporter;
  {
    // The reporter is copied so that it runs without the lock; one that calls install() would
    // otherwise deadlock.
    auto& r = errorReporter();
    std::lock_guard lock(r.mutex);
    reporter = r.reporter;
  }
  try {
    if (reporter) {
      reporter(error);
    } else {
      static const Logger logger("Task");
      logger.error("Unhandled error in a task: {}", priv(describe(error)));
    }
  } catch (...) {
    // A reporter that throws has nowhere to report to.
  }
}

}  // namespace TaskErrors

struct detail::TaskStateBase::Impl {
  asio::cancellation_signal signal;  // emitted only on the task's strand
  bool bodyEnded = false;            // touched only on the task's strand
  mutable std::mutex mutex;
  std::exception_ptr error;
  std::vector<std::shared_ptr<Waiter>> waiters;
  std::function<void()> onFinish;
};

namespace detail {

// Members are initialised in the order the class declares them, and context_ is built from
// cancelled_, so cancelled_ must stay declared first.
TaskStateBase::TaskStateBase(Executor strand)
    : impl_(std::make_unique<Impl>()),
      strand_(std::move(strand)),
      cancelled_(std::make_shared<std::atomic<bool>>(false)),
      context_(TaskContext::with(TaskContext::current(), &taskSlot, cancelled_)) {}

TaskStateBase::~TaskStateBase() {
  // A task destroyed without finishing (its frame was released unfinished): release its awaiters.
  for (const auto& waiter : impl_->waiters) waiter->abandon();
}

void TaskStateBase::cancel() {
  if (cancelled_->exchange(true, std::memory_order_acq_rel)) return;
  if (isFinished()) return;
  // The body can end between this post and its run, so bodyEnded is checked on the strand; `self`
  // keeps the state alive until then.
  asio::post(strand_, [self = shared_from_this()] {
    if (!self->impl_->bodyEnded) self->impl_->signal.emit(asio::cancellation_type::terminal);
  });
}

std::exception_ptr TaskStateBase::error() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->error;
}

void TaskStateBase::bodyEnded() noexcept { impl_->bodyEnded = true; }

void TaskStateBase::finish(std::exception_ptr error) noexcept {
  std::vector<std::shared_ptr<Waiter>> waiters;
  std::function<void()> onFinish;
  {
    std::lock_guard lock(impl_->mutex);
    if (finished_.load(std::memory_order_relaxed)) return;
    impl_->error = error;
    // Pairs with the acquire load in isFinished(): a thread that sees true also sees the result
    // written before finish().
    finished_.store(true, std::memory_order_release);
    waiters = std::move(impl_->waiters);
    onFinish = std::move(impl_->onFinish);
  }
  for (const auto& waiter : waiters) waiter->wake();
  if (onFinish) {
    try {
      onFinish();
    } catch (...) {
      TaskErrors::report(std::current_exception());
    }
  }
  if (error && handles.expired()) TaskErrors::report(error);
}

Async<void> TaskStateBase::waitFinished() {
  auto self = shared_from_this();
  auto waiter = std::make_shared<Waiter>();
  {
    std::lock_guard lock(impl_->mutex);
    // Checked under the lock that finish() takes: a waiter added after finish() had emptied the
    // list would never be woken.
    if (isFinished()) co_return;
    impl_->waiters.push_back(waiter);
  }
  auto waiting = waiter->wait();
  const bool woken = co_await std::move(waiting);
  if (!woken) throw CancellationError{};
}

void TaskStateBase::setOnFinish(std::function<void()> onFinish) {
  {
    std::lock_guard lock(impl_->mutex);
    if (!isFinished()) {
      impl_->onFinish = std::move(onFinish);
      return;
    }
  }
  // Runs with the lock released, since a callback that calls error() would take the same mutex
  // again.
  onFinish();
}

struct TaskStateAccess {
  static asio::cancellation_signal& signal(TaskStateBase& state) { return state.impl_->signal; }
};

asio::cancellation_signal& signalOf(TaskStateBase& state) { return TaskStateAccess::signal(state); }

}  // namespace detail

bool isCurrentTaskCancelled() noexcept {
  const auto& context = TaskContext::current();
  if (!context) return false;
  // with() replaces a slot it finds, so a task spawned inside another carries its own flag here,
  // not its parent's.
  const auto* flag = context->find(&taskSlot);
  return flag && static_cast<const std::atomic<bool>*>(flag->get())->load(std::memory_order_acquire);
}

}  // namespace Platform
