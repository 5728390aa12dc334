#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace Platform {

// The values that travel with a task, like task-locals: every handler of the task runs with its
// context installed as the thread's current one (the executor wrapper in Asio.hpp re-installs it
// around each resumption), and work spawned from inside inherits it. A context is immutable;
// `with` makes a changed copy. The dependency values are one slot (platform/Dependencies).
class TaskContext {
 public:
  using Ptr = std::shared_ptr<const TaskContext>;

  // The context of the code running on this thread; null outside any task and scope.
  static const Ptr& current() noexcept;

  // A copy of `base` (which may be null) with `value` stored in `slot`. A slot is the address of
  // an object owned by the layer that defines it.
  static Ptr with(const Ptr& base, const void* slot, std::shared_ptr<const void> value);

  // The value in `slot`, or null.
  const std::shared_ptr<const void>* find(const void* slot) const noexcept;

 private:
  std::vector<std::pair<const void*, std::shared_ptr<const void>>> slots_;
};

// Installs a context as the thread's current one for a synchronous scope and restores the
// previous one at its end. Never keep one alive across a co_await: the coroutine may resume on
// another thread.
class ContextScope {
 public:
  explicit ContextScope(TaskContext::Ptr context) noexcept;
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  TaskContext::Ptr previous_;
};

}  // namespace Platform
