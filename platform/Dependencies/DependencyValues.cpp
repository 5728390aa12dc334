/*
 * Resolves which services running code sees. Each DependencyValues pairs a shared base, which
 * caches made values under a lock, with an immutable linked list of overrides that reads search
 * first. The current values travel in the task context under one slot, which DependencyScope
 * fills; when the slot is absent, a mutex-guarded process default answers.
 */
#include "platform/Dependencies/DependencyValues.hpp"

#include <mutex>
#include <optional>
#include <unordered_map>

namespace Platform {

struct DependencyValues::Base {
  explicit Base(Mode m) : mode(m) {}
  const Mode mode;
  // Recursive: making one value may read another key of the same base.
  std::recursive_mutex mutex;
  std::unordered_map<const void*, std::any> values;  // node-based: references stay valid
};

struct DependencyValues::Override {
  const void* key;
  std::any value;
  std::shared_ptr<const Override> next;
};

namespace {

// Only the address matters, as the slot's identity in a task context; the value is never read.
constexpr char dependencySlot = 0;

struct ProcessDefault {
  std::mutex mutex;
  std::optional<DependencyValues> values;
};

ProcessDefault& processDefaultState() {
  static ProcessDefault state;  // the dependency registry: the one process-wide default
  return state;
}

}  // namespace

DependencyValues DependencyValues::base(Mode mode) {
  return DependencyValues(std::make_shared<Base>(mode), nullptr);
}

DependencyValues DependencyValues::current() {
  if (const auto& context = TaskContext::current()) {
    if (const auto* slot = context->find(&dependencySlot)) {
      return *static_cast<const DependencyValues*>(slot->get());
    }
  }
  return processDefault();
}

DependencyValues DependencyValues::processDefault() {
  auto& state = processDefaultState();
  std::lock_guard lock(state.mutex);
  // Created on first demand, so a default set earlier is kept and no live base is made.
  if (!state.values) state.values = base(Mode::live);
  return *state.values;
}

void DependencyValues::setProcessDefault(DependencyValues values) {
  auto& state = processDefaultState();
  std::lock_guard lock(state.mutex);
  state.values = std::move(values);
}

DependencyValues::Mode DependencyValues::mode() const noexcept { return base_->mode; }

// Stops at the first match: after setting a key to 1 and then 2, the list runs 2, 1 and the result
// is 2.
const std::any* DependencyValues::findOverride(const void* key) const noexcept {
  for (const Override* node = overrides_.get(); node != nullptr; node = node->next.get()) {
    if (node->key == key) return &node->value;
  }
  return nullptr;
}

const std::any& DependencyValues::baseValue(const void* key, const std::function<std::any()>& make) const {
  std::lock_guard lock(base_->mutex);
  if (const auto found = base_->values.find(key); found != base_->values.end()) return found->second;
  // Made before the insertion: a nested read may add entries to the map meanwhile, and if make
  // throws nothing is stored, so the next read tries again.
  std::any made = make();
  return base_->values.emplace(key, std::move(made)).first->second;
}

void DependencyValues::addOverride(const void* key, std::any value) {
  // The new node takes over this copy's old head as its tail. Nodes are const and shared, so other
  // copies still pointing at that head see no change.
  overrides_ = std::make_shared<const Override>(Override{key, std::move(value), std::move(overrides_)});
}

TaskContext::Ptr contextWithDependencies(const TaskContext::Ptr& base, DependencyValues values) {
  return TaskContext::with(base, &dependencySlot, std::make_shared<const DependencyValues>(std::move(values)));
}

DependencyScope::DependencyScope(DependencyValues values)
    : scope_(contextWithDependencies(TaskContext::current(), std::move(values))) {}

}  // namespace Platform
