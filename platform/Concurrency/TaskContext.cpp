/*
 * Holds each thread's current context and builds changed copies of it. with() copies the slot list
 * before touching it, so a context already handed out stays as it was.
 */
#include "platform/Concurrency/TaskContext.hpp"

#include <algorithm>

namespace Platform {

namespace {
thread_local TaskContext::Ptr currentContext;
}

const TaskContext::Ptr& TaskContext::current() noexcept { return currentContext; }

TaskContext::Ptr TaskContext::with(const Ptr& base, const void* slot, std::shared_ptr<const void> value) {
  auto copy = std::make_shared<TaskContext>();
  if (base) copy->slots_ = base->slots_;
  const auto found = std::find_if(copy->slots_.begin(), copy->slots_.end(),
                                  [&](const auto& entry) { return entry.first == slot; });
  if (found != copy->slots_.end()) {
    found->second = std::move(value);
  } else {
    copy->slots_.emplace_back(slot, std::move(value));
  }
  return copy;
}

const std::shared_ptr<const void>* TaskContext::find(const void* slot) const noexcept {
  for (const auto& [key, value] : slots_) {
    if (key == slot) return &value;
  }
  return nullptr;
}

// Moving from currentContext leaves it null until the body sets it. Scopes on one thread must end
// in reverse order, or an outdated context is put back.
ContextScope::ContextScope(TaskContext::Ptr context) noexcept : previous_(std::move(currentContext)) {
  currentContext = std::move(context);
}

ContextScope::~ContextScope() { currentContext = std::move(previous_); }

}  // namespace Platform
