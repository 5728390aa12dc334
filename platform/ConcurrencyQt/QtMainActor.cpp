#include "platform/ConcurrencyQt/QtMainActor.hpp"

#include "platform/Concurrency/Asio.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <asio/execution_context.hpp>

#include <stdexcept>

namespace Platform {

namespace {

// What every copy of the executor shares: the object whose thread runs the work, and an
// execution context for asio's services (strands over the main actor keep theirs in it). Nothing
// runs this context: timers never live here (live clocks keep theirs on the pool).
struct QtTarget {
  QPointer<QObject> receiver;
  asio::execution_context context;
};

class QtExecutor {
 public:
  QtExecutor(std::shared_ptr<QtTarget> target, bool mayRunInline) noexcept
      : target_(std::move(target)), mayRunInline_(mayRunInline) {}

  template <class Function>
  void execute(Function&& function) const {
    QObject* receiver = target_->receiver.data();
    if (receiver == nullptr) return;  // the application is gone: nothing will run again
    if (mayRunInline_ && QThread::currentThread() == receiver->thread()) {
      std::forward<Function>(function)();
      return;
    }
    // Qt copies the functor; the function itself may be move-only.
    auto shared = std::make_shared<std::decay_t<Function>>(std::forward<Function>(function));
    QMetaObject::invokeMethod(receiver, [shared] { std::move(*shared)(); }, Qt::QueuedConnection);
  }

  asio::execution_context& query(asio::execution::context_t) const noexcept { return target_->context; }
  static constexpr asio::execution::blocking_t query(asio::execution::blocking_t) noexcept {
    return asio::execution::blocking.never;
  }
  QtExecutor require(asio::execution::blocking_t::never_t) const noexcept { return {target_, false}; }
  QtExecutor prefer(asio::execution::blocking_t::possibly_t) const noexcept { return {target_, true}; }
  QtExecutor prefer(asio::execution::outstanding_work_t::tracked_t) const noexcept { return *this; }
  QtExecutor prefer(asio::execution::outstanding_work_t::untracked_t) const noexcept { return *this; }
  QtExecutor prefer(asio::execution::relationship_t::fork_t) const noexcept { return *this; }
  QtExecutor prefer(asio::execution::relationship_t::continuation_t) const noexcept { return *this; }

  friend bool operator==(const QtExecutor& a, const QtExecutor& b) noexcept {
    return a.target_ == b.target_ && a.mayRunInline_ == b.mayRunInline_;
  }

 private:
  std::shared_ptr<QtTarget> target_;
  bool mayRunInline_;
};

}  // namespace

Executor QtMainActor::makeExecutor() {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) throw std::logic_error("QtMainActor needs a QCoreApplication");
  auto target = std::make_shared<QtTarget>();
  target->receiver = app;
  return Executor(QtExecutor(std::move(target), false));
}

QtMainActor::QtMainActor() {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) throw std::logic_error("QtMainActor needs a QCoreApplication");
  QPointer<QCoreApplication> guard(app);
  previous_ = MainActor::install({makeExecutor(), [guard] {
                                    return guard && QThread::currentThread() == guard->thread();
                                  }});
}

QtMainActor::~QtMainActor() { MainActor::install(std::move(previous_)); }

}  // namespace Platform
